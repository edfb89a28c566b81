#pragma once
// The scalar types of the platform's object model. The system was written for a 32-bit
// platform and its stored numbers rely on it: NSInteger and NSUInteger are 32 bits wide and
// the not-found index is 0x7fffffff.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>

using NSInteger = int32_t;
using NSUInteger = uint32_t;
using unichar = char16_t;
using NSTimeInterval = double;
using CGFloat = double;

inline constexpr NSInteger NSNotFound = 0x7fffffff;
inline constexpr NSInteger NSIntegerMax = std::numeric_limits<NSInteger>::max();
inline constexpr NSInteger NSIntegerMin = std::numeric_limits<NSInteger>::min();
inline constexpr NSUInteger NSUIntegerMax = std::numeric_limits<NSUInteger>::max();

enum NSComparisonResult : NSInteger {
    NSOrderedAscending = -1,
    NSOrderedSame = 0,
    NSOrderedDescending = 1,
};

struct NSRange {
    NSUInteger location = 0;
    NSUInteger length = 0;

    NSUInteger max() const { return location + length; }
    bool operator==(const NSRange&) const = default;
};

inline NSRange NSMakeRange(NSUInteger location, NSUInteger length) { return NSRange{location, length}; }
inline NSUInteger NSMaxRange(NSRange range) { return range.location + range.length; }
inline bool NSLocationInRange(NSUInteger location, NSRange range) {
    return location >= range.location && location - range.location < range.length;
}

// Narrows a C++ container size to the platform's 32-bit count, refusing values that do not fit
// rather than wrapping them.
inline NSUInteger NSUIntegerFromSize(size_t size) {
    if (size > NSUIntegerMax)
        throw std::length_error("collection larger than 4294967295 elements");
    return static_cast<NSUInteger>(size);
}
