#pragma once
// Bytes and strings in and out of the platform's data and string objects, for test messages and
// fixtures.
#include <string>
#include <string_view>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSString.h"

namespace vorn_test {

inline Ref<NSData> dataOf(std::string_view bytes) {
    return NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size()));
}

inline std::string textOf(NSData* data) { return data ? std::string(data->view()) : std::string("<null>"); }

inline std::string textOf(NSString* string) { return string ? string->UTF8String() : std::string("<null>"); }

inline Ref<NSString> string(std::string_view utf8) { return NSString::stringWithUTF8String(utf8); }

}  // namespace vorn_test
