#pragma once
// What a namespace-aware XML reader accepts as names and as characters: the writer writes names
// and markup without references, so one that is not accepted makes the whole document unreadable.
#include <string_view>

// A name of the XML recommendation (fifth edition) with at most one colon, neither first nor
// last: a local name, or a prefix and a local name.
bool TQXMLIsQualifiedName(std::u16string_view name);
// A name of the XML recommendation, colons anywhere (processing-instruction targets).
bool TQXMLIsName(std::u16string_view name);
// Whether every character is one XML has: no control characters other than tab, line feed and
// carriage return, no U+FFFE or U+FFFF and no lone surrogates.
bool TQXMLHoldsOnlyCharacters(std::u16string_view text);
