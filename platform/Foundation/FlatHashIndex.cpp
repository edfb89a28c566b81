/*
 * Removes entries from the table and regrows it while keeping every run free of gaps, since a
 * probe stops at the first empty slot. Regrowing places each entry by its stored hash and needs no
 * comparison of entries.
 */
#include "platform/Foundation/FlatHashIndex.h"

void FlatHashIndex::remove(uint32_t hash, uint32_t position) {
    if (_count == 0)
        return;
    size_t hole = slotOf(hash, [position](uint32_t candidate) { return candidate == position; });
    if (_slots[hole].position == 0)
        return;
    size_t mask = _slots.size() - 1;
    // A later slot of the same run moves into the hole unless its home lies after the hole.
    for (size_t slot = (hole + 1) & mask; _slots[slot].position != 0; slot = (slot + 1) & mask) {
        size_t start = home(_slots[slot].hash, mask);
        // Both distances wrap around the array's end. With 16 slots, a hole at 15 and an entry at
        // 1, home 14 gives 3 >= 2 and the entry moves; home 0 gives 1 < 2 and it stays.
        if (((slot - start) & mask) >= ((slot - hole) & mask)) {
            _slots[hole] = _slots[slot];
            hole = slot;
        }
    }
    _slots[hole] = Slot{};
    --_count;
}

void FlatHashIndex::reserve(size_t count) {
    if (2 * count > _slots.size())
        resize(std::max<size_t>(16, std::bit_ceil(2 * count)));
}

void FlatHashIndex::resize(size_t slotCount) {
    std::vector<Slot> slots(slotCount);
    size_t mask = slotCount - 1;
    for (const Slot& slot : _slots) {
        if (slot.position == 0)
            continue;
        size_t place = home(slot.hash, mask);
        while (slots[place].position != 0)
            place = (place + 1) & mask;
        slots[place] = slot;
    }
    _slots = std::move(slots);
}
