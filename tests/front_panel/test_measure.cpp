// Tests of front_panel/gp/measure (filled in as the module is built).
#include <gtest/gtest.h>
