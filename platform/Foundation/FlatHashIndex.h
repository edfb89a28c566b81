#pragma once
// An index from hashes to the positions of entries that a table keeps in a vector of its own,
// in one flat array: linear probing, at most half full, each slot holding the entry's full hash
// so that a probe asks the table to compare entries only where the hashes agree. Removal shifts
// later slots back rather than leaving markers, so probes never lengthen with age. A hash is
// mixed before it picks its first slot: addresses and small integers, which many objects hash
// by, differ mostly in bits that a mask alone would drop or bunch.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

class FlatHashIndex {
public:
    static constexpr uint32_t notFound = UINT32_MAX;

    size_t count() const { return _count; }

    // The position of the entry that matches(position) accepts, else notFound.
    template <class Matches>
    uint32_t find(uint32_t hash, Matches&& matches) const {
        if (_count == 0)
            return notFound;
        const Slot& slot = _slots[slotOf(hash, matches)];
        return slot.position == 0 ? notFound : slot.position - 1;
    }
    // The position of the matching entry and false; else records newPosition, which the caller
    // fills at once, and answers it with true.
    template <class Matches>
    std::pair<uint32_t, bool> findOrInsert(uint32_t hash, uint32_t newPosition, Matches&& matches) {
        growIfFull();
        Slot& slot = _slots[slotOf(hash, matches)];
        if (slot.position != 0)
            return {slot.position - 1, false};
        slot = Slot{hash, newPosition + 1};
        ++_count;
        return {newPosition, true};
    }
    // Records a position whose entry is known to be absent.
    void insertNew(uint32_t hash, uint32_t position) {
        findOrInsert(hash, position, [](uint32_t) { return false; });
    }
    void remove(uint32_t hash, uint32_t position);
    // For look-ups made in a batch: asks the cache for the slot where a probe for the hash
    // starts, and answers the position that slot names (notFound when none), which may be the
    // entry sought: a caller then asks for that entry well before it compares it.
    void prefetchHome(uint32_t hash) const {
        if (!_slots.empty())
            __builtin_prefetch(&_slots[home(hash, _slots.size() - 1)]);
    }
    uint32_t positionAtHome(uint32_t hash) const {
        if (_slots.empty())
            return notFound;
        const Slot& slot = _slots[home(hash, _slots.size() - 1)];
        return slot.position == 0 ? notFound : slot.position - 1;
    }
    void reserve(size_t count);
    void clear() {
        _slots.clear();
        _count = 0;
    }

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t position = 0;  // plus one; 0 marks an empty slot
    };

    // The slot of the matching entry, or the empty slot where it would go.
    template <class Matches>
    size_t slotOf(uint32_t hash, Matches&& matches) const {
        size_t mask = _slots.size() - 1;
        for (size_t slot = home(hash, mask);; slot = (slot + 1) & mask) {
            const Slot& candidate = _slots[slot];
            if (candidate.position == 0 || (candidate.hash == hash && matches(candidate.position - 1)))
                return slot;
        }
    }
    static size_t home(uint32_t hash, size_t mask) {
        uint32_t mixed = hash * 0x9E3779B9u;
        return (mixed ^ (mixed >> 16)) & mask;
    }
    void growIfFull() {
        if (2 * (_count + 1) > _slots.size())
            resize(std::max<size_t>(16, std::bit_ceil(4 * (_count + 1))));
    }
    void resize(size_t slotCount);

    std::vector<Slot> _slots;
    size_t _count = 0;
};
