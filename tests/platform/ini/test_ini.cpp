/*
 * Tests ini::IniText, which reads INI text from a string or a file, looks sections and tags up
 * without regard to case or surrounding blanks, and writes the text back. A read either fills the
 * object or fails with kErrSyntax and leaves it empty, dropping what an earlier read held. Lookups
 * return 1 when the tag is found, 0 when it is absent and an error code for a value that is not a
 * whole decimal int, leaving the output untouched in that case. Strings passed in and out are
 * UTF-8, while files are single-byte cp1251 with CRLF line ends.
 */
#include "ini/ini.h"

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "util/files.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace {

// A stand description in the layout the configuration reader expects.
const char kStand[] =
    "; stand of the check program\n"
    "[DEFINES]\n"
    "NumOfInstrVXI = 2\n"
    "NumOfCable=\n"
    "\n"
    "[ instrvxi1 ]\n"
    " modelcode = 1a5\n"
    "Name = KIVO0 first module\n"
    "Driver=kivodrv_32.dll\n"
    "# carrier follows\n"
    "[INSTRVXI2]\n"
    "ModelCode=0x31A5\n";

std::string raw(const ini::IniText& ini, std::string_view section,
                std::string_view tag, std::size_t size = 128) {
  // Starts as "junk" so that a lookup leaving out untouched would show; size is handed on as the
  // buffer size in characters.
  std::string out = "junk";
  EXPECT_EQ(ini.getRawString(section, tag, out, size), 1) << section << tag;
  return out;
}

TEST(IniRead, FindsNamesWithoutRegardToCaseOrBlanks) {
  ini::IniText ini;
  ASSERT_EQ(ini.readFromString(kStand), ini::kOk) << ini.lastError();
  // Names keep the file's spelling and are stripped of the blanks inside the brackets, so "[
  // instrvxi1 ]" becomes "instrvxi1".
  EXPECT_EQ(ini.sectionNames(),
            (std::vector<std::string>{"DEFINES", "instrvxi1", "INSTRVXI2"}));
  EXPECT_TRUE(ini.hasSection("INSTRVXI1"));
  EXPECT_TRUE(ini.hasSection("  InstrVxi1\t"));
  EXPECT_FALSE(ini.hasSection("INSTRVXI3"));
  EXPECT_EQ(ini.tagNames("instrVXI1"),
            (std::vector<std::string>{"modelcode", "Name", "Driver"}));
  EXPECT_EQ(raw(ini, "INSTRVXI1", "ModelCode"), "1a5");
  EXPECT_EQ(raw(ini, "instrvxi1", " NAME "), "KIVO0 first module");
  EXPECT_EQ(raw(ini, "InstrVXI2", "modelCODE"), "0x31A5");
  // An empty value counts as found, unlike the absent tag below, which returns 0 and clears out.
  EXPECT_EQ(raw(ini, "DEFINES", "NumOfCable"), "");  // found, empty

  std::string out = "junk";
  EXPECT_EQ(ini.getRawString("INSTRVXI2", "Driver", out, 128), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(ini.getRawString("NOSUCH", "Name", out, 128), 0);
}

TEST(IniRead, LfAndCrlfFilesReadTheSame) {
  std::string crlf;
  // The same text with CRLF line ends, made by putting a CR before each LF.
  for (char c : std::string(kStand)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  ini::IniText lf, dos;
  ASSERT_EQ(lf.readFromString(kStand), ini::kOk);
  ASSERT_EQ(dos.readFromString(crlf), ini::kOk) << dos.lastError();
  EXPECT_EQ(dos.toString(), lf.toString());
  EXPECT_EQ(raw(dos, "INSTRVXI1", "Driver"), "kivodrv_32.dll");  // no CR
}

TEST(IniRead, ValuesAreRaw) {
  ini::IniText ini;
  ASSERT_EQ(ini.readFromString("[S]\r\n"
                               "q = \"quoted\" ; not a comment\r\n"
                               "e = a=b\\n\r\n"
                               "t =\t padded \t\r\n"),
            ini::kOk);
  EXPECT_EQ(raw(ini, "S", "q"), "\"quoted\" ; not a comment");
  EXPECT_EQ(raw(ini, "S", "e"), "a=b\\n");
  // Only the blanks and tabs around a value are trimmed; quotes, a ';' after the value and
  // backslashes stay as written.
  EXPECT_EQ(raw(ini, "S", "t"), "padded");
}

TEST(IniRead, FirstDuplicateWins) {
  ini::IniText ini;
  ASSERT_EQ(ini.readFromString("[A]\nx=1\nX=2\n[b]\ny=3\n[a]\nx=4\nz=5\n"),
            ini::kOk);
  int v = 0;
  EXPECT_EQ(ini.getInt("A", "x", v), 1);
  EXPECT_EQ(v, 1);
  // Only the first [A] is searched, so z of the second one is not found.
  EXPECT_EQ(ini.getInt("A", "z", v), 0);
  EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"A", "b", "a"}));
  // "a" matches the first [A] without regard to case, and both x and X are listed although getInt
  // reads only the first.
  EXPECT_EQ(ini.tagNames("a"), (std::vector<std::string>{"x", "X"}));
}

