// The conversion library as an outside program sees it: loaded by file name,
// its one function bound by name.
#include <dlfcn.h>

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

using MeasVal = double (*)(double, double, double);

class ConversionLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string path = std::string(KIVO_BIN_DIR) + "/libkivodrv_math.so";
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    measVal_ = reinterpret_cast<MeasVal>(dlsym(handle_, "kivodrvMath_measVal"));
    ASSERT_NE(measVal_, nullptr) << dlerror();
  }
  static void TearDownTestSuite() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
  }
  static void* handle_;
  static MeasVal measVal_;
};
void* ConversionLibrary::handle_ = nullptr;
MeasVal ConversionLibrary::measVal_ = nullptr;

struct Case {
  double code, range, offset, expected;
};

TEST_F(ConversionLibrary, EdgeCasesAsOneTable) {
  const Case cases[] = {
      {2048, 10, 0.5, 0.5},      // mid code gives the offset
      {0, 10, 0.5, -9.5},        // code 0 gives offset - range
      {4096, 10, 0.5, 10.5},     // code 4096 gives offset + range
      {3072, 10, 0, 5},          // three quarters of full scale
      {-2048, 2, 0, -4},         // below 0: same formula, no check
      {8192, 2, 1, 7},           // above 4095: same formula
      {1234.5, 0, 3.25, 3.25},   // range 0 gives the offset for any code
      {1e300, 0, -1, -1},
      {1, 1, 0, 1.0 / 2048 - 1}, // the smallest step
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(measVal_(c.code, c.range, c.offset), c.expected)
        << "code " << c.code << " range " << c.range << " offset " << c.offset;
  }
}

TEST_F(ConversionLibrary, OrderOfOperationsIsExact) {
  // Bit-exact against the documented order: divide, subtract 1, multiply, add.
  const double codes[] = {0.1, 17.0, 2047.999, 3000.3, 4095.0};
  for (double code : codes) {
    volatile double q = code / 2048.0;
    volatile double s = q - 1.0;
    volatile double m = s * 7.3;
    const double expected = m + 0.01;
    EXPECT_EQ(measVal_(code, 7.3, 0.01), expected) << code;
  }
}

TEST_F(ConversionLibrary, NotANumberAndInfinityPassThrough) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(measVal_(nan, 1, 0)));
  EXPECT_TRUE(std::isnan(measVal_(inf, 0, 0)));  // inf * 0
  EXPECT_EQ(measVal_(inf, 1, 0), inf);
}

}  // namespace
