#include "platform/Foundation/NSStringEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct EncodingEntry {
    NSStringEncoding platform;
    CFStringEncoding core;
    const char* ianaName;  // null: the encoding has no IANA name
    const char* icuName;   // null: no converter
    unsigned byteOrderMarkWidth;  // external representation begins with a byte-order mark of this width
};

constexpr std::array<EncodingEntry, 20> kEncodings{{
    {NSMacOSRomanStringEncoding, kCFStringEncodingMacRoman, "macintosh", "macintosh", 0},
    {NSASCIIStringEncoding, kCFStringEncodingASCII, "us-ascii", "US-ASCII", 0},
    {NSJapaneseEUCStringEncoding, 0x0920, "euc-jp", "EUC-JP", 0},
    {NSUTF8StringEncoding, kCFStringEncodingUTF8, "utf-8", "UTF-8", 0},
    {NSISOLatin1StringEncoding, kCFStringEncodingISOLatin1, "iso-8859-1", "ISO-8859-1", 0},
    {NSNonLossyASCIIStringEncoding, kCFStringEncodingNonLossyASCII, nullptr, nullptr, 0},
    {NSShiftJISStringEncoding, 0x0a01, "shift_jis", "Shift_JIS", 0},
    {NSISOLatin2StringEncoding, 0x0202, "iso-8859-2", "ISO-8859-2", 0},
    {NSUnicodeStringEncoding, kCFStringEncodingUTF16, "utf-16", "UTF-16LE", 2},
    {NSWindowsCP1251StringEncoding, 0x0502, "windows-1251", "windows-1251", 0},
    {NSWindowsCP1252StringEncoding, 0x0500, "windows-1252", "windows-1252", 0},
    {NSWindowsCP1253StringEncoding, 0x0503, "windows-1253", "windows-1253", 0},
    {NSWindowsCP1254StringEncoding, 0x0504, "windows-1254", "windows-1254", 0},
    {NSWindowsCP1250StringEncoding, 0x0501, "windows-1250", "windows-1250", 0},
    {NSISO2022JPStringEncoding, 0x0820, "iso-2022-jp", "ISO-2022-JP", 0},
    {NSUTF16BigEndianStringEncoding, 0x10000100, "utf-16be", "UTF-16BE", 0},
    {NSUTF16LittleEndianStringEncoding, 0x14000100, "utf-16le", "UTF-16LE", 0},
    {NSUTF32StringEncoding, 0x0c000100, "utf-32", "UTF-32LE", 4},
    {NSUTF32BigEndianStringEncoding, 0x18000100, "utf-32be", "UTF-32BE", 0},
    {NSUTF32LittleEndianStringEncoding, 0x1c000100, "utf-32le", "UTF-32LE", 0},
}};

