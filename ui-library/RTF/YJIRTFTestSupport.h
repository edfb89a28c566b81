/*
 * Parses a piece of RTF and takes the result apart for the tests. readRTF gives the attributed
 * string, rtfUTF8 its text and rtfRunValuesAt its formatting. rtfUTF8 accepts the null of a parse
 * that gave up, but rtfRunValuesAt needs a string and an index inside it.
 */
#pragma once
// For the RTF tests: the characters of an attributed string as UTF-8, and the CoreText
// attributes at one index as plain values that compare and print.
#include <cmath>
#include <string>

#include "platform/CoreText/CTFont.h"
#include "platform/CoreText/CTParagraphStyle.h"
#include "platform/Foundation/NSAttributedString.h"
#include "platform/Foundation/NSNumber.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/RTF/YJIRTFReader.h"

// The defaults stand for attributes that are absent, so a test can tell a missing value from one
// that was set.
struct RTFRunValues {
    std::string fontName;
    double fontSize = 0;
    bool bold = false;
    bool italic = false;
    // 0xRRGGBB, or -1 without a colour.
    int foreground = -1;
    int background = -1;
    unsigned underline = 0;
    int superscript = 0;
    // Stays -1 when there is no paragraph style at all; 0 is a real alignment, left.
    int alignment = -1;
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    // NaN when the paragraph style has none.
    double tailIndent = NAN;
};

// Null and objects that are not colours give -1. Alpha is not part of the result.
inline int rtfTestColorValue(NSObject* object) {
    auto* color = cast<CGColor>(object);
    if (!color)
        return -1;
    CGFloat rgba[4];
    color->getRGBA(rgba);
    // Rounding matters, as a component stored as a float may come back just under its whole number
    // and would lose one if cut off.
    return int(std::lround(rgba[0] * 255)) << 16 | int(std::lround(rgba[1] * 255)) << 8 | int(std::lround(rgba[2] * 255));
}

inline RTFRunValues rtfRunValuesAt(NSAttributedString* string, NSUInteger index) {
    RTFRunValues values;
    NSDictionary* attributes = string->attributesAtIndex_effectiveRange(index, nullptr);
    if (auto* font = cast<CTFont>(attributes->objectForKey(kCTFontAttributeName))) {
        Ref<WJFontDescriptor> descriptor = WJFontDescriptor::initWithFont(font);
        values.fontName = descriptor->fontName()->UTF8String();
        values.fontSize = CTFontGetSize(font);
        values.bold = descriptor->bold();
        values.italic = descriptor->italic();
    }
    values.foreground = rtfTestColorValue(attributes->objectForKey(kCTForegroundColorAttributeName));
    values.background = rtfTestColorValue(attributes->objectForKey(WJBackgroundColorAttributeName));
    if (auto* underline = cast<NSNumber>(attributes->objectForKey(kCTUnderlineStyleAttributeName)))
        values.underline = underline->unsignedIntValue();
    if (auto* superscript = cast<NSNumber>(attributes->objectForKey(kCTSuperscriptAttributeName)))
        values.superscript = superscript->intValue();
    if (auto* style = cast<CTParagraphStyle>(attributes->objectForKey(kCTParagraphStyleAttributeName))) {
        values.alignment = style->alignment();
        values.firstLineHeadIndent = style->number(kCTParagraphStyleSpecifierFirstLineHeadIndent);
        values.headIndent = style->number(kCTParagraphStyleSpecifierHeadIndent);
        // Asked first, because the number alone could not tell an unset tail indent from one of 0.
        if (style->isSet(kCTParagraphStyleSpecifierTailIndent))
            values.tailIndent = style->number(kCTParagraphStyleSpecifierTailIndent);
    }
    return values;
}

inline Ref<NSString> rtfTestString(std::string_view utf8) { return NSString::stringWithUTF8String(utf8); }

inline Ref<NSAttributedString> readRTF(std::string_view rtf) {
    return YJIRTFReader::parseRTFString(rtfTestString(rtf));
}

// The marker text keeps a null result apart from an empty string.
inline std::string rtfUTF8(NSAttributedString* string) {
    return string ? string->string()->UTF8String() : std::string("(nothing)");
}
