#pragma once
// Real processor faults for the tests of their translation into the engine's
// exception.
#include <cstdint>

namespace test_support {

#if defined(__x86_64__) || defined(__i386__)
// The processor's own division, out of reach of the sanitizer's check.
__attribute__((noinline)) inline int divideByZero(int numerator, int divisor)
{
    int quotient = numerator;
    asm volatile("cltd\n\tidivl %1" : "+a"(quotient) : "r"(divisor) : "edx", "cc");
    return quotient;
}
#define ZAV_HAS_DIVIDE_FAULT 1
#endif

__attribute__((noinline)) inline void writeToBadAddress()
{
    // Not null (the sanitizer checks that), but never mapped; read from a
    // volatile so that the optimiser cannot see the address and refuse it.
    volatile uintptr_t address = 16;
    volatile int* bad = reinterpret_cast<volatile int*>(address);
    *bad = 1;
}

}  // namespace test_support
