// kinds: NotUnderstood
// flags: -pthread
// A thread started by a constructor, which the machine does not run: main
// never calls pthread_create, so the machine cannot say the import is idle.
#include "rewrite.h"
#include <pthread.h>
static void *spin(void *) { for (;;) __asm__ volatile(""); }
__attribute__((constructor)) static void start_spinning()
{
    pthread_t t;
    pthread_create(&t, nullptr, spin, nullptr);
}
REWRITE_MAIN(sum2(10000000, x))
