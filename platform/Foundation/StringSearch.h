#pragma once
// Comparison and search of UTF-16 text under the string compare options (case, diacritic and
// width insensitivity, numeric ordering, anchored and backwards search).
#include <string>
#include <string_view>

#include "platform/Foundation/NSTypes.h"

NSComparisonResult compareUTF16(std::u16string_view a, std::u16string_view b, NSUInteger options);
// The range in text, or {NSNotFound, 0}.
NSRange searchUTF16(std::u16string_view text, std::u16string_view target, NSUInteger options);
// The text with the options' foldings applied (case, diacritics, width, canonical form), as the
// comparisons above see it.
std::u16string foldUTF16(std::u16string_view text, NSUInteger options);
