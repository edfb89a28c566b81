#pragma once
// Objects made together in heap blocks, each freed when the last of its members dies: one
// allocation for many objects, which lie side by side. Meant for small values that one owner
// takes at once and that mostly die together, such as the values of a fetched row. A fetch fills
// one block with many consecutive rows (see reserve), so a member that lives on keeps the whole
// block, up to maximumCapacity bytes, for as long as it lives. Each member keeps its own
// reference count; members may die on any thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "platform/Foundation/NSObject.h"

class ObjectBlock {
public:
    // Blocks with room for members of that many bytes in all, each counted at its size rounded up
    // to memberAlignment (see roomFor); a block is allocated when its first member is made. The
    // blocks that reserve starts after the first have largestCapacity: a few members take little
    // memory, many take few allocations.
    explicit ObjectBlock(size_t capacity) : ObjectBlock(capacity, capacity) {}
    ObjectBlock(size_t capacity, size_t largestCapacity);
    ~ObjectBlock();
    ObjectBlock(const ObjectBlock&) = delete;
    ObjectBlock& operator=(const ObjectBlock&) = delete;

    static constexpr size_t memberAlignment = alignof(void*);
    static constexpr size_t roomFor(size_t size) { return (size + memberAlignment - 1) & ~(memberAlignment - 1); }
    // The largest capacity: a member's place behind the block's header must fit its NSObject field.
    static constexpr size_t maximumCapacity = UINT16_MAX - memberAlignment;

    // A new object in the block while it has room, else one of its own. Always inlined: its
    // callers make a row's values one after another, where a call would cost as much as the work.
    template <class T, class... Args>
    [[nodiscard]] [[gnu::always_inline]] Ref<T> make(Args&&... args) {
        static_assert(alignof(T) <= memberAlignment);
        size_t size = roomFor(sizeof(T));
        if (_used + size > _capacity)
            return ::make<T>(std::forward<Args>(args)...);
        if (!_header)
            allocate();
        T* object = new (reinterpret_cast<char*>(_header) + headerSize + _used) T(std::forward<Args>(args)...);
        _used += size;
        join(object);
        return Ref<T>::adopt(object);
    }

    // Keeps the next members together: when the block in use has less room left than that, plus
    // a member placed as large as the largest placed so far, the next member starts a new block.
    void reserve(size_t room);

    // The place of a member that its own operator new puts there, such as an instance of a class
    // known only at run time. A block not allocated yet grows by its size, its capacity counting
    // the other members only; in a block in use it takes room as any member. Null when there is
    // no room or the block would grow too large. Should the member's constructor throw, the
    // place stays unused.
    void* place(size_t size);
    // Joins the member once it is constructed in the last place; one made elsewhere (its
    // operator new found no place) is left as it is.
    void adopt(NSObject* member);

    // For NSObject::release: ends a member whose count reached zero.
    static void destroyMember(const NSObject* member) noexcept;

private:
    struct Header {
        std::atomic<uint32_t> liveMembers;
    };
    static constexpr size_t headerSize = memberAlignment;
    // While a block is being filled its count stays above the members made, so that a member
    // dying meanwhile cannot free it; closing the block takes the surplus away at once.
    static constexpr uint32_t fillingHold = UINT32_MAX / 2;

    void allocate();
    void close() noexcept;
    void join(NSObject* member) {
        ++_made;
        member->_blockOffset =
            static_cast<uint16_t>(reinterpret_cast<char*>(member) - reinterpret_cast<char*>(_header));
    }
    static void dropMembers(Header* header, uint32_t count) noexcept;

    Header* _header = nullptr;
    size_t _blockCapacity;
    const size_t _largestCapacity;
    size_t _capacity;
    size_t _used = 0;
    uint32_t _made = 0;
    // Where the last placed member lies, until it is adopted.
    char* _placed = nullptr;
    size_t _largestPlaced = 0;
};