TEST(IniRead, DecodesCyrillicFromCp1251) {
  ini::IniText ini;
  // [Кабели] / Имя=Кабель №1
  ASSERT_EQ(ini.readFromString("[\xCA\xE0\xE1\xE5\xEB\xE8]\r\n"
                               "\xC8\xEC\xFF=\xCA\xE0\xE1\xE5\xEB\xFC \xB9" "1\r\n"),
            ini::kOk);
  // Cyrillic names are matched without regard to case too, so case folding goes beyond ASCII.
  EXPECT_EQ(raw(ini, "кабели", "ИМЯ"), "Кабель №1");
  EXPECT_EQ(ini.sectionNames(), std::vector<std::string>{"Кабели"});
}

TEST(IniGetInt, ParsesOnlyWholeDecimalInts) {
  struct Case {
    const char* value;  // nullptr: tag absent
    int result;
    int out;  // expected out; 77 means unchanged
  };
  // Values outside int's range, with a sign not directly before digits, in hex or with a fraction
  // are refused and out stays 77; surrounding blanks and a single leading + or - are accepted.
  const Case cases[] = {
      {" 12 ", 1, 12},          {"", 0, 77},
      {nullptr, 0, 77},         {"abc", ini::kErrNotInteger, 77},
      {"12x", ini::kErrNotInteger, 77},
      {"99999999999", ini::kErrNotInteger, 77},
      {"-3", 1, -3},            {"+7", 1, 7},
      {"2147483647", 1, 2147483647},
      {"-2147483648", 1, -2147483647 - 1},
      {"2147483648", ini::kErrNotInteger, 77},
      {"1 2", ini::kErrNotInteger, 77},
      {"0x10", ini::kErrNotInteger, 77},
      {"- 3", ini::kErrNotInteger, 77},
      {"+-3", ini::kErrNotInteger, 77},
      {"3.5", ini::kErrNotInteger, 77},
  };
  for (const Case& c : cases) {
    ini::IniText ini;
    // Other=1 keeps the section present when the tag is absent, so the absent case tests a missing
    // tag, not a missing section.
    std::string text = "[DEFINES]\nOther=1\n";
    if (c.value) text += std::string("NumOfInstrVXI=") + c.value + "\n";
    ASSERT_EQ(ini.readFromString(text), ini::kOk);
    int out = 77;
    EXPECT_EQ(ini.getInt("defines", "numofinstrvxi", out), c.result)
        << (c.value ? c.value : "(absent)");
    EXPECT_EQ(out, c.out) << (c.value ? c.value : "(absent)");
  }
}

