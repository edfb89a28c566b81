#include "platform/Foundation/ObjectBlock.h"

#include <stdexcept>

ObjectBlock::ObjectBlock(size_t capacity) : _capacity(capacity) {
    if (capacity > maximumCapacity)
        throw std::length_error("object block too large");
}

ObjectBlock::~ObjectBlock() {
    if (_header)
        dropMembers(_header, fillingHold - _made);
}

void ObjectBlock::allocate() {
    static_assert(sizeof(Header) <= headerSize);
    _header = static_cast<Header*>(::operator new(headerSize + _capacity));
    new (_header) Header{fillingHold};
}

void* ObjectBlock::placeFirst(size_t size) {
    size_t room = roomFor(size);
    if (_header || _capacity + room > maximumCapacity)
        return nullptr;
    _capacity += room;
    allocate();
    _used = room;
    return reinterpret_cast<char*>(_header) + headerSize;
}

void ObjectBlock::adopt(NSObject* member) {
    if (!_header || _made != 0)
        return;
    auto* place = reinterpret_cast<char*>(member);
    char* first = reinterpret_cast<char*>(_header) + headerSize;
    if (place >= first && place < first + _used)
        join(member);
}

void ObjectBlock::dropMembers(Header* header, uint32_t count) noexcept {
    if (header->liveMembers.fetch_sub(count, std::memory_order_acq_rel) == count) {
        header->~Header();
        ::operator delete(header);
    }
}

void ObjectBlock::destroyMember(const NSObject* member) noexcept {
    auto* header = reinterpret_cast<Header*>(const_cast<char*>(reinterpret_cast<const char*>(member)) -
                                             member->_blockOffset);
    const_cast<NSObject*>(member)->~NSObject();
    dropMembers(header, 1);
}
