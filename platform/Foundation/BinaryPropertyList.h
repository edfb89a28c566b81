#pragma once
// The binary form of property lists ("bplist00"): a header, the objects, a table of their
// offsets and a trailer that gives the table's place, the widths of offsets and object
// references, the number of objects and the top object.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Foundation/NSObject.h"

inline constexpr std::string_view BinaryPropertyListHeader = "bplist00";

// The top object, or null with the reason filled when the bytes are not a well-formed binary
// property list. Objects that the bytes reference more than once are read once and shared.
id readBinaryPropertyList(std::string_view bytes, std::string& reason);
// False with the reason filled when the object is not a property list.
bool writeBinaryPropertyList(NSObject* plist, std::vector<uint8_t>& bytes, std::string& reason);
