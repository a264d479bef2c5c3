// Vectors of doubles for the analysis layer's long passes, and the code
// that runs them as wide as the processor allows.  Private to the layer.
#pragma once

#include <cmath>

namespace analysis::detail {

// V2: two doubles, what every x86-64 processor has; V4: four, in code
// compiled for AVX2 (onAvx2).  A kernel written for either (a template on
// Width<V>) does the same operations element by element in both, so it
// gives the same values.  The vectors never cross a function of the
// interface: their passing convention does not matter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double V2 __attribute__((vector_size(2 * sizeof(double))));
typedef double V4 __attribute__((vector_size(4 * sizeof(double))));
typedef long long B2 __attribute__((vector_size(2 * sizeof(double))));
typedef long long B4 __attribute__((vector_size(4 * sizeof(double))));

template <typename V>
struct Width {
  using type = V;
  static constexpr int kWide = int(sizeof(V) / sizeof(double));
};

template <typename V>
inline V load(const double* p) {
  V v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
template <typename V>
inline void store(double* p, const V& v) {
  __builtin_memcpy(p, &v, sizeof v);
}

// |v|: the sign bit cleared, as fabs does.
inline double absOf(double v) { return std::fabs(v); }
inline V2 absOf(const V2& v) { return reinterpret_cast<V2>(reinterpret_cast<B2>(v) & ~((B2{} + 1) << 63)); }
inline V4 absOf(const V4& v) { return reinterpret_cast<V4>(reinterpret_cast<B4>(v) & ~((B4{} + 1) << 63)); }

// f(width) as compiled for AVX2 where the processor has it, on vectors of
// four doubles (f and all it calls inlined into a function of that target),
// else on vectors of two: no multiply is fused with an add in either, so
// both give the same values.
#if defined(__x86_64__)
template <typename F>
[[gnu::target("avx2"), gnu::flatten]] inline auto onAvx2(F f) {
  return f(Width<V4>{});
}
inline bool haveAvx2() {
  static const bool yes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return yes;
}
template <typename F>
inline auto fast(F f) {
  return haveAvx2() ? onAvx2(f) : f(Width<V2>{});
}
#else
template <typename F>
inline auto fast(F f) {
  return f(Width<V2>{});
}
#endif

#pragma GCC diagnostic pop

}  // namespace analysis::detail
