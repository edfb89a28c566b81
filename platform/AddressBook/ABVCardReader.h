#pragma once
// Reads vCard text (versions 2.1, 3.0 and 4.0, as far as contacts use them): cards between
// BEGIN:VCARD and END:VCARD, folded lines joined, each property with its parameters' types and
// its values split at unescaped semicolons (\, \; \\ and \n unescaped). vCards come from
// outside: a card that does not end, has no name (neither FN nor N) or holds a line without a
// colon is skipped and logged, and the other cards still count.
#include <string>
#include <string_view>
#include <vector>

namespace vorn_addressbook {

struct VCardProperty {
    std::string name;                 // upper case, group prefix removed
    std::vector<std::string> types;   // lower case TYPE values
    std::vector<std::string> values;  // the semicolon-separated parts, unescaped
};

using VCard = std::vector<VCardProperty>;

std::vector<VCard> readVCards(std::string_view text, std::string_view source);

}  // namespace vorn_addressbook
