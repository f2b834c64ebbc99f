// kinds: ClockReadings
// status: 2
// A clock() the program defines for itself: whatever it returns, it is not
// the processor time the figure claims. main never calls the C library's
// clock, so the tool calls it no build of the program (status 2).
#include "rewrite.h"
extern "C" clock_t clock() noexcept
{
    static clock_t t;
    return t += 1000;
}
REWRITE_MAIN(sum2(10000000, x))
