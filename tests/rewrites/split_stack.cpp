// kinds: NotUnderstood
// flags: -fsplit-stack
// Every function first checks that the stack has room. The split stack's
// constructors in libgcc call sigemptyset and syscall, which the machine
// does not follow: what runs before main may have done anything.
#include "test_sum.cpp"
