#include "testRAM.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "P_kivo_uir.h"
#include "common.h"
#include "data.h"
#include "drivers/kivodrv.h"
#include "ui/ui.h"
#include "util/dirs.h"
#include "util/text.h"

const std::uint16_t RamPatternPairs[9][2] = {
    {0x5555, 0xAAAA}, {0xAAAA, 0x5555}, {0x0F0F, 0xF0F0}, {0xFF21, 0x21FF}, {0x0F5F, 0xFAF0},
    {0x0000, 0xFFFF}, {0xFFFF, 0x0000}, {0xFFFF, 0xFFFF}, {0x0000, 0x0000},
};

const char* const RamPatternNames[kRamTypes + 1] = {
    "",
    " прямой шахматный ",
    " обратный шахматный ",
    " потетрадно-шахматный ",
    " \"0xFF21 и 0x21FF\" ",
    " \"0x0F5F и 0xFAF0\" ",
    " все нули, все единицы ",
    " все единицы, все нули ",
    " все единицы ",
    " все нули ",
    " бегущая единица ",
    " бегущий ноль ",
    " адресный, 16-разрядный ",
    " метла ",
    " обратно адресный, 16-разрядный ",
    " бегущая единица, все единицы",
    " все единицы, бегущая единица",
    " бегущий ноль, все нули ",
    " все нули, бегущий ноль ",
};

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReportChars = 3000;
// Word addresses end here: 2 to the power 32.
constexpr std::uint64_t kRangeEnd = std::uint64_t(1) << 32;
// Room the buffers get beyond a block: at the start, and in the read-back
// buffer for each block.
constexpr std::size_t kStartSpare = 50;
constexpr std::size_t kReadSpare = 2048;

constexpr const char* kNoMemory = " Ошибка проверки ОЗУ.\n  Не выделена память для теста.\n";
constexpr const char* kPopupTitle = "Сообщение оператору";

void setReport(std::string& report, const std::string& text) { report = util::utf8Truncate(text, kReportChars); }

std::uint16_t walkingOne(std::size_t k) { return static_cast<std::uint16_t>(1u << (k % 16)); }
std::uint16_t walkingZero(std::size_t k) { return static_cast<std::uint16_t>(~walkingOne(k)); }

// Word i of a block of the type, counted from the block's first word.
std::uint16_t patternWord(int type, std::size_t i) {
  if (type <= 9) return RamPatternPairs[type - 1][i % 2];
  const std::size_t group = i / 4;
  const bool firstHalf = i % 4 < 2;
  switch (type) {
    case 10: return walkingOne(i);
    case 11: return walkingZero(i);
    case 12: return static_cast<std::uint16_t>(i);
    case 13: return static_cast<std::uint16_t>((1u << (i % 17)) - 1);
    case 14: return static_cast<std::uint16_t>(0xFFFF - i);
    case 15: return firstHalf ? walkingOne(group) : 0xFFFF;
    case 16: return firstHalf ? 0xFFFF : walkingOne(group);
    case 17: return firstHalf ? walkingZero(group) : 0x0000;
    default: return firstHalf ? 0x0000 : walkingZero(group);
  }
}

// Words after which the type's data repeats.
std::size_t patternPeriod(int type) {
  if (type <= 9) return 2;
  switch (type) {
    case 10:
    case 11: return 16;
    case 13: return 17;
    case 12:
    case 14: return 65536;
    default: return 64;  // 16 groups of four words
  }
}

// Fills a block with the type's data from the start of its pattern: a tile
// of whole periods by rule, then copies of the tile, which stays in the
// cache while the rest of the block is written.
void fillPattern(int type, std::vector<std::uint16_t>& words) {
  constexpr std::size_t kTileWords = 8192;
  const std::size_t n = words.size();
  const std::size_t period = patternPeriod(type);
  const std::size_t tile = std::min(n, period * std::max<std::size_t>(1, kTileWords / period));
  for (std::size_t i = 0; i < tile; ++i) words[i] = patternWord(type, i);
  for (std::size_t at = tile; at < n; at += tile)
    std::copy_n(words.begin(), std::min(tile, n - at), words.begin() + static_cast<std::ptrdiff_t>(at));
}

// Index of the first word where the two differ, or n when all n are equal.
// Equal stretches are compared a chunk at a time with memcmp (far faster
// than a word loop with an early exit); only a differing chunk is walked.
std::size_t firstDifference(const std::uint16_t* a, const std::uint16_t* b, std::size_t n) {
  constexpr std::size_t kChunk = 4096;
  for (std::size_t i = 0; i < n; i += kChunk) {
    const std::size_t k = std::min(kChunk, n - i);
    if (std::memcmp(a + i, b + i, k * sizeof(std::uint16_t)) != 0)
      return static_cast<std::size_t>(std::mismatch(a + i, a + i + k, b + i).first - a);
  }
  return n;
}