TEST(IniGetRawString, BufferSizeCutsCharacters) {
  ini::IniText ini;
  ASSERT_EQ(ini.readFromString("[S]\nv=ABCDEF\nc=\xCF\xF0\xE8\xE2\xE5\xF2\n"),
            ini::kOk);
  EXPECT_EQ(raw(ini, "S", "v", 128), "ABCDEF");
  // size counts characters including the terminating one, so 7 keeps all six letters, 4 keeps
  // three and 1 or 0 keep none.
  EXPECT_EQ(raw(ini, "S", "v", 7), "ABCDEF");
  EXPECT_EQ(raw(ini, "S", "v", 4), "ABC");
  EXPECT_EQ(raw(ini, "S", "v", 1), "");
  EXPECT_EQ(raw(ini, "S", "v", 0), "");
  // The three kept characters take six bytes in UTF-8, so the cut counts characters, not bytes.
  EXPECT_EQ(raw(ini, "S", "c", 4), "При");  // characters, not UTF-8 bytes
}

TEST(IniRead, MalformedInputFailsAndLeavesTheObjectEmpty) {
  const char* cases[] = {
      "[DEFINES\nA=1\n",        // unterminated section
      "[]\nA=1\n",              // empty section name
      "[  ]\n",                 // blank section name
      "[S] trailing\nA=1\n",    // text after the section
      "A=1\n[S]\n",             // item before any section
      "[S]\njust words\n",      // neither section nor item
      "[S]\n = value\n",        // empty tag
      "[S]\nA=1\n]\n",          // a lone bracket
  };
  for (const char* text : cases) {
    ini::IniText ini;
    // Each case first reads a valid text, so the checks show that a failed read also drops earlier
    // contents.
    ASSERT_EQ(ini.readFromString("[Old]\nk=v\n"), ini::kOk);
    EXPECT_EQ(ini.readFromString(text), ini::kErrSyntax) << text;
    EXPECT_TRUE(ini.empty()) << text;
    EXPECT_FALSE(ini.hasSection("Old"));
    EXPECT_FALSE(ini.lastError().empty());
  }
  ini::IniText ini;
  ASSERT_EQ(ini.readFromString("A\nB\n[S\n"), ini::kErrSyntax);
  // The error names the first bad line; "A" already fails, as it is neither an item nor a section.
  EXPECT_EQ(ini.lastError().rfind("line 1:", 0), 0u) << ini.lastError();

  // Accepted edge forms.
  EXPECT_EQ(ini.readFromString(""), ini::kOk);
  // A comment may follow a section header, and comment lines may begin with blanks before ';' or
  // '#'.
  EXPECT_EQ(ini.readFromString("[S] ; comment\n\t# note\n  ;x\n"), ini::kOk);
  EXPECT_EQ(ini.readFromString("[S]\nno_final_newline=1"), ini::kOk);
  EXPECT_EQ(ini.readFromString("[S]\nempty="), ini::kOk);
}

// Any bytes either read or fail cleanly; what reads, writes out and reads
// back to the same content.
TEST(IniRead, GarbageNeverCrashes) {
  std::mt19937 rng(12345);
  // The length 16 is given so that the trailing NUL byte is part of the alphabet.
  const std::string alphabet("[]=;# \t\r\nAbZ\xC0\xFF\x98\0", 16);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int len = static_cast<int>(rng() % 80);
    for (int i = 0; i < len; ++i) {
      // Every third round uses arbitrary bytes; the others draw from characters the syntax uses,
      // so more rounds parse.
      text += (round % 3 == 0) ? static_cast<char>(rng() % 256)
                               : alphabet[rng() % alphabet.size()];
    }
    // Odd rounds put a header first so items are not refused for standing before any section.
    if (round % 2) text.insert(0, "[S]\n");
    ini::IniText ini;
    const int r = ini.readFromString(text);
    ASSERT_TRUE(r == ini::kOk || r == ini::kErrSyntax) << r;
    if (r != ini::kOk) continue;
    const std::string once = ini.toString();
    ini::IniText again;
    ASSERT_EQ(again.readFromString(once), ini::kOk) << again.lastError();
    ASSERT_EQ(again.toString(), once);
    int v;
    std::string s;
    for (const std::string& name : ini.sectionNames())
      for (const std::string& tag : ini.tagNames(name)) {
        ini.getInt(name, tag, v);
        // A size of 5 cuts longer values; every listed tag must still be found.
        EXPECT_EQ(ini.getRawString(name, tag, s, 5), 1);
      }
  }
}

