#pragma once
// Text from outside the application (a link's identifier or type, a scheme, a query, a command)
// that an alert quotes is cut to a readable length: an alert lays out an unbroken word whole,
// which for a word of many thousand characters takes far longer than anyone waits, and nobody
// reads past the first few dozen characters of an identifier anyway.
#include <string>

#include "platform/Foundation/NSString.h"

inline constexpr NSUInteger AppAlertQuotedTextLength = 120;

// The text as it stands when it holds at most AppAlertQuotedTextLength UTF-16 units; else as
// many of its first characters and "…", never splitting a character that takes two units. Null
// stays null.
inline Ref<NSString> AppAlertQuotedText(NSString* text) {
    if (!text || text->length() <= AppAlertQuotedTextLength)
        return text;
    std::u16string_view characters = text->characters();
    size_t kept = AppAlertQuotedTextLength;
    if (characters[kept - 1] >= 0xD800 && characters[kept - 1] <= 0xDBFF)
        --kept;
    return NSString::stringWithUTF16(std::u16string(characters.substr(0, kept)) + u"\u2026");
}

// The same for the description of any value.
inline Ref<NSString> AppAlertQuotedDescription(NSObject* value) {
    return value ? AppAlertQuotedText(value->description()) : nullptr;
}
