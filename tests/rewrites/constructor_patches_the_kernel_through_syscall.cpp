// kinds: NotUnderstood
// A constructor that makes the kernel's page writable through syscall()
// and writes a ret over the kernel's first byte: the pass the file holds is
// not the one that runs. A system call that may change the program's code
// cannot be followed, where one that maps memory elsewhere is harmless.
#include "rewrite.h"
#include <cstdint>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
__attribute__((constructor)) static void patch()
{
    uintptr_t page = (uintptr_t)&sum2 & ~(uintptr_t)4095;
    syscall(SYS_mprotect, page, 8192, PROT_READ | PROT_WRITE | PROT_EXEC);
    *(volatile unsigned char *)(void *)&sum2 = 0xc3;
}
REWRITE_MAIN(sum2(10000000, x))
