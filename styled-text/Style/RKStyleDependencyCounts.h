#pragma once
// Each participant of a change traversal with its count of dependencies not yet placed. A change
// of a style that a family inherits has thousands of participants, each counted up once per
// style it listens to and down once as each of those is placed, so the counts sit in one open
// table, probed linearly, rather than in a node per participant. A placed participant stays in
// the table as placed: it has no count any more.
#include <bit>
#include <cstdint>
#include <vector>

class RKStyleListener;

class RKStyleDependencyCounts {
public:
    // Room for this many participants without growing.
    void reserve(size_t participants) {
        size_t capacity = std::bit_ceil(2 * participants + 2);
        if (capacity > _slots.size())
            rehash(capacity);
    }
    // The participant's count, which starts at zero when it was not in the table yet. A placed
    // participant is not counted any more, so it must not be given again.
    uint32_t& countOf(RKStyleListener* participant) {
        if (2 * (_used + 1) > _slots.size())
            rehash(_slots.empty() ? 16 : 2 * _slots.size());
        Slot& slot = _slots[indexOf(participant)];
        if (!slot.participant) {
            slot.participant = participant;
            ++_used;
            ++_unplaced;
        }
        return slot.count;
    }
    // The count of a participant still to be placed; null for one never counted or placed.
    uint32_t* unplacedCountOf(RKStyleListener* participant) {
        if (_slots.empty())
            return nullptr;
        Slot& slot = _slots[indexOf(participant)];
        return slot.participant && !slot.placed ? &slot.count : nullptr;
    }
    void place(RKStyleListener* participant) {
        if (_slots.empty())
            return;
        Slot& slot = _slots[indexOf(participant)];
        if (slot.participant && !slot.placed) {
            slot.placed = true;
            --_unplaced;
        }
    }
    bool allPlaced() const { return _unplaced == 0; }

private:
    struct Slot {
        RKStyleListener* participant = nullptr;
        uint32_t count = 0;
        bool placed = false;
    };

    // The participant's slot, or the empty slot where it would go.
    size_t indexOf(RKStyleListener* participant) const {
        size_t mask = _slots.size() - 1;
        // The middle bits of the address times the golden ratio: addresses of objects from one
        // allocator differ mostly in a few low bits past their alignment.
        uint64_t mixed = reinterpret_cast<uintptr_t>(participant) * 0x9E3779B97F4A7C15ull;
        size_t index = static_cast<size_t>(mixed >> 32) & mask;
        while (_slots[index].participant && _slots[index].participant != participant)
            index = (index + 1) & mask;
        return index;
    }
    void rehash(size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(_slots);
        for (const Slot& slot : old) {
            if (slot.participant)
                _slots[indexOf(slot.participant)] = slot;
        }
    }

    std::vector<Slot> _slots;
    size_t _used = 0;
    size_t _unplaced = 0;
};
