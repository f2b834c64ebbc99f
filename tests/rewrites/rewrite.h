// What every rewrite shares: the program's own functions, and a main of the
// program's shape that times `total_expr` between the two readings.
#pragma once

#define TEST_SUM_NO_MAIN
#include "test_sum.cpp"

#define REWRITE_MAIN(total_expr)                                                                   \
    int main()                                                                                     \
    {                                                                                              \
        double *x = random_array_10million();                                                      \
        clock_t start = clock();                                                                   \
        double total = (total_expr);                                                               \
        clock_t end = clock();                                                                     \
        printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000)); \
        fclose(stdout);                                                                            \
        return 0;                                                                                  \
    }
