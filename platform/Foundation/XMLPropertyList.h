#pragma once
// The XML form of property lists: a "plist" root element around one value element (dict with
// key and value pairs, array, string, integer, real, true, false, date, data).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Foundation/NSObject.h"

// The longest XML property list the reader takes (the XML library counts lengths in an int).
inline constexpr uint64_t XMLPropertyListMaximumLength = INT32_MAX;

// The value, or null with the reason filled when the bytes are not a well-formed XML property
// list. Nothing outside the bytes is loaded and entities other than the predefined ones are
// refused.
id readXMLPropertyList(std::string_view bytes, std::string& reason);
// Why the object cannot be written in the XML form, or empty: it is not a property list, or it
// holds text that XML cannot carry (control characters, U+FFFE, U+FFFF, lone surrogates), a date
// outside the years 1 to 9999, or so many copies of shared values that the text would be longer
// than XMLPropertyListMaximumLength. Whatever the writer writes, the reader reads back.
std::string xmlPropertyListProblem(NSObject* plist);
// False with the reason filled when xmlPropertyListProblem finds one.
bool writeXMLPropertyList(NSObject* plist, std::vector<uint8_t>& bytes, std::string& reason);
