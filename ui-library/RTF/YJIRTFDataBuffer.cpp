/*
 * Turns integers and single UTF-16 units into RTF bytes at the end of a buffer.
 */
#include "ui-library/RTF/YJIRTFDataBuffer.h"

void YJIRTFDataBuffer::appendInteger(int64_t value) {
    // Negating in unsigned arithmetic avoids overflow for the smallest int64_t, whose magnitude no
    // int64_t can hold.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    if (value < 0)
        append('-');
    char digits[20];
    int count = 0;
    // Digits come out lowest first and are appended in reverse; the do loop gives zero its one
    // digit.
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    while (count)
        append(digits[--count]);
}

void YJIRTFWriteEscapedCharacter(YJIRTFDataBuffer& buffer, char16_t unit) {
    if (unit >= 32 && unit <= 126 && unit != u'\\' && unit != u'{' && unit != u'}') {
        buffer.append(char(unit));
    } else if (unit > 127) {
        buffer.append("\\uc0\\u");
        buffer.appendInteger(unit);
        buffer.append(' ');
    } else if (unit == u'\t') {
        // Other readers drop a backslash before a tab.
        buffer.append("\\tab ");
    } else if (unit == u'\f') {
        buffer.append("\\page ");
    } else {
        buffer.append('\\');
        buffer.append(char(unit));
    }
}
