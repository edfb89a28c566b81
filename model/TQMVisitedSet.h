#pragma once
// The objects a walk has met, so that a walk along parents, containers or a subtree ends on a
// cycle. Chains are short, so the first few objects are kept in place and searched in turn; a
// longer walk moves them into an open-addressing table of addresses, which costs no allocation
// per object.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class Object>
class TQMVisitedSet {
public:
    TQMVisitedSet() = default;
    explicit TQMVisitedSet(Object* first) { insert(first); }

    // True when the object was not met before.
    bool insert(Object* object) {
        if (!object)
            return !std::exchange(_metNull, true);
        if (_table.empty()) {
            for (size_t index = 0; index < _count; ++index)
                if (_inline[index] == object)
                    return false;
            if (_count < _inline.size()) {
                _inline[_count++] = object;
                return true;
            }
            rehash(4 * _inline.size());
        }
        Object*& slot = _table[slotOf(object)];
        if (slot)
            return false;
        slot = object;
        if (2 * ++_count > _table.size())
            rehash(2 * _table.size());
        return true;
    }

    bool contains(Object* object) const {
        if (!object)
            return _metNull;
        if (!_table.empty())
            return _table[slotOf(object)] != nullptr;
        for (size_t index = 0; index < _count; ++index)
            if (_inline[index] == object)
                return true;
        return false;
    }

private:
    // The object's slot in the table, or the empty slot where it would go.
    size_t slotOf(Object* object) const {
        size_t mask = _table.size() - 1;
        uint64_t hash = (reinterpret_cast<uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull;
        for (size_t slot = static_cast<size_t>(hash >> 32) & mask;; slot = (slot + 1) & mask)
            if (!_table[slot] || _table[slot] == object)
                return slot;
    }

    void rehash(size_t size) {
        std::vector<Object*> old = std::move(_table);
        _table.assign(size, nullptr);
        if (old.empty()) {
            for (size_t index = 0; index < _count; ++index)
                _table[slotOf(_inline[index])] = _inline[index];
            return;
        }
        for (Object* object : old)
            if (object)
                _table[slotOf(object)] = object;
    }

    std::array<Object*, 16> _inline{};
    size_t _count = 0;
    bool _metNull = false;
    std::vector<Object*> _table;
};
