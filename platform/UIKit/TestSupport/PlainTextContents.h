#pragma once
// For tests of documents of plain text: the contents a document saves, the bytes of its text,
// and the text read back from the contents it loads.
#include <string>

#include "platform/Foundation/NSData.h"

namespace vorn_test {

inline Ref<NSObject> plainTextContents(const std::string& text) {
    return NSData::dataWithBytes_length(text.data(), NSUInteger(text.size()));
}

inline void readPlainTextContents(NSObject* contents, std::string& text) {
    auto* data = cast<NSData>(contents);
    text.assign(reinterpret_cast<const char*>(data->bytes()), data->length());
}

}  // namespace vorn_test
