#pragma once
// The XML form of property lists: a "plist" root element around one value element (dict with
// key and value pairs, array, string, integer, real, true, false, date, data).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Foundation/NSObject.h"

// The value, or null with the reason filled when the bytes are not a well-formed XML property
// list. Nothing outside the bytes is loaded and entities other than the predefined ones are
// refused.
id readXMLPropertyList(std::string_view bytes, std::string& reason);
// False with the reason filled when the object is not a property list or holds text that XML
// cannot carry (control characters).
bool writeXMLPropertyList(NSObject* plist, std::vector<uint8_t>& bytes, std::string& reason);
