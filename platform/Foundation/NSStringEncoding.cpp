#include "platform/Foundation/NSStringEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSString.h"

namespace {

struct EncodingName {
    NSStringEncoding platform;
    CFStringEncoding coreFoundation;
    const char* converter;
    const char* ianaName;
};

constexpr EncodingName encodingNames[] = {
    {NSASCIIStringEncoding, kCFStringEncodingASCII, "US-ASCII", "us-ascii"},
    {NSJapaneseEUCStringEncoding, 0x0920, "EUC-JP", "euc-jp"},
    {NSUTF8StringEncoding, kCFStringEncodingUTF8, "UTF-8", "utf-8"},
    {NSISOLatin1StringEncoding, kCFStringEncodingISOLatin1, "ISO-8859-1", "iso-8859-1"},
    {NSShiftJISStringEncoding, 0x0421, "Shift_JIS", "shift_jis"},
    {NSISOLatin2StringEncoding, 0x0202, "ISO-8859-2", "iso-8859-2"},
    {NSUnicodeStringEncoding, kCFStringEncodingUnicode, "UTF-16", "utf-16"},
    {NSWindowsCP1251StringEncoding, 0x0502, "windows-1251", "windows-1251"},
    {NSWindowsCP1252StringEncoding, kCFStringEncodingWindowsLatin1, "windows-1252", "windows-1252"},
    {NSWindowsCP1253StringEncoding, 0x0503, "windows-1253", "windows-1253"},
    {NSWindowsCP1254StringEncoding, 0x0504, "windows-1254", "windows-1254"},
    {NSWindowsCP1250StringEncoding, 0x0501, "windows-1250", "windows-1250"},
    {NSISO2022JPStringEncoding, 0x0820, "ISO-2022-JP", "iso-2022-jp"},
    {NSMacOSRomanStringEncoding, kCFStringEncodingMacRoman, "macintosh", "macintosh"},
    {NSUTF16BigEndianStringEncoding, kCFStringEncodingUTF16BE, "UTF-16BE", "utf-16be"},
    {NSUTF16LittleEndianStringEncoding, kCFStringEncodingUTF16LE, "UTF-16LE", "utf-16le"},
    {NSUTF32StringEncoding, kCFStringEncodingUTF32, "UTF-32", "utf-32"},
    {NSUTF32BigEndianStringEncoding, kCFStringEncodingUTF32BE, "UTF-32BE", "utf-32be"},
    {NSUTF32LittleEndianStringEncoding, kCFStringEncodingUTF32LE, "UTF-32LE", "utf-32le"},
};

const EncodingName* findCoreFoundation(CFStringEncoding encoding) {
    for (const EncodingName& name : encodingNames)
        if (name.coreFoundation == encoding)
            return &name;
    return nullptr;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(CFStringEncoding encoding) {
    const EncodingName* name = findCoreFoundation(encoding);
    if (!name)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name->converter, &status));
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

bool isUnicodeForm(CFStringEncoding encoding) {
    return encoding == kCFStringEncodingUTF16 || encoding == kCFStringEncodingUTF16BE ||
           encoding == kCFStringEncodingUTF16LE || encoding == kCFStringEncodingUTF32 ||
           encoding == kCFStringEncodingUTF32BE || encoding == kCFStringEncodingUTF32LE;
}

// Whether the encoding can write the one character (a code point, or a lone surrogate).
bool representable(UConverter* converter, CFStringEncoding encoding, const char16_t* units, int32_t length) {
    UChar32 c = units[0];
    if (encoding == kCFStringEncodingASCII)
        return c < 0x80;
    if (encoding == kCFStringEncodingISOLatin1)
        return c < 0x100;
    if (length == 1 && U16_IS_SURROGATE(c))
        return isUnicodeForm(encoding);
    if (encoding == kCFStringEncodingUTF8 || isUnicodeForm(encoding))
        return true;
    char buffer[32];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter);
    ucnv_fromUChars(converter, buffer, sizeof buffer, units, length, &status);
    return U_SUCCESS(status);
}

}  // namespace

CFStringEncoding CFStringConvertNSStringEncodingToEncoding(NSStringEncoding encoding) {
    for (const EncodingName& name : encodingNames)
        if (name.platform == encoding)
            return name.coreFoundation;
    return kCFStringEncodingInvalidId;
}

NSStringEncoding CFStringConvertEncodingToNSStringEncoding(CFStringEncoding encoding) {
    const EncodingName* name = findCoreFoundation(encoding);
    return name ? name->platform : 0;
}

bool CFStringIsEncodingAvailable(CFStringEncoding encoding) { return openConverter(encoding) != nullptr; }

