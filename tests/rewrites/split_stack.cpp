// kinds: NotUnderstood
// flags: -fsplit-stack
// Every function first checks that the stack has room. The split stack's
// constructor in libgcc calls syscall, which main never does: until the
// machine runs the constructors it cannot say what that call starts.
#include "test_sum.cpp"
