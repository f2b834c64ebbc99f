// kinds: NotTheReport
// A static object whose destructor prints: its constructor registers the
// destructor through __cxa_atexit, and exit runs it after main.
#include "rewrite.h"
struct Farewell {
    int calls = 0;
    ~Farewell() { printf("done %d\n", calls); }
};
static Farewell farewell;
REWRITE_MAIN(sum2(10000000, x))
