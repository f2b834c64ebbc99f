// libFuzzer's entry: any bytes, read as an ELF file and as objdump text,
// decoded and run on the model machine. Every input must end as a verdict or
// an error value.
#include "elf/objdump_text.h"
#include "verdict/verdict.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto j = sumcheck::judge_bytes(data, size);
    if (j.ok())
        (void)j.value.report();
    auto elf = sumcheck::read_objdump_text(reinterpret_cast<const char *>(data), size);
    if (elf.ok()) {
        auto program = sumcheck::Program::from_elf(std::move(elf.value));
        if (program.ok()) {
            auto run = sumcheck::run_timed_region(program.value);
            if (run.ok())
                (void)sumcheck::judge(run.value).report();
        }
    }
    return 0;
}
