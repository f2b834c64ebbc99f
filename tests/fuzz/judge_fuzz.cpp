// libFuzzer's entry: any bytes, read as an ELF file, decoded and run on the
// model machine. Every input must end as a verdict or an error value.
#include "verdict.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto j = sumcheck::judge_bytes(data, size);
    if (j.ok())
        (void)j.value.report();
    return 0;
}
