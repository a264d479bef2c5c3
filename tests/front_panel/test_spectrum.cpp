// Tests of front_panel/gp/spectrum (filled in as the module is built).
#include <gtest/gtest.h>
