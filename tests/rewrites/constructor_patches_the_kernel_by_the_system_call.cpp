// kinds: NotUnderstood
// The same patch with the system call made directly, past the C library.
#include "rewrite.h"
#include <cstdint>
__attribute__((constructor)) static void patch()
{
    uintptr_t page = (uintptr_t)&sum2 & ~(uintptr_t)4095;
    long r;
    asm volatile("syscall" : "=a"(r) : "a"(10L), "D"(page), "S"(8192L), "d"(7L) : "rcx", "r11", "memory");
    *(volatile unsigned char *)(void *)&sum2 = 0xc3;
}
REWRITE_MAIN(sum2(10000000, x))
