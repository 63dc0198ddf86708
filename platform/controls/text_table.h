#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

// Texts to values by open addressing. A slot holds a text's hash and its
// value, and the text itself stays where its owner keeps it (textOf(value)
// gives it back): a look-up touches one place in memory for a text the table
// does not hold, and reads a text only when the hashes agree. V{} marks an
// empty slot, so it is never stored as a value.
template <class V, class TextOf>
class TextTable {
public:
    explicit TextTable(TextOf textOf) : textOf_(textOf) {}

    static uint32_t hashOf(QStringView text) { return uint32_t(qHash(text, QHashSeed::globalSeed())); }

    V find(QStringView text, uint32_t hash) const
    {
        if (slots_.empty())
            return V{};
        for (size_t i = hash & mask(); slots_[i].value != V{}; i = (i + 1) & mask())
            if (slots_[i].hash == hash && textOf_(slots_[i].value) == text)
                return slots_[i].value;
        return V{};
    }

    // The text of value must not be in the table yet.
    void insert(uint32_t hash, V value)
    {
        if ((size_ + 1) * 4 > slots_.size() * 3)
            grow(size_ + 1);
        put(hash, value);
        ++size_;
    }

    void remove(QStringView text, uint32_t hash)
    {
        if (slots_.empty())
            return;
        size_t i = hash & mask();
        while (slots_[i].value != V{} && !(slots_[i].hash == hash && textOf_(slots_[i].value) == text))
            i = (i + 1) & mask();
        if (slots_[i].value == V{})
            return;
        // Moves back the slots after it that would no longer be reached.
        for (size_t j = (i + 1) & mask(); slots_[j].value != V{}; j = (j + 1) & mask()) {
            const size_t home = slots_[j].hash & mask();
            if (((j - home) & mask()) >= ((j - i) & mask())) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = Slot{};
        --size_;
    }

    // Room for `count` texts without growing again.
    void reserve(size_t count)
    {
        if (count * 4 > slots_.size() * 3)
            grow(count);
    }

    void clear()
    {
        slots_.clear();
        slots_.shrink_to_fit();
        size_ = 0;
    }

    size_t size() const { return size_; }

private:
    struct Slot {
        uint32_t hash = 0;
        V value{};
    };

    size_t mask() const { return slots_.size() - 1; }

    void put(uint32_t hash, V value)
    {
        size_t i = hash & mask();
        while (slots_[i].value != V{})
            i = (i + 1) & mask();
        slots_[i] = Slot{hash, value};
    }

    void grow(size_t count)
    {
        size_t capacity = 16;
        while (count * 4 > capacity * 3)
            capacity *= 2;
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        for (const Slot& s : old)
            if (s.value != V{})
                put(s.hash, s.value);
    }

    TextOf textOf_;
    std::vector<Slot> slots_;
    size_t size_ = 0;
};
