/*
 * Carves members one behind another out of a heap block and frees the block through a count of
 * live members in its header. Filling goes through make, or through place followed by adopt;
 * reserve or the destructor closes the block, and destroyMember ends members one by one. A placed
 * member must be adopted before the next place call, or it is not counted.
 */
#include "platform/Foundation/ObjectBlock.h"

#include <algorithm>
#include <stdexcept>

ObjectBlock::ObjectBlock(size_t capacity, size_t largestCapacity)
    : _blockCapacity(capacity), _largestCapacity(largestCapacity), _capacity(capacity) {
    if (capacity > largestCapacity || largestCapacity > maximumCapacity)
        throw std::length_error("object block too large");
}

ObjectBlock::~ObjectBlock() { close(); }

void ObjectBlock::allocate() {
    static_assert(sizeof(Header) <= headerSize);
    _header = static_cast<Header*>(::operator new(headerSize + _capacity));
    new (_header) Header{fillingHold};
}

void ObjectBlock::close() noexcept {
    if (_header) {
        // Trades the hold for the true count: with 3 made and 1 already dead, the count stands at
        // fillingHold - 1, and taking fillingHold - 3 leaves 2. With none made it drops to zero
        // and the block goes at once.
        dropMembers(_header, fillingHold - _made);
        _blockCapacity = _largestCapacity;
    }
    _header = nullptr;
    _capacity = _blockCapacity;
    _used = 0;
    _made = 0;
    _placed = nullptr;
}

void ObjectBlock::reserve(size_t room) {
    if (_header && _used + room + _largestPlaced > _capacity)
        close();
}

void* ObjectBlock::place(size_t size) {
    size_t room = roomFor(size);
    if (!_header) {
        if (_capacity + room > maximumCapacity)
            return nullptr;
        _capacity += room;
        allocate();
    } else if (_used + room > _capacity) {
        return nullptr;
    }
    _placed = reinterpret_cast<char*>(_header) + headerSize + _used;
    _used += room;
    _largestPlaced = std::max(_largestPlaced, room);
    return _placed;
}

void ObjectBlock::adopt(NSObject* member) {
    auto* place = reinterpret_cast<char*>(member);
    if (!_placed || place < _placed || place >= reinterpret_cast<char*>(_header) + headerSize + _used)
        return;
    _placed = nullptr;
    join(member);
}

void ObjectBlock::dropMembers(Header* header, uint32_t count) noexcept {
    // The ordering makes what other threads did to their members visible to the thread that frees
    // the block.
    if (header->liveMembers.fetch_sub(count, std::memory_order_acq_rel) == count) {
        header->~Header();
        ::operator delete(header);
    }
}

void ObjectBlock::destroyMember(const NSObject* member) noexcept {
    // The offset lives inside the member, so the header must be found before the destructor runs.
    auto* header = reinterpret_cast<Header*>(const_cast<char*>(reinterpret_cast<const char*>(member)) -
                                             member->_blockOffset);
    const_cast<NSObject*>(member)->~NSObject();
    dropMembers(header, 1);
}
