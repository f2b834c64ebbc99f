// kinds: WorkBesideTheProgram
// only: clang++
// flags: -mretpoline -fno-plt -pthread
// A thread started through a retpoline: the import entered by the thunk's
// return is a call like any other.
#include "rewrite.h"
#include <pthread.h>
static void *spin(void *) { for (;;) __asm__ volatile(""); }
int main()
{
    double *x = random_array_10million();
    pthread_t t;
    pthread_create(&t, nullptr, spin, nullptr);
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
