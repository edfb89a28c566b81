/*
 * Turns strings that carry raw bytes as byte characters into data, and into text once an encoding
 * is chosen. Both decoding functions first go through TQCreateDataKeepingByteCharacters, so bytes
 * that stood as separate byte characters lie side by side when they are decoded. They pass
 * lossByte 0, so a character the encoding cannot write stops the conversion: the fast route then
 * returns its input, the platform route null.
 */
#include "foundation/CoreFoundationExtensions/TQByteCharacters.h"

#include <algorithm>
#include <vector>

#include "foundation/CoreFoundationExtensions/TQDataAppendStringBytes.h"
#include "foundation/CoreFoundationExtensions/TQFastStringDecoder.h"
#include "platform/Foundation/RangeCheck.h"

namespace {

constexpr NSUInteger kDecodeChunkUnits = 8192;

Ref<NSData> wholeStringBytes(NSString* string, CFStringEncoding encoding, uint8_t lossByte) {
    // A lossByte of 0 is passed on as no substitute at all, so a zero byte cannot itself serve as
    // one.
    std::optional<std::string> bytes = encodeTextBytes(
        string->characters(), encoding, lossByte ? std::optional<char>(char(lossByte)) : std::nullopt);
    return bytes ? NSData::dataWithBytes_length(bytes->data(), NSUIntegerFromSize(bytes->size())) : nullptr;
}

}  // namespace

NSCharacterSet* TQByteCharacterSet() {
    // Built on first use; the leaked reference keeps the set alive for the rest of the process.
    static NSCharacterSet* const set =
        NSCharacterSet::characterSetWithRange(NSMakeRange(TQByteCharacterFromByte(0), 256)).leakRef();
    return set;
}

bool TQStringHasByteCharacters(NSString* string) {
    if (!string)
        return false;
    std::u16string_view units = string->characters();
    return std::any_of(units.begin(), units.end(), TQIsByteCharacter);
}

Ref<NSData> TQCreateDataKeepingByteCharacters(NSString* string, NSRange range, CFStringEncoding encoding,
                                              uint8_t lossByte) {
    if (!string)
        return nullptr;
    NSCheckRange(string, "TQCreateDataKeepingByteCharacters", range, string->length());
    if (encoding == TQDeferredCFStringEncoding)
        encoding = kCFStringEncodingASCII;
    std::u16string_view units = string->characters().substr(range.location, range.length);
    bool hasByteCharacters = std::any_of(units.begin(), units.end(), TQIsByteCharacter);
    // A whole string without byte characters is converted in one call; the loop below is for parts
    // and mixtures.
    if (!hasByteCharacters && range.location == 0 && range.length == string->length())
        return wholeStringBytes(string, encoding, lossByte);

    auto data = make<NSMutableData>();
    NSUInteger index = range.location;
    NSUInteger end = NSMaxRange(range);
    while (index < end) {
        // Takes the longest stretch of one kind at a time. In ASCII, U+0041 U+FA80 U+FA81 U+0042
        // makes three runs and the bytes 41 80 81 42.
        NSUInteger runStart = index;
        bool byteRun = TQIsByteCharacter(string->characters()[index]);
        while (index < end && TQIsByteCharacter(string->characters()[index]) == byteRun)
            ++index;
        if (byteRun) {
            std::vector<uint8_t> bytes;
            for (NSUInteger i = runStart; i < index; ++i)
                bytes.push_back(TQByteFromByteCharacter(string->characters()[i]));
            data->appendBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size()));
            continue;
        }
        NSRange run = NSMakeRange(runStart, index - runStart);
        // A count short of the run means a character could not be written, and the data gathered
        // so far is dropped. The last argument is false for later runs, which keeps a byte-order
        // mark out of the middle.
        if (TQDataAppendStringBytes(data, string, run, encoding, lossByte, runStart == 0) < run.length)
            return nullptr;
    }
    return data;
}

Ref<NSString> TQStringByFastDecodingByteCharacters(NSString* string, CFStringEncoding encoding) {
    if (!string || string->length() == 0)
        return string;
    Ref<NSData> data = TQCreateDataKeepingByteCharacters(string, NSMakeRange(0, string->length()), encoding, 0);
    if (!data || data->length() == 0)
        return string;
    const uint8_t* bytes = data->bytes();
    NSUInteger byteCount = data->length();
    // The string is not empty here, so the buffer holds at least one unit and at most 8192.
    std::vector<unichar> buffer(std::min(string->length(), kDecodeChunkUnits));
    auto capacity = NSUIntegerFromSize(buffer.size());

    TQFastDecoderState state = TQFastStringDecode({}, encoding, bytes, byteCount, buffer.data(), capacity);
    if (state.bytesConsumed == byteCount)
        return NSString::stringWithCharacters_length(buffer.data(), state.charactersProduced);

    // The first pass stopped short, so its output is discarded and decoding starts again from byte
    // 0, piece by piece.
    std::u16string decoded;
    NSUInteger position = 0;
    while (position < byteCount) {
        state = TQFastStringDecode({}, encoding, bytes + position, byteCount - position, buffer.data(), capacity);
        decoded.append(buffer.data(), state.charactersProduced);
        // No progress means the byte at this position cannot be decoded; it is kept as a byte
        // character and stepped over, or the loop would stand still.
        if (state.bytesConsumed == 0 && state.charactersProduced == 0) {
            decoded.push_back(TQByteCharacterFromByte(bytes[position]));
            ++position;
        } else {
            position += state.bytesConsumed;
        }
    }
    return make<NSString>(std::move(decoded));
}

Ref<NSString> TQStringByPlatformDecodingByteCharacters(NSString* string, CFStringEncoding encoding) {
    if (!string)
        return nullptr;
    Ref<NSData> data = TQCreateDataKeepingByteCharacters(string, NSMakeRange(0, string->length()), encoding, 0);
    if (!data)
        return nullptr;
    std::optional<std::u16string> text = decodeTextBytes(data->view(), encoding);
    return text ? make<NSString>(std::move(*text)) : nullptr;
}
