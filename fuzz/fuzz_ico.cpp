// libFuzzer target: the bytes of a file, through the icon directory check. Stops on a crash, on
// undefined behaviour and on any broken rule of fuzzcheck::CheckIcoBytes.
#include "pictureinvariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::string problem = fuzzcheck::CheckIcoBytes(bytes);
    if (!problem.empty()) {
        std::fprintf(stderr, "ico: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