const EncodingEntry* entryForCoreEncoding(CFStringEncoding encoding) {
    for (const EncodingEntry& entry : kEncodings) {
        if (entry.core == encoding)
            return &entry;
    }
    return nullptr;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at the first unmappable character, or substitutes the loss byte.
Converter openConverter(const EncodingEntry& entry, uint8_t lossByte) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(entry.icuName, &status));
    if (U_FAILURE(status))
        return nullptr;
    if (lossByte) {
        char substitute = static_cast<char>(lossByte);
        ucnv_setSubstChars(converter.get(), &substitute, 1, &status);
        ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    } else {
        ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

// Appends the bytes of the characters; false when a character cannot be represented.
bool convert(UConverter* converter, std::u16string_view characters, std::vector<uint8_t>& bytes) {
    size_t start = bytes.size();
    size_t room = characters.size() * 4 + 16;
    bytes.resize(start + room);
    UErrorCode status = U_ZERO_ERROR;
    int32_t written = ucnv_fromUChars(converter, reinterpret_cast<char*>(bytes.data() + start),
                                      static_cast<int32_t>(room), characters.data(),
                                      static_cast<int32_t>(characters.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        bytes.resize(start + static_cast<size_t>(written));
        status = U_ZERO_ERROR;
        ucnv_fromUChars(converter, reinterpret_cast<char*>(bytes.data() + start), written, characters.data(),
                        static_cast<int32_t>(characters.size()), &status);
    }
    if (U_FAILURE(status)) {
        bytes.resize(start);
        return false;
    }
    bytes.resize(start + static_cast<size_t>(written));
    return true;
}

// One code point (or a lone surrogate) starting at index.
size_t codePointLength(std::u16string_view text, size_t index) {
    return U16_IS_LEAD(text[index]) && index + 1 < text.size() && U16_IS_TRAIL(text[index + 1]) ? 2 : 1;
}

size_t representablePrefixLength(const EncodingEntry& entry, std::u16string_view text) {
    if (entry.core == kCFStringEncodingUTF8) {
        for (size_t i = 0; i < text.size(); i += codePointLength(text, i)) {
            if (U16_IS_SURROGATE(text[i]) && codePointLength(text, i) == 1)
                return i;
        }
        return text.size();
    }
    Converter converter = openConverter(entry, 0);
    if (!converter)
        return 0;
    std::vector<uint8_t> scratch;
    for (size_t i = 0; i < text.size();) {
        size_t length = codePointLength(text, i);
        scratch.clear();
        ucnv_reset(converter.get());
        if (!convert(converter.get(), text.substr(i, length), scratch))
            return i;
        i += length;
    }
    return text.size();
}

}  // namespace

CFStringEncoding CFStringConvertNSStringEncodingToEncoding(NSStringEncoding encoding) {
    for (const EncodingEntry& entry : kEncodings) {
        if (entry.platform == encoding && encoding != 0)
            return entry.core;
    }
    return kCFStringEncodingInvalidId;
}

NSStringEncoding CFStringConvertEncodingToNSStringEncoding(CFStringEncoding encoding) {
    const EncodingEntry* entry = entryForCoreEncoding(encoding);
    if (!entry)
        return 0;
    return entry->platform ? entry->platform : 0x80000000u | encoding;
}

NSString* CFStringConvertEncodingToIANACharSetName(CFStringEncoding encoding) {
    // Made once and kept for the life of the process, as string literals are.
    static NSString* const* const names = [] {
        auto** made = new NSString*[kEncodings.size()];
        for (size_t i = 0; i < kEncodings.size(); ++i)
            made[i] = kEncodings[i].ianaName ? NSString::stringWithUTF8String(kEncodings[i].ianaName).leakRef() : nullptr;
        return made;
    }();
    for (size_t i = 0; i < kEncodings.size(); ++i) {
        if (kEncodings[i].core == encoding)
            return names[i];
    }
    return nullptr;
}

CFStringEncoding CFStringConvertIANACharSetNameToEncoding(NSString* name) {
    if (!name)
        return kCFStringEncodingInvalidId;
    std::string text = name->UTF8String();
    for (const EncodingEntry& entry : kEncodings) {
        if (entry.ianaName && strcasecmp(entry.ianaName, text.c_str()) == 0)
            return entry.core;
    }
    // Aliases ("latin1", "ISO_8859-1:1987") resolve through the converter names.
    UErrorCode status = U_ZERO_ERROR;
    const char* canonical = ucnv_getAlias(text.c_str(), 0, &status);
    if (U_FAILURE(status) || !canonical)
        return kCFStringEncodingInvalidId;
    for (const EncodingEntry& entry : kEncodings) {
        if (!entry.icuName || entry.byteOrderMarkWidth)
            continue;
        UErrorCode entryStatus = U_ZERO_ERROR;
        const char* entryCanonical = ucnv_getAlias(entry.icuName, 0, &entryStatus);
        if (U_SUCCESS(entryStatus) && entryCanonical && std::strcmp(entryCanonical, canonical) == 0)
            return entry.core;
    }
    return kCFStringEncodingInvalidId;
}

NSUInteger CFStringGetBytes(NSString* string, NSRange range, CFStringEncoding encoding, uint8_t lossByte,
                            uint8_t* buffer, NSUInteger maxBufferLength, NSUInteger* usedBufferLength) {
    if (usedBufferLength)
        *usedBufferLength = 0;
    const EncodingEntry* entry = entryForCoreEncoding(encoding);
    if (!string || !entry || !entry->icuName)
        return 0;
    std::u16string_view text = string->characters().substr(range.location, range.length);
    size_t convertible = lossByte ? text.size() : representablePrefixLength(*entry, text);
    std::vector<uint8_t> bytes;
    Converter converter = openConverter(*entry, lossByte);
    if (!converter || !convert(converter.get(), text.substr(0, convertible), bytes))
        return 0;
    if (buffer) {
        size_t copied = std::min<size_t>(bytes.size(), maxBufferLength);
        std::memcpy(buffer, bytes.data(), copied);
        bytes.resize(copied);
    }
    if (usedBufferLength)
        *usedBufferLength = NSUIntegerFromSize(bytes.size());
    return NSUIntegerFromSize(convertible);
}

Ref<NSData> CFStringCreateExternalRepresentation(NSString* string, CFStringEncoding encoding, uint8_t lossByte) {
    const EncodingEntry* entry = entryForCoreEncoding(encoding);
    if (!string || !entry || !entry->icuName)
        return nullptr;
    std::vector<uint8_t> bytes;
    if (entry->byteOrderMarkWidth) {
        // Little-endian content, announced by its mark.
        bytes = {0xff, 0xfe};
        bytes.resize(entry->byteOrderMarkWidth, 0);
    }
    Converter converter = openConverter(*entry, lossByte);
    if (!converter || !convert(converter.get(), string->characters(), bytes))
        return nullptr;
    return make<NSData>(std::move(bytes));
}
