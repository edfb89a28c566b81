/*
 * Turns an array of tab stops into comma-joined text and back. Writing walks the tabs once.
 * Reading moves one position through the text: scanLocation takes a number, the run of letters
 * after it picks the type, and a comma must come before the next entry. The two directions meet at
 * the default list, whose text is rendered once and compared with the input before parsing starts.
 */
#include "styled-text/Style/RKTabStopsText.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSMutableString.h"
#include "styled-text/Text/WJParagraphStyle.h"
#include "styled-text/Text/WJTextTab.h"

Ref<NSString> RKStringForTabStops(NSArray* tabStops) {
    Ref<NSMutableString> text = NSMutableString::string();
    for (const id& object : *tabStops) {
        auto* tab = cast<WJTextTab>(object.get());
        const char* type = "L";
        switch (tab->tabStopType()) {
        case WJDecimalTabStopType: type = "D"; break;
        case WJCenterTabStopType: type = "C"; break;
        case WJRightTabStopType: type = "R"; break;
        default: break;
        }
        if (text->length())
            text->appendString(NS(","));
        // "%g" keeps six significant digits: 28 gives "28L", while 1234567 gives "1.23457e+06L"
        // and reads back as 1234570.
        text->appendString(NSString::stringWithFormat(NS("%g%s"), static_cast<double>(tab->location()), type));
    }
    return text;
}

namespace {

NSString* defaultTabStopsText() {
    static NSString* const text = immortal(RKStringForTabStops(WJParagraphStyle::defaultTabStops()));
    return text;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Reads a decimal number (sign, digits, fraction, exponent) at the position; false when there is
// none or it is not a finite float.
bool scanLocation(std::u16string_view text, size_t& position, float& location) {
    // The scan runs on its own index and moves position only on success, so a failed scan leaves
    // the caller where it was.
    size_t end = position;
    auto digits = [&] {
        size_t start = end;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        return end - start;
    };
    if (end < text.size() && (text[end] == u'+' || text[end] == u'-'))
        ++end;
    size_t mantissa = digits();
    if (end < text.size() && text[end] == u'.') {
        ++end;
        mantissa += digits();
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, "-" and "." do not.
    if (mantissa == 0)
        return false;
    if (end < text.size() && (text[end] == u'e' || text[end] == u'E')) {
        size_t exponentStart = end++;
        if (end < text.size() && (text[end] == u'+' || text[end] == u'-'))
            ++end;
        // An "e" with no digits after it is handed back as a letter: "12eL" scans as 12, and "eL"
        // is left for the type.
        if (digits() == 0)
            end = exponentStart;
    }
    // Digits, signs, points and exponent letters are ASCII.
    std::string ascii(text.begin() + std::ptrdiff_t(position), text.begin() + std::ptrdiff_t(end));
    location = std::strtof(ascii.c_str(), nullptr);
    // A number too large for a float, such as "1e99", becomes infinity in strtof and is refused
    // here.
    if (!std::isfinite(location))
        return false;
    position = end;
    return true;
}

// The whole run must match, in capitals: "r" or "RC" gives a left tab just as "L" does.
WJTextTabType typeForLetters(std::u16string_view letters) {
    if (letters == u"R")
        return WJRightTabStopType;
    if (letters == u"C")
        return WJCenterTabStopType;
    if (letters == u"D")
        return WJDecimalTabStopType;
    return WJLeftTabStopType;
}

}  // namespace

Ref<NSArray> RKTabStopsForString(NSString* string) {
    if (string && string->isEqualToString(defaultTabStopsText()))
        return WJParagraphStyle::defaultTabStops();
    Ref<NSMutableArray> tabs = NSMutableArray::array();
    std::u16string_view text = string ? string->characters() : std::u16string_view();
    size_t position = 0;
    while (position < text.size()) {
        if (tabs->count() > 0) {
            // Entries after the first need a comma. In "28L,", the comma is consumed, the next
            // scan finds no number, and the result is the one tab without a log line.
            if (text[position] != u',') {
                NSLog(NS("Expected ',' when parsing tab stop list"));
                break;
            }
            ++position;
        }
        float location = 0;
        if (!scanLocation(text, position, location))
            break;
        size_t lettersStart = position;
        while (position < text.size() && isLetter(text[position]))
            ++position;
        // A location without letters is dropped, not taken as a left tab: "28L,56" gives one tab.
        if (position == lettersStart)
            break;
        tabs->addObject(WJTextTab::initWithType_location(typeForLetters(text.substr(lettersStart, position - lettersStart)),
                                                         location));
    }
    return tabs;
}
