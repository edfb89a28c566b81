#pragma once
// A dynamic cast's answer depends only on the object's most-derived type: the target
// subobject, when there is one, sits at a fixed offset from the start of the complete object.
// Each target type remembers that offset for the few most-derived types its casts meet, so a
// repeated cast reads the object's type and offset from its vtable instead of searching the
// class hierarchy and comparing type names.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace vorn::detail {

// One entry packs the type identity's address (above bit 16) with the biased offset or
// kCastFails (below), so a reader never sees an address paired with another type's offset.
inline constexpr int kCastOffsetBias = 0x4000;
inline constexpr uint16_t kCastFails = 0xFFFF;
inline constexpr size_t kCastCacheEntries = 8;

template <class T>
inline std::array<std::atomic<uint64_t>, kCastCacheEntries> dynamicCastCache{};

template <class T, class Object>
T* cachedDynamicCast(Object* object) {
    const auto typeKey = reinterpret_cast<uintptr_t>(&typeid(*object));
    auto* complete = static_cast<char*>(dynamic_cast<void*>(object));
    std::atomic<uint64_t>& entry = dynamicCastCache<T>[(typeKey >> 4) % kCastCacheEntries];
    const uint64_t packed = entry.load(std::memory_order_relaxed);
    if ((packed >> 16) == typeKey) {
        const auto code = static_cast<uint16_t>(packed);
        return code == kCastFails ? nullptr : reinterpret_cast<T*>(complete + (code - kCastOffsetBias));
    }
    T* result = dynamic_cast<T*>(object);
    const ptrdiff_t offset = result ? reinterpret_cast<char*>(result) - complete : 0;
    if (typeKey < (uint64_t{1} << 48) && offset > -kCastOffsetBias && offset < kCastOffsetBias) {
        const auto code = result ? static_cast<uint16_t>(offset + kCastOffsetBias) : kCastFails;
        entry.store((uint64_t{typeKey} << 16) | code, std::memory_order_relaxed);
    }
    return result;
}

}  // namespace vorn::detail