TEST(IniWrite, PutReplacesTheFirstItemOrAppends) {
  ini::IniText ini;
  ASSERT_EQ(ini.readFromString("[A]\nx=1\nx=2\n[B]\ny=3\n"), ini::kOk);
  // " a " and "X" match [A] and its first x, so only x=1 is replaced; the new tag goes at the end
  // of [B] with its value trimmed, and [C] is appended with a blank line before it.
  EXPECT_TRUE(ini.putInt(" a ", "X", -5));
  EXPECT_TRUE(ini.putString("B", "new", "  text  "));
  EXPECT_TRUE(ini.putString("C", "z", ""));
  EXPECT_EQ(ini.toString(),
            "[A]\r\nx=-5\r\nx=2\r\n"
            "\r\n[B]\r\ny=3\r\nnew=text\r\n"
            "\r\n[C]\r\nz=\r\n");
}

TEST(IniWrite, RefusesNamesThatCouldNotBeReadBack) {
  ini::IniText ini;
  // Refused: empty or blank names, ']' or a line break in a section, and in a tag '=', a leading
  // '[', ';' or '#', or a CR.
  const std::pair<const char*, const char*> bad[] = {
      {"", "t"},      {"  ", "t"},     {"S]", "t"},   {"S\n", "t"},
      {"S", ""},      {"S", "a=b"},    {"S", "[t"},   {"S", ";t"},
      {"S", "#t"},    {"S", "a\rb"},
  };
  for (const auto& [section, tag] : bad)
    EXPECT_FALSE(ini.putString(section, tag, "v")) << section << "|" << tag;
  EXPECT_FALSE(ini.putString("S", "t", "two\nlines"));
  EXPECT_TRUE(ini.empty());
  // A ']' inside a tag and '=' or ';' in a value read back unchanged, so they are accepted.
  EXPECT_TRUE(ini.putString("S", "t]x", "a=b;c"));  // these read back fine
}

class IniFile : public ::testing::Test {
 protected:
  IniFile() {
    // Process id and test name make each test's directory its own; it is emptied before use and
    // removed afterwards.
    dir = fs::temp_directory_path() /
          ("kivo_ini_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~IniFile() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(IniFile, CyrillicRoundTripThroughACp1251File) {
  ini::IniText out;
  ASSERT_TRUE(out.putString("Приборы", "Имя", "Осциллограф №2"));
  ASSERT_TRUE(out.putInt("Приборы", "Число", 3));
  ASSERT_TRUE(out.putString("Кабели", "Ёмкость", "ёлка"));
  const fs::path p = dir / "stand.ini";
  ASSERT_EQ(out.writeToFile(p), ini::kOk) << out.lastError();

  // On disk: single-byte cp1251 with CRLF, no UTF-8.
  const auto bytes = util::readFile(p);
  ASSERT_TRUE(bytes);
  // The bracketed section name takes one byte per letter, followed by CRLF and the tag's first
  // byte.
  EXPECT_EQ(bytes->substr(0, 12), "[\xCF\xF0\xE8\xE1\xEE\xF0\xFB]\r\n\xC8");

  ini::IniText in;
  ASSERT_EQ(in.readFromFile(p), ini::kOk) << in.lastError();
  EXPECT_EQ(raw(in, "ПРИБОРЫ", "имя"), "Осциллограф №2");
  int n = 0;
  EXPECT_EQ(in.getInt("приборы", "ЧИСЛО", n), 1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(raw(in, "кабели", "ёмкость"), "ёлка");
  EXPECT_EQ(in.sectionNames(), (std::vector<std::string>{"Приборы", "Кабели"}));
}

TEST_F(IniFile, MissingFilesFail) {
  ini::IniText ini;
  EXPECT_EQ(ini.readFromFile(dir / "vux.ini"), ini::kErrFile);
  EXPECT_TRUE(ini.empty());
  // A directory is not readable as a file either.
  EXPECT_EQ(ini.readFromFile(dir), ini::kErrFile);
  ASSERT_TRUE(ini.putInt("S", "t", 1));
  EXPECT_EQ(ini.writeToFile(dir / "no" / "dir" / "x.ini"), ini::kErrFile);
  EXPECT_FALSE(ini.lastError().empty());
}

}  // namespace
