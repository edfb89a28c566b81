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
inline constexpr size_t kCastCacheSets = 16;
inline constexpr size_t kCastCacheWays = 2;  // the store below moves the first entry to the second

// Type identities lie in the program's data at regular strides, so their addresses are mixed
// before choosing a set; with two entries per set, two types that meet in one set do not keep
// evicting each other, as the model's classes did in a table indexed by address bits.
inline size_t castCacheSet(uintptr_t typeKey) {
    return static_cast<size_t>((uint64_t{typeKey} * 0x9E3779B97F4A7C15ull) >> 60) % kCastCacheSets;
}

template <class T>
inline std::array<std::atomic<uint64_t>, kCastCacheSets * kCastCacheWays> dynamicCastCache{};

template <class T, class Object>
T* cachedDynamicCast(Object* object) {
    const auto typeKey = reinterpret_cast<uintptr_t>(&typeid(*object));
    auto* complete = static_cast<char*>(dynamic_cast<void*>(object));
    std::atomic<uint64_t>* set = &dynamicCastCache<T>[castCacheSet(typeKey) * kCastCacheWays];
    for (size_t way = 0; way < kCastCacheWays; ++way) {
        const uint64_t packed = set[way].load(std::memory_order_relaxed);
        if ((packed >> 16) == typeKey) {
            const auto code = static_cast<uint16_t>(packed);
            return code == kCastFails ? nullptr : reinterpret_cast<T*>(complete + (code - kCastOffsetBias));
        }
    }
    T* result = dynamic_cast<T*>(object);
    const ptrdiff_t offset = result ? reinterpret_cast<char*>(result) - complete : 0;
    if (typeKey < (uint64_t{1} << 48) && offset > -kCastOffsetBias && offset < kCastOffsetBias) {
        const auto code = result ? static_cast<uint16_t>(offset + kCastOffsetBias) : kCastFails;
        // The newest answer goes first and the one it displaces second, where the older second
        // one is dropped. Each entry is whole on its own, so a reader racing these stores at
        // worst misses and casts again.
        set[1].store(set[0].load(std::memory_order_relaxed), std::memory_order_relaxed);
        set[0].store((uint64_t{typeKey} << 16) | code, std::memory_order_relaxed);
    }
    return result;
}

}  // namespace vorn::detail
