// libFuzzer target: a delimiter set and a text (see fuzzcheck::CheckTokenizerBytes for the
// layout). Stops on a crash, on undefined behaviour and on any broken tokenizer rule.
#include "invariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::string problem = fuzzcheck::CheckTokenizerBytes(bytes);
    if (!problem.empty()) {
        std::fprintf(stderr, "tokenizer: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
