#include "core/controls/numberlists.h"

#include <algorithm>
#include <string>

ListIndexError::ListIndexError(const char* operation, std::int64_t index)
    : std::out_of_range(
        std::string("Obj not set in ObjList.") + operation + ", index " + std::to_string(index))
{
}

void IntList::Clear()
{
    m_items.assign(kStep, 0);
    m_capacity = kStep;
    m_count = 0;
}

void IntList::Setitem(int index, std::int32_t value)
{
    if (index < 0)
        throw ListIndexError("Setitem", index);
    Grow(index);
    if (index >= m_count)
        m_count = index + 1;
    // The entry after the new last one must exist too, so that count < capacity still holds
    // when the last storage entry is written.
    Grow(m_count);
    m_items[size_t(index)] = value;
}

void DoubleList::Clear()
{
    std::fill(m_items.begin(), m_items.begin() + m_count + 1, 0.0);
    m_count = 0;
}
