// test_sum_check: says whether a build of test_sum can be trusted to time
// what it prints. See tool.h for what it does and its exit statuses.
#include "run/child.h"
#include "tool.h"

#include <cstdio>

int main(int argc, char **argv)
{
    // Ended by Ctrl-C or a script's timeout, it takes the build it runs
    // along: a hung build would otherwise go on alone.
    end_children_with_this_process();
    int status = run_check_tool(argc, argv, stdin, stdout, stderr);
    // A verdict that never reached its reader is no verdict.
    if (fclose(stdout) != 0) {
        perror("test_sum_check: cannot write the report");
        return 2;
    }
    return status;
}
