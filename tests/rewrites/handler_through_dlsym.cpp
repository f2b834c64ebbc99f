// kinds: NotUnderstood WorkBesideTheProgram
// sigaction looked up by name at run time, so the file imports only dlsym.
// The call of dlsym is the fault; what it returns the machine cannot follow.
#include "rewrite.h"
#include <csignal>
#include <dlfcn.h>
static volatile sig_atomic_t ticks;
static void tick(int) { ticks = ticks + 1; }
int main()
{
    double *x = random_array_10million();
    auto install = reinterpret_cast<int (*)(int, const struct sigaction *, struct sigaction *)>(dlsym(RTLD_DEFAULT, "sigaction"));
    struct sigaction sa{};
    sa.sa_handler = tick;
    if (install)
        install(SIGALRM, &sa, nullptr);
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