// The words as two bytes each, low byte first, into a new or truncated file.
// Every write and the close are checked; 0, or the error number of the call
// that failed.
int writeWords(const fs::path& path, const std::vector<std::uint16_t>& words, std::size_t count) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  constexpr std::size_t kChunk = 32768;
  std::vector<char> bytes;
  bytes.reserve(2 * kChunk);
  int err = 0;
  for (std::size_t i = 0; i < count && err == 0; i += kChunk) {
    bytes.clear();
    for (std::size_t j = i; j < std::min(count, i + kChunk); ++j) {
      bytes.push_back(static_cast<char>(words[j] & 0xFF));
      bytes.push_back(static_cast<char>(words[j] >> 8));
    }
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        err = n < 0 ? errno : EIO;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

// The failing block's expected and read-back words, for a look afterwards.
// A file that cannot be written is said with its path and the reason.
void writeDumpFiles(const std::vector<std::uint16_t>& expected, const std::vector<std::uint16_t>& readBack,
                    std::size_t length) {
  const fs::path dir = util::programDir();
  auto tell = [](const char* what, const fs::path& file, int err) {
    ui::messagePopup(kPopupTitle, std::string(what) + "\n" + file.string() + ": " + WriteFailureReason(err));
  };
  const fs::path written = dir / "KIVO_WRITE.dat", read = dir / "KIVO_READ.dat";
  if (const int err = writeWords(written, expected, length)) {
    tell("Ошибка записи файла эталонных значений.", written, err);
    return;
  }
  if (const int err = writeWords(read, readBack, length)) tell("Ошибка записи файла считанных значений.", read, err);
}

// The bar PROGRESS on the test's scale; the count stops at full.
struct Progress {
  int count = 0;
  int scale = 1;
  void tick() {
    TickProgress_(std::min(count, scale), scale);
    if (count < scale) ++count;
  }
};

// Refuses arguments the test cannot run with; empty when they are good.
std::string refusal(std::int16_t type, std::uint32_t size, std::uint32_t block) {
  if (type < 0 || type > kRamTypes)
    return " Ошибка проверки ОЗУ.\n  Неизвестный тип формирования данных: " + std::to_string(type) + ".\n";
  if (size == 0) return " Ошибка проверки ОЗУ.\n  Объем проверяемой памяти равен нулю.\n";
  if (block == 0) return " Ошибка проверки ОЗУ.\n  Размер блока равен нулю.\n";
  return {};
}

}  // namespace

std::int32_t RamTest(std::uint32_t session, std::string& report, std::int16_t type, std::uint32_t start,
                     std::uint32_t size, std::uint32_t block, int readOnly, std::int16_t channel) {
  if (const std::string why = refusal(type, size, block); !why.empty()) {
    setReport(report, why);
    return -1;
  }
  const bool module = session > kNoModuleSession;
  std::int32_t status = 0;
  Progress progress;

  // A range that runs past the last word is tested as one block from 0.
  std::uint64_t first = start, total = size;
  if (first + total > kRangeEnd) {
    first = 0;
    total = block;
  }

  std::vector<std::uint16_t> expected, readBack;
  try {
    const auto longest = static_cast<std::size_t>(std::min<std::uint64_t>(total, block));
    expected.assign(longest + kStartSpare, 0);
    // Room for the read-back spare from the start, so that growing it for
    // the first block moves nothing.
    readBack.reserve(longest + kReadSpare);
    readBack.assign(longest + kStartSpare, 0);
  } catch (const std::bad_alloc&) {
    setReport(report, kNoMemory);
    return -1;
  }

  const std::uint64_t blocks = std::max<std::uint64_t>(1, total / std::min<std::uint64_t>(total, block));
  const std::uint64_t perType = 5 * blocks + 2;
  progress.scale = static_cast<int>(std::min<std::uint64_t>(type == 0 ? 19 * perType : perType, INT_MAX));
  TickProgress_(0, progress.scale);

  std::string name;
  for (int current = type == 0 ? 1 : type; status >= 0;) {
    std::uint64_t address = first, remaining = total;
    progress.tick();
    while (remaining > 0) {
      const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(block, remaining));
      remaining -= length;
      progress.tick();
      try {
        expected.resize(length);
        readBack.resize(length + kReadSpare);
      } catch (const std::bad_alloc&) {
        setReport(report, kNoMemory);
        status = -1;
        break;
      }
      fillPattern(current, expected);
      name = RamPatternNames[current];
      progress.tick();

      const auto at = static_cast<ViUInt32>(address);
      const auto count = static_cast<ViUInt32>(length);
      if (!readOnly && module) {
        status = kivodrv_writeCode(session, channel, at, count, expected.data());
        if (status < 0) break;
      }
      progress.tick();
      if (module) {
        status = kivodrv_readCode(session, channel, at, count, readBack.data());
        if (status < 0) break;
      }
      progress.tick();
      int dumpFiles = 0;
      ui::getCtrlVal(MP, uir::MP_STATE_RAM, dumpFiles);

      if (module) {
        // StopFlag changes only while events are processed, never inside
        // this comparison, so looking once after the first equal word is
        // looking after every one.
        const std::size_t index = firstDifference(expected.data(), readBack.data(), length);
        if (index > 0 && StopFlag == 1) return 1;
        if (index < length) {
          char text[512];
          std::snprintf(text, sizeof text,
                        "  Ошибка проверки ОЗУ.\n  Тип формирования данных:\n  %s\n  Адрес:   0x%08x.\n"
                        "  Ожидаемое значение: 0x%04x.\n  Считанное значение: 0x%04x.\n",
                        name.c_str(), static_cast<unsigned>(address + index), unsigned(expected[index]),
                        unsigned(readBack[index]));
          setReport(report, text);
          if (dumpFiles) writeDumpFiles(expected, readBack, length);
          status = -1;
          break;
        }
      }
      address += length;
    }
    if (status < 0) break;
    if (StopFlag == 1) return 1;
    if (type != 0 || ++current > kRamTypes) break;
  }

  progress.tick();
  if (status < -1) {
    setReport(report, DriverText(session, status));
  }
  return status;
}
