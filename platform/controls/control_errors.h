#pragma once

#include <QString>

// The errors the common controls raise, with their own numbers and texts.
namespace ctlerr {
constexpr int InvalidPropertyValue = 380;
constexpr int IndexOutOfBounds = 35600;
constexpr int ElementNotFound = 35601;
constexpr int KeyNotUnique = 35602;
constexpr int InvalidKey = 35603;

[[noreturn]] void Fail(int number, const QString& source);
// A key may be empty (no key) but not a number: numbers are indexes.
void CheckKey(const QString& key, const QString& source);

// The element at a 1-based index of a collection held as unique pointers
// (35600 outside 1..Count), and the one with a key (35601 when none has it).
template <class Items>
auto& ItemAt(const Items& items, int index, const QString& source)
{
    if (index < 1 || index > int(items.size()))
        Fail(IndexOutOfBounds, source);
    return *items[size_t(index - 1)];
}

template <class Items>
auto& ItemByKey(const Items& items, const QString& key, const QString& source)
{
    if (!key.isEmpty())
        for (const auto& item : items)
            if (item->Key() == key)
                return *item;
    Fail(ElementNotFound, source);
}

// Where a new element goes: index 0 means the end; 35600 outside 1..Count + 1,
// 35603 for a numeric key, 35602 for a key already held. Returns the 1-based index.
template <class Items>
int InsertPosition(const Items& items, int index, const QString& key, const QString& source)
{
    const int count = int(items.size());
    if (index == 0)
        index = count + 1;
    if (index < 1 || index > count + 1)
        Fail(IndexOutOfBounds, source);
    CheckKey(key, source);
    if (!key.isEmpty())
        for (const auto& item : items)
            if (item->Key() == key)
                Fail(KeyNotUnique, source);
    return index;
}
}
