// libFuzzer target: unit entries of the unit edit box, one per line (see
// fuzzcheck::CheckUnitEntriesBytes). Stops on a crash, on undefined behaviour and on any broken
// rule of the entry reader.
#include "unitinvariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::string problem = fuzzcheck::CheckUnitEntriesBytes(bytes);
    if (!problem.empty()) {
        std::fprintf(stderr, "unitentries: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
