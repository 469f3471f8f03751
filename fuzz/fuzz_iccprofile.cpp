// libFuzzer target: the bytes of a picture's colour profile, checked as a picture's and as a
// printer's profile and, when admitted, used to convert a small picture to sRGB. Stops on a
// crash, on undefined behaviour and on any broken rule of fuzzcheck::CheckProfileBytes.
#include "profileinvariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::string problem = fuzzcheck::CheckProfileBytes(bytes);
    if (!problem.empty()) {
        std::fprintf(stderr, "iccprofile: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
