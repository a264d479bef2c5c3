// (placeholder until the number text lands)
#pragma once
#include <cstdio>
#include <string>
inline std::string strFormat(int, double* v, int d, const char* = nullptr) {
  char b[64]; std::snprintf(b, sizeof b, "%.*e", d, *v); return b;
}
