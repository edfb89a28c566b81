#pragma once
// Whether a UTF-16 unit is one of the ASCII digits 0 to 9, for the readers of numbers in text.

constexpr bool isDecimalDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }
