#pragma once
// Advice to the system for a large buffer about to be written from end to end (a whole file read
// into memory, a decoded picture): in pages of 2 MiB it is prepared with a few hundred faults
// instead of tens of thousands of 4 KiB ones. Only advice: where the system has no such pages,
// nothing changes.
#include <QtGlobal>

#include <sys/mman.h>

inline void AdviseHugePages(void* data, qint64 bytes)
{
    constexpr quintptr kHuge = quintptr(2) << 20;
    const auto begin = reinterpret_cast<quintptr>(data);
    const quintptr first = (begin + kHuge - 1) & ~(kHuge - 1);
    const quintptr end = (begin + quintptr(bytes)) & ~(kHuge - 1);
    if (bytes > 0 && end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}
