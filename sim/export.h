// Marks the C++ interface of the simulated stand that its shared library
// exports; everything else in the library stays hidden.
#pragma once

#if defined(__GNUC__)
#define SIM_API __attribute__((visibility("default")))
#else
#define SIM_API
#endif
