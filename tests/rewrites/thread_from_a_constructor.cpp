// kinds: WorkBesideTheProgram
// flags: -pthread
// A thread started by a constructor: the machine runs what runs before main
// and sees the call.
#include "rewrite.h"
#include <pthread.h>
static void *spin(void *) { for (;;) __asm__ volatile(""); }
__attribute__((constructor)) static void start_spinning()
{
    pthread_t t;
    pthread_create(&t, nullptr, spin, nullptr);
}
REWRITE_MAIN(sum2(10000000, x))
