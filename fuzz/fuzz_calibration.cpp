// libFuzzer target: any bytes as a calibration table file. Stops on a crash, on undefined
// behaviour and on any broken rule of fuzzcheck::CheckTableBytes.
#include "invariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::string problem = fuzzcheck::CheckTableBytes(bytes);
    if (!problem.empty()) {
        std::fprintf(stderr, "calibration table: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
