// Tests of front_panel/gp/msr_window (filled in as the module is built).
#include <gtest/gtest.h>
