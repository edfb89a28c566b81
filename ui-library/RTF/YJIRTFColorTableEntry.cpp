/*
 * Reduces a colour to three bytes once, at construction, and from then on writes, compares and
 * hashes only those bytes and the flag that tells a colour from none.
 */
#include "ui-library/RTF/YJIRTFColorTableEntry.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(YJIRTFColorTableEntry, TQObject)

namespace {

// Halves round away from zero; whatever a colour space answers stays within a byte.
int32_t componentByte(CGFloat component) {
    // NaN would pass through the clamp and leave std::lround without a defined result.
    if (!std::isfinite(component))
        return 0;
    return int32_t(std::lround(std::clamp(component, 0.0, 1.0) * 255));
}

}  // namespace

YJIRTFColorTableEntry::YJIRTFColorTableEntry(CGColor* color) {
    if (!color)
        return;
    CGFloat rgba[4];
    color->getRGBA(rgba);
    _isColor = true;
    // The fourth component, alpha, is not kept, so colours that differ only in it make equal
    // entries.
    _red = componentByte(rgba[0]);
    _green = componentByte(rgba[1]);
    _blue = componentByte(rgba[2]);
}

void YJIRTFColorTableEntry::writeToDataBuffer(YJIRTFDataBuffer& buffer) const {
    if (_isColor) {
        buffer.append("\\red");
        buffer.appendInteger(_red);
        buffer.append("\\green");
        buffer.appendInteger(_green);
        buffer.append("\\blue");
        buffer.appendInteger(_blue);
    }
    buffer.append(';');
}

bool YJIRTFColorTableEntry::isEqual(NSObject* other) {
    auto* entry = cast<YJIRTFColorTableEntry>(other);
    return entry && entry->_isColor == _isColor && entry->_red == _red && entry->_green == _green &&
           entry->_blue == _blue;
}

NSUInteger YJIRTFColorTableEntry::hash() {
    // Each component fits in eight bits, so unequal entries get unequal hashes: black gives 1 <<
    // 24, no colour gives 0.
    return NSUInteger(_isColor) << 24 | NSUInteger(_red) << 16 | NSUInteger(_green) << 8 | NSUInteger(_blue);
}
