#include "core/controls/editlistarrangement.h"

#include <cmath>

EditListArrangement ArrangeEditList(EditListStep kind, int height, int itemHeight, int count)
{
    EditListArrangement result;
    if (count <= 0)
        return result;
    result.tops.assign(size_t(count), 0);
    if (count == 1)
        return result;
    const long long span = (long long)height - itemHeight - 1;
    if (kind == EditListStep::Whole) {
        result.itemStep = int(span / (count - 1)); // C++ division cuts toward zero
        for (int a = 0; a < count; ++a)
            result.tops[size_t(a)] = a * result.itemStep;
        return result;
    }
    // nearbyint rounds exact halves to the even neighbour in the default rounding mode.
    const double step = double(span) / (count - 1);
    result.itemStep = int(std::nearbyint(step));
    for (int a = 0; a < count; ++a)
        result.tops[size_t(a)] = int(std::nearbyint(a * step));
    return result;
}
