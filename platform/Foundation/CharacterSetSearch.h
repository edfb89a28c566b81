#pragma once
// Finding a member of a character set in UTF-16 text, as the string's rangeOfCharacterFromSet
// does: a surrogate pair is tested as one code point and found as one range of two units.
#include <string_view>

#include "platform/Foundation/NSTypes.h"

class NSCharacterSet;

// The first member within the range ({NSNotFound, 0} when none); NSBackwardsSearch finds the
// last, NSAnchoredSearch looks only at the range's first (or, backwards, last) character.
NSRange rangeOfCharacterFromSet(std::u16string_view text, NSCharacterSet* set, NSUInteger options, NSRange range);
