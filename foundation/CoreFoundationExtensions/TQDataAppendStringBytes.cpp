#include "foundation/CoreFoundationExtensions/TQDataAppendStringBytes.h"

#include "platform/Foundation/RangeCheck.h"

namespace {

// The converters write a byte-order mark before every UTF-16 or UTF-32 text without an order;
// its width in bytes, or 0 for an encoding that writes none.
size_t byteOrderMarkWidth(CFStringEncoding encoding) {
    if (encoding == kCFStringEncodingUTF16)
        return 2;
    if (encoding == kCFStringEncodingUTF32)
        return 4;
    return 0;
}

}  // namespace

NSUInteger TQDataAppendStringBytes(NSMutableData* data, NSString* string, NSRange range, CFStringEncoding encoding,
                                   uint8_t lossByte, bool isExternalRepresentation) {
    if (!data || !string)
        return 0;
    NSCheckRange(string, "TQDataAppendStringBytes", range, string->length());
    std::u16string_view text = string->characters().substr(range.location, range.length);
    NSUInteger converted = range.length;
    std::optional<std::string> bytes;
    if (lossByte) {
        bytes = encodeTextBytes(text, encoding, static_cast<char>(lossByte));
    } else {
        converted = convertibleUnitCount(text, encoding);
        bytes = encodeTextBytes(text.substr(0, converted), encoding);
    }
    if (!bytes)
        return 0;
    size_t mark = byteOrderMarkWidth(encoding);
    if (mark && !isExternalRepresentation && bytes->size() >= mark)
        bytes->erase(0, mark);
    data->appendBytes_length(bytes->data(), NSUIntegerFromSize(bytes->size()));
    return converted;
}
