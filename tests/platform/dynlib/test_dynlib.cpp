/*
 * Tests the dynamic-library loader against a test library expected in the program directory and
 * against the system maths library. Each successful case loads a library by bare name,
 * Windows-style .dll name or path, binds a symbol through dynlib::bind and expects unload to
 * return 0. Failed loads are checked by counting the "; "-separated attempts in the error text,
 * which shows how many candidate names a load tried. One test redirects the program directory with
 * util::setProgramDir and sets it back afterwards.
 */
#include "dynlib/dynlib.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "util/dirs.h"

namespace fs = std::filesystem;

namespace {

using Add = int (*)(int, int);

// Loads name, calls dyntest_add through it and unloads again.
void expectWorkingLibrary(const std::string& name) {
  SCOPED_TRACE(name);
  std::string error;
  dynlib::Handle h = dynlib::load(name, &error);
  ASSERT_NE(h, nullptr) << error;
  const Add add = dynlib::bind<Add>(h, "dyntest_add", &error);
  ASSERT_NE(add, nullptr) << error;
  EXPECT_EQ(add(2, 40), 42);
  EXPECT_EQ(dynlib::unload(h), 0);
}

TEST(DynlibLoad, FindsLibrariesInTheProgramDirectory) {
  // The three .dll names differ only in the suffix's case, and each must reach libdyntest.so, so
  // the suffix is matched without regard to case while the stem keeps its own.
  for (const char* name : {"libdyntest.so", "dyntest.dll", "dyntest.DLL",
                           "dyntest.Dll"})
    expectWorkingLibrary(name);
  expectWorkingLibrary((util::programDir() / "libdyntest.so").string());
}

TEST(DynlibLoad, FallsBackToTheSystemSearch) {
  std::string error;
  // libm.so.6 is not in the program directory, so only the system search can find it.
  dynlib::Handle h = dynlib::load("libm.so.6", &error);
  ASSERT_NE(h, nullptr) << error;
  using Fn = double (*)(double);
  const Fn sqrtFn = dynlib::bind<Fn>(h, "sqrt");
  ASSERT_NE(sqrtFn, nullptr);
  EXPECT_EQ(sqrtFn(9.0), 3.0);
  EXPECT_EQ(dynlib::unload(h), 0);
}

TEST(DynlibLoad, FailureNamesEveryAttempt) {
  struct Case {
    const char* name;
    int attempts;
  };
  const Case cases[] = {
      {"DYNTEST.DLL", 4},  // stem keeps its case: libDYNTEST.so is no file
      {"nosuch.dll", 4},
      {"libnosuch.so", 2},
      {"dyntest.dll.bak", 2},
      {"./nosuch/libdyntest.so", 1},  // a path is tried as given only
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(dynlib::load(c.name, &error), nullptr) << c.name;
    int separators = 0;
    // n separators mean n + 1 attempts listed; "nosuch.dll" must list four, "libnosuch.so" two.
    for (std::size_t at = error.find("; "); at != std::string::npos;
         at = error.find("; ", at + 2))
      ++separators;
    EXPECT_EQ(separators + 1, c.attempts) << c.name << ": " << error;
  }
  std::string error;
  EXPECT_EQ(dynlib::load("", &error), nullptr);
  EXPECT_FALSE(error.empty());
  // With no error pointer given, a failed load must still just return null.
  EXPECT_EQ(dynlib::load("nosuch.dll"), nullptr);  // no error text wanted
}

TEST(DynlibLoad, ProgramDirOverrideIsSearched) {
  const fs::path dir = fs::temp_directory_path() /
                       ("kivo_dynlib_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The copy is named libother.so so that both "other.dll" and "libother.so" lead to it, while
  // dyntest.dll is absent from the new directory.
  fs::copy_file(util::programDir() / "libdyntest.so", dir / "libother.so",
                fs::copy_options::overwrite_existing);
  util::setProgramDir(dir);
  expectWorkingLibrary("other.dll");
  expectWorkingLibrary("libother.so");
  EXPECT_EQ(dynlib::load("dyntest.dll"), nullptr);  // not in the new dir
  // Set back with an empty path before the directory is removed, so the override does not reach
  // later tests.
  util::setProgramDir({});
  fs::remove_all(dir);
}

TEST(DynlibSymbol, MissingSymbolsGiveNullAndAText) {
  std::string error;
  dynlib::Handle h = dynlib::load("libdyntest.so", &error);
  ASSERT_NE(h, nullptr) << error;
  // dyntest_hidden is defined in the library without the export attribute, so binding it must fail
  // just like an absent name, and the error must name the symbol.
  for (const char* name : {"dyntest_nosuch", "dyntest_hidden"}) {
    error.clear();
    EXPECT_EQ(dynlib::bind<Add>(h, name, &error), nullptr) << name;
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
  // A symbol that was found earlier is still found after a miss.
  using Calls = int (*)();
  const Calls calls = dynlib::bind<Calls>(h, "dyntest_calls", &error);
  ASSERT_NE(calls, nullptr) << error;

  error.clear();
  // A null handle must fail with error text rather than return a symbol.
  EXPECT_EQ(dynlib::symbol(nullptr, "dyntest_add", &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dynlib::unload(h), 0);
}

TEST(DynlibUnload, RefusesNull) {
  std::string error;
  EXPECT_LT(dynlib::unload(nullptr, &error), 0);
  EXPECT_FALSE(error.empty());
}

}  // namespace
