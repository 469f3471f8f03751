#pragma once
// Two small growable lists of numbers: IntList (32-bit signed integers) and DoubleList (Doubles).
// The unit edit box keeps the conversion factor and the number of decimals of each unit it
// offers in them. The storage grows in steps of 100 entries and always holds at least one spare
// entry after the last one in use (count < capacity); entries not yet written read as 0.
#include <cstdint>
#include <stdexcept>
#include <vector>

// An index outside the entries in use. what() is "Obj not set in ObjList.Getitem, index "
// followed by the index, the text callers of these lists have always seen.
class ListIndexError : public std::out_of_range
{
public:
    ListIndexError(const char* operation, std::int64_t index);
};

namespace numberlists
{

// The storage and its growth, shared by both lists.
template <class T> class GrowingList
{
public:
    static constexpr int kStep = 100;

    GrowingList()
        : m_items(kStep, T(0))
    {
    }

    T Getitem(int index) const
    {
        if (index < 0 || index >= m_count)
            throw ListIndexError("Getitem", index);
        return m_items[size_t(index)];
    }

    // Appends Value; returns its index.
    int Add(T value)
    {
        IncCount();
        m_items[size_t(m_count - 1)] = value;
        return m_count - 1;
    }

    // One more entry in use; the storage grows so that a spare entry stays after it.
    void IncCount()
    {
        Grow(std::int64_t(m_count) + 1);
        ++m_count;
    }

    // Makes the storage hold index N with a spare entry: when N >= capacity, capacity N + 100.
    void Grow(std::int64_t n)
    {
        if (n < m_capacity)
            return;
        if (n > std::int64_t(INT32_MAX) - kStep)
            throw std::length_error("ObjList.Grow: zu viele Einträge");
        m_capacity = int(n) + kStep;
        m_items.resize(size_t(m_capacity), T(0));
    }

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }

protected:
    std::vector<T> m_items;
    int m_capacity = kStep;
    int m_count = 0;
};

} // namespace numberlists

class IntList : public numberlists::GrowingList<std::int32_t>
{
public:
    // Zeroes the entries in use and shrinks the storage back to 100 entries.
    void Clear();

    // Stores Value at Index, growing the storage and the count as needed; a negative index
    // throws ListIndexError.
    void Setitem(int index, std::int32_t value);
};

class DoubleList : public numberlists::GrowingList<double>
{
public:
    // Zeroes the entries in use; the storage keeps its size.
    void Clear();
};