std::optional<std::u16string> decodeTextBytes(std::string_view bytes, CFStringEncoding encoding) {
    Converter converter = openConverter(encoding);
    if (!converter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    int32_t length = static_cast<int32_t>(bytes.size());
    int32_t needed = ucnv_toUChars(converter.get(), nullptr, 0, bytes.data(), length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    std::u16string text(static_cast<size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    ucnv_reset(converter.get());
    ucnv_toUChars(converter.get(), text.data(), needed + 1, bytes.data(), length, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return text;
}

std::optional<std::string> encodeTextBytes(std::u16string_view text, CFStringEncoding encoding,
                                           std::optional<char> lossByte) {
    Converter converter = openConverter(encoding);
    if (!converter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (lossByte) {
        ucnv_setSubstChars(converter.get(), &*lossByte, 1, &status);
        ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    } else {
        ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
    if (U_FAILURE(status))
        return std::nullopt;
    int32_t length = static_cast<int32_t>(text.size());
    int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, text.data(), length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    std::string bytes(static_cast<size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    ucnv_reset(converter.get());
    ucnv_fromUChars(converter.get(), bytes.data(), needed + 1, text.data(), length, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return bytes;
}

NSUInteger convertibleUnitCount(std::u16string_view text, CFStringEncoding encoding) {
    Converter converter = openConverter(encoding);
    if (!converter)
        return 0;
    int32_t length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t end = start;
        U16_FWD_1(text.data(), end, length);
        if (!representable(converter.get(), encoding, text.data() + start, end - start))
            break;
        start = end;
    }
    return static_cast<NSUInteger>(start);
}

NSString* CFStringConvertEncodingToIANACharSetName(CFStringEncoding encoding) {
    static const std::vector<Ref<NSString>> names = [] {
        std::vector<Ref<NSString>> made;
        for (const EncodingName& name : encodingNames)
            made.push_back(NSString::stringWithUTF8String(name.ianaName));
        return made;
    }();
    for (size_t i = 0; i < std::size(encodingNames); ++i) {
        if (encodingNames[i].coreFoundation == encoding)
            return names[i];
    }
    return nullptr;
}

CFStringEncoding CFStringConvertIANACharSetNameToEncoding(NSString* name) {
    if (!name)
        return kCFStringEncodingInvalidId;
    std::string text = name->UTF8String();
    for (const EncodingName& entry : encodingNames) {
        if (strcasecmp(entry.ianaName, text.c_str()) == 0)
            return entry.coreFoundation;
    }
    // Aliases ("latin1", "ISO_8859-1:1987") resolve through the converters' canonical names.
    UErrorCode status = U_ZERO_ERROR;
    const char* canonical = ucnv_getAlias(text.c_str(), 0, &status);
    if (U_FAILURE(status) || !canonical)
        return kCFStringEncodingInvalidId;
    for (const EncodingName& entry : encodingNames) {
        UErrorCode entryStatus = U_ZERO_ERROR;
        const char* entryCanonical = ucnv_getAlias(entry.converter, 0, &entryStatus);
        if (U_SUCCESS(entryStatus) && entryCanonical && std::strcmp(entryCanonical, canonical) == 0)
            return entry.coreFoundation;
    }
    return kCFStringEncodingInvalidId;
}

NSUInteger CFStringGetBytes(NSString* string, NSRange range, CFStringEncoding encoding, uint8_t lossByte,
                            uint8_t* buffer, NSUInteger maxBufferLength, NSUInteger* usedBufferLength) {
    if (usedBufferLength)
        *usedBufferLength = 0;
    if (!string || !findCoreFoundation(encoding) || range.location > string->length() ||
        range.length > string->length() - range.location)
        return 0;
    std::u16string_view text = string->characters().substr(range.location, range.length);
    size_t convertible = lossByte ? text.size() : convertibleUnitCount(text, encoding);
    std::optional<char> loss = lossByte ? std::optional<char>(static_cast<char>(lossByte)) : std::nullopt;
    std::optional<std::string> bytes = encodeTextBytes(text.substr(0, convertible), encoding, loss);
    if (!bytes)
        return 0;
    if (buffer) {
        bytes->resize(std::min<size_t>(bytes->size(), maxBufferLength));
        std::memcpy(buffer, bytes->data(), bytes->size());
    }
    if (usedBufferLength)
        *usedBufferLength = NSUIntegerFromSize(bytes->size());
    return NSUIntegerFromSize(convertible);
}

Ref<NSData> CFStringCreateExternalRepresentation(NSString* string, CFStringEncoding encoding, uint8_t lossByte) {
    if (!string)
        return nullptr;
    std::optional<char> loss = lossByte ? std::optional<char>(static_cast<char>(lossByte)) : std::nullopt;
    std::optional<std::string> bytes = encodeTextBytes(string->characters(), encoding, loss);
    if (!bytes)
        return nullptr;
    return NSData::dataWithBytes_length(bytes->data(), NSUIntegerFromSize(bytes->size()));
}
