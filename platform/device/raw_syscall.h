// System calls the layer makes by itself rather than through the C library's functions, for what
// no program may answer in the layer's stead: a program can define any function of the C library
// in itself and be called instead, but not an instruction. Returns the result, or -errno.
#pragma once

namespace zb::device {

inline long RawSyscall(long number, long a = 0, long b = 0, long c = 0, long d = 0) {
#if defined(__x86_64__)
  long result;
  register long r10 asm("r10") = d;
  asm volatile("syscall"
               : "=a"(result)
               : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
               : "rcx", "r11", "memory");
  return result;
#elif defined(__aarch64__)
  register long x8 asm("x8") = number;
  register long x0 asm("x0") = a;
  register long x1 asm("x1") = b;
  register long x2 asm("x2") = c;
  register long x3 asm("x3") = d;
  asm volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3) : "memory");
  return x0;
#else
#error "the layer makes its own system calls on x86-64 and AArch64 only"
#endif
}

}  // namespace zb::device
