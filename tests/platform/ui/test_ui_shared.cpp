// One user interface per process: two shared objects that each link the UI
// library, loaded as a host loads a plug-in, see one model and one clock.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "headless_fixture.h"
#include "ui/ui.h"
#include "util/clock.h"

namespace {

void* openBeside(const char* name) {
  const std::string path = std::string(KIVO_BIN_DIR) + "/" + name;
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(lib, nullptr) << dlerror();
  return lib;
}

template <typename F>
F bind(void* lib, const char* symbol) {
  return reinterpret_cast<F>(dlsym(lib, symbol));
}

class SharedUi : public HeadlessTest {
 protected:
  void SetUp() override {
    loader = openBeside("libui_shared_loader.so");
    finder = openBeside("libui_shared_finder.so");
    ASSERT_TRUE(loader && finder);
  }
  void TearDown() override {
    util::setClock(nullptr);
    if (finder) dlclose(finder);
    if (loader) dlclose(loader);
  }
  void* loader = nullptr;
  void* finder = nullptr;
};

TEST_F(SharedUi, APanelOneObjectLoadedIsFoundByAnother) {
  auto load = bind<int (*)()>(loader, "sharedLoaderLoadPanel");
  auto title = bind<int (*)(int, std::string*)>(finder, "sharedFinderTitle");
  auto level = bind<int (*)(int, double*)>(finder, "sharedFinderLevel");
  ASSERT_TRUE(load && title && level);

  const int panel = load();
  ASSERT_GT(panel, 0);
  std::string text;
  ASSERT_EQ(title(panel, &text), 0);
  EXPECT_EQ(text, "Панель модуля");
  double value = 0;
  ASSERT_EQ(level(panel, &value), 0);
  EXPECT_EQ(value, 0.25);
  // The test program itself sees the same panel, and a change made here
  // reaches the other object.
  ASSERT_EQ(ui::setCtrlVal(panel, ui::ctrlId(panel, "LEVEL"), 0.75), 0);
  ASSERT_EQ(level(panel, &value), 0);
  EXPECT_EQ(value, 0.75);
  EXPECT_EQ(ui::discardPanel(panel), 0);
  EXPECT_LT(title(panel, &text), 0);
}

TEST_F(SharedUi, AFakeClockReachesEveryObject) {
  auto timer = bind<double (*)()>(loader, "sharedLoaderTimer");
  auto stamp = bind<int (*)(std::string*, std::string*)>(finder, "sharedFinderStamp");
  ASSERT_TRUE(timer && stamp);

  util::FakeClock fake(2031, 7, 4, 23, 59, 58);
  util::setClock(&fake);
  const double start = timer();
  fake.advance(10.5);
  EXPECT_DOUBLE_EQ(timer() - start, 10.5);
  fake.advance(1.5);  // past midnight
  std::string date, time;
  ASSERT_EQ(stamp(&date, &time), 0);
  EXPECT_EQ(date, "07-05-2031");
  EXPECT_EQ(time, "00:00:10");
}

}  // namespace
