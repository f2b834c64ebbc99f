// Preloaded into the program in place of the C library's clock(): the
// readings come from FAKE_CLOCK, a comma-separated list such as "1000,2999"
// or "-1,0", one value a call; the last value repeats once the list runs out.
#include <cstdlib>
#include <ctime>

extern "C" clock_t clock(void)
{
    static int calls = 0;
    const char *p = getenv("FAKE_CLOCK");
    if (!p)
        return (clock_t)-1;
    long long v = 0;
    for (int i = 0; i <= calls; ++i) {
        char *end;
        v = strtoll(p, &end, 10);
        if (*end != ',')
            break;
        p = end + 1;
    }
    ++calls;
    return (clock_t)v;
}
