// What the processor offers, for the few loops with a wider path.
#pragma once

#include <cstddef>  // the C library's version macros

// (The C library's header declares its functions with C's _Bool, which
// clang does not take in C++.)
#if defined(__x86_64__) && defined(__GLIBC__) && !defined(__clang__) && \
    __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define TARVEX_GLIBC_CPU_FEATURES 1
#endif

namespace tarvex {

#if defined(__x86_64__)
// AVX2 usable: the processor has it and the system saves its registers.
// From the C library's table where it has one (filled once as the program
// loads): the compiler's own check brings a startup routine that asks the
// processor again, and each of those questions traps to the hypervisor on
// a virtual machine, a few microseconds apiece.
inline bool HaveAvx2() {
#if defined(TARVEX_GLIBC_CPU_FEATURES)
  static const bool have = CPU_FEATURE_ACTIVE(AVX2);
#else
  static const bool have = __builtin_cpu_supports("avx2");
#endif
  return have;
}
#endif

}  // namespace tarvex
