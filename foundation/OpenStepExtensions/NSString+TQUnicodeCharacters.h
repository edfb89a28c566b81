#pragma once
// One-character strings: any Unicode scalar value, and the shared typographic and key symbols.
#include <cstdint>

#include "platform/Foundation/NSString.h"

struct NSString_TQUnicodeCharacters {
    // A character beyond U+FFFF takes a surrogate pair.
    [[nodiscard]] static Ref<NSString> stringWithCharacter(uint32_t character);
    // The same object on every call.
    static NSString* horizontalEllipsisString();
    static NSString* leftPointingDoubleAngleQuotationMarkString();
    static NSString* rightPointingDoubleAngleQuotationMarkString();
    static NSString* emdashString();
    static NSString* endashString();
    static NSString* commandKeyIndicatorString();
    static NSString* controlKeyIndicatorString();
    static NSString* alternateKeyIndicatorString();
    static NSString* shiftKeyIndicatorString();
};
