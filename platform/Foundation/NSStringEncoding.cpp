/*
 * Converts text between bytes and UTF-16 for a given encoding, and translates between platform and
 * Core Foundation encoding numbers. The table encodingNames links both numbers to an ICU converter
 * name, and the translations and openConverter all search it. Conversions first ask for a
 * SingleByteEncodingTable and turn to ICU when there is none. A converter is opened for each call
 * and closed when it goes out of scope, so calls share nothing but constant tables. Strict
 * decoding and encoding measure the result in one pass and write it in a second; failure is an
 * empty optional.
 */
#include "platform/Foundation/NSStringEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf16.h>

#include <memory>

#include "platform/Foundation/JohabDecoding.h"
#include "platform/Foundation/SingleByteEncodingTables.h"

namespace {

// One encoding under its two numbers. The converter name is null where ICU cannot do the work, and
// openConverter then gives none.
struct EncodingName {
    NSStringEncoding platform;
    CFStringEncoding coreFoundation;
    const char* converter;
};

// Searches go from the top and stop at the first match, so a number that appeared twice in a
// column would always resolve to the earlier row.
constexpr EncodingName encodingNames[] = {
    {NSASCIIStringEncoding, kCFStringEncodingASCII, "US-ASCII"},
    {NSJapaneseEUCStringEncoding, 0x0920, "EUC-JP"},
    {NSUTF8StringEncoding, kCFStringEncodingUTF8, "UTF-8"},
    {NSISOLatin1StringEncoding, kCFStringEncodingISOLatin1, "ISO-8859-1"},
    // The platform's Shift JIS is the DOS (Windows) code page 932.
    {NSShiftJISStringEncoding, 0x0420, "windows-31j"},
    {NSISOLatin2StringEncoding, 0x0202, "ISO-8859-2"},
    {NSUnicodeStringEncoding, kCFStringEncodingUnicode, "UTF-16"},
    {NSWindowsCP1251StringEncoding, 0x0502, "windows-1251"},
    {NSWindowsCP1252StringEncoding, kCFStringEncodingWindowsLatin1, "windows-1252"},
    {NSWindowsCP1253StringEncoding, 0x0503, "windows-1253"},
    {NSWindowsCP1254StringEncoding, 0x0504, "windows-1254"},
    {NSWindowsCP1250StringEncoding, 0x0501, "windows-1250"},
    {NSISO2022JPStringEncoding, 0x0820, "ISO-2022-JP"},
    {NSMacOSRomanStringEncoding, kCFStringEncodingMacRoman, "macintosh"},
    {NSUTF16BigEndianStringEncoding, kCFStringEncodingUTF16BE, "UTF-16BE"},
    {NSUTF16LittleEndianStringEncoding, kCFStringEncodingUTF16LE, "UTF-16LE"},
    {NSUTF32StringEncoding, kCFStringEncodingUTF32, "UTF-32"},
    {NSUTF32BigEndianStringEncoding, kCFStringEncodingUTF32BE, "UTF-32BE"},
    {NSUTF32LittleEndianStringEncoding, kCFStringEncodingUTF32LE, "UTF-32LE"},
    // Encodings without a platform constant have the platform number 0x80000000 plus theirs.
    {0x80000203, 0x0203, "ISO-8859-3"},
    {0x80000204, 0x0204, "ISO-8859-4"},
    {0x80000205, 0x0205, "ISO-8859-5"},
    {0x80000206, 0x0206, "ISO-8859-6"},
    {0x80000207, 0x0207, "ISO-8859-7"},
    {0x80000208, 0x0208, "ISO-8859-8"},
    {0x80000209, 0x0209, "ISO-8859-9"},
    {0x8000020A, 0x020A, "ISO-8859-10"},
    {0x8000020B, 0x020B, "ISO-8859-11"},
    {0x8000020D, 0x020D, "ISO-8859-13"},
    {0x8000020E, 0x020E, "ISO-8859-14"},
    {0x8000020F, 0x020F, "ISO-8859-15"},
    {0x80000400, kCFStringEncodingDOSLatinUS, "IBM437"},
    {0x80000A02, kCFStringEncodingKOI8_R, "KOI8-R"},
    {0x80000A05, kCFStringEncodingHZ_GB_2312, "HZ-GB-2312"},
    {0x80000822, kCFStringEncodingISO_2022_JP_1, "ISO-2022-JP-1"},
    {0x80000A01, kCFStringEncodingShiftJIS, "Shift_JIS"},
    {0x8000041D, kCFStringEncodingDOSThai, "windows-874"},
    {0x80000421, kCFStringEncodingDOSChineseSimplif, "windows-936"},
    {0x80000422, kCFStringEncodingDOSKorean, "windows-949"},
    {0x80000423, kCFStringEncodingDOSChineseTrad, "windows-950"},
    {0x80000505, kCFStringEncodingWindowsHebrew, "windows-1255"},
    {0x80000506, kCFStringEncodingWindowsArabic, "windows-1256"},
    {0x80000507, kCFStringEncodingWindowsBalticRim, "windows-1257"},
    {0x80000508, kCFStringEncodingWindowsVietnamese, "windows-1258"},
    // ICU has no converter for it: SingleByteEncodingTable holds it.
    {NSNEXTSTEPStringEncoding, kCFStringEncodingNextStepLatin, nullptr},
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

// Gives null for an encoding without a row, a row without a converter name, or a name that ICU
// cannot open. Callers must test for it before use.
Converter openConverter(CFStringEncoding encoding) {
    const EncodingName* name = findCoreFoundation(encoding);
    if (!name || !name->converter)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name->converter, &status));
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

// UTF-8 is left out on purpose: representable() accepts a lone surrogate for these forms but not
// for UTF-8.
bool isUnicodeForm(CFStringEncoding encoding) {
    return encoding == kCFStringEncodingUTF16 || encoding == kCFStringEncodingUTF16BE ||
           encoding == kCFStringEncodingUTF16LE || encoding == kCFStringEncodingUTF32 ||
           encoding == kCFStringEncodingUTF32BE || encoding == kCFStringEncodingUTF32LE;
}

// Whether the encoding can write the one character (a code point, or a lone surrogate).
bool representable(UConverter* converter, CFStringEncoding encoding, const char16_t* units, int32_t length) {
    // For a surrogate pair this is only the high half. It is at least 0xD800, so the ASCII and
    // Latin 1 limits below still turn the character down.
    UChar32 c = units[0];
    if (encoding == kCFStringEncodingASCII)
        return c < 0x80;
    if (encoding == kCFStringEncodingISOLatin1)
        return c < 0x100;
    // A single surrogate is no character, so only the UTF-16 and UTF-32 forms are taken to write
    // it. A proper pair has length 2 and goes on.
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

// ICU's HZ converter leaves a text that ends in GB mode without the "~}" that returns to
// ASCII; readers that expect every shift to close get it here.
void closeHZShift(std::string& bytes) {
    // Follows the shifts from the start, because a "~}" counts only at a pair boundary. For "~{VP"
    // the mode turns on at 0, the pair VP is stepped over, and the end is reached in GB mode, so
    // "~}" is added.
    bool gbMode = false;
    size_t i = 0;
    while (i < bytes.size()) {
        // A tilde as the very last byte has nothing after it and is no shift; the test also keeps
        // the look at the next byte within the text.
        bool shift = bytes[i] == '~' && i + 1 < bytes.size();
        if (!gbMode && shift && bytes[i + 1] == '{') {
            gbMode = true;
            i += 2;
        } else if (gbMode && shift && bytes[i + 1] == '}') {
            gbMode = false;
            i += 2;
        } else {
            // Outside GB mode "~~" and "~" with a line end are two-byte escapes; in it, characters
            // are byte pairs.
            i += gbMode || shift ? 2 : 1;
        }
    }
    // Text that already closed its last shift, or never opened one, is left as it is.
    if (gbMode)
        bytes += "~}";
}

}  // namespace

CFStringEncoding CFStringConvertNSStringEncodingToEncoding(NSStringEncoding encoding) {
    for (const EncodingName& name : encodingNames)
        if (name.platform == encoding)
            return name.coreFoundation;
    // An unknown number gives the invalid mark, whereas the opposite direction below answers 0.
    return kCFStringEncodingInvalidId;
}

NSStringEncoding CFStringConvertEncodingToNSStringEncoding(CFStringEncoding encoding) {
    const EncodingName* name = findCoreFoundation(encoding);
    return name ? name->platform : 0;
}

bool CFStringIsEncodingAvailable(CFStringEncoding encoding) {
    // ICU is asked by really opening a converter, which is closed again at once, so this is more
    // than a table look-up.
    return SingleByteEncodingTable::forEncoding(encoding) || openConverter(encoding) != nullptr;
}

std::optional<std::u16string> decodeTextBytes(std::string_view bytes, CFStringEncoding encoding) {
    // Encodings with a table of their own are settled here and never reach ICU.
    if (const SingleByteEncodingTable* table = SingleByteEncodingTable::forEncoding(encoding))
        return table->decode(bytes);
    Converter converter = openConverter(encoding);
    if (!converter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // With the stop callback an invalid byte ends the conversion with an error, so the caller gets
    // no text at all and not a partly replaced one.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    int32_t length = static_cast<int32_t>(bytes.size());
    // With no buffer and a capacity of 0, ICU only counts the units needed.
    int32_t needed = ucnv_toUChars(converter.get(), nullptr, 0, bytes.data(), length, &status);
    // An overflow is the normal outcome of the count, as there was no room to write. Any other
    // failure means that the bytes cannot be decoded.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    std::u16string text(static_cast<size_t>(needed), u'\0');
    // The overflow left over from counting must be cleared: ICU functions do nothing when handed a
    // status that already holds a failure.
    status = U_ZERO_ERROR;
    ucnv_reset(converter.get());
    // The extra place is for ICU's closing zero, which falls on the zero that std::u16string keeps
    // after its last unit.
    ucnv_toUChars(converter.get(), text.data(), needed + 1, bytes.data(), length, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return text;
}

namespace {

// ICU's own substitution gives U+001A for single-byte code pages; the replacement character says
// plainly that something was there.
void substituteReplacementCharacter(const void*, UConverterToUnicodeArgs* arguments, const char*, int32_t,
                                    UConverterCallbackReason reason, UErrorCode* status) {
    // The reasons up to UCNV_IRREGULAR report bytes that cannot be converted. The later ones
    // announce a reset, closing or cloning of the converter, where nothing may be written.
    if (reason > UCNV_IRREGULAR)
        return;
    *status = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    // Writes one U+FFFD in place of the bad sequence. This works only because the status was
    // cleared above; otherwise the error would end the conversion.
    ucnv_cbToUWriteUChars(arguments, &replacement, 1, 0, status);
}

}  // namespace

std::optional<std::u16string> decodeTextBytesReplacingInvalid(std::string_view bytes, CFStringEncoding encoding) {
    // Johab has no row in encodingNames, so openConverter would give null for it; its own decoder
    // has to be chosen first.
    if (encoding == kCFStringEncodingWindowsKoreanJohab)
        return decodeJohabReplacingInvalid(bytes);
    if (const SingleByteEncodingTable* table = SingleByteEncodingTable::forEncoding(encoding)) {
        std::u16string text;
        // Bytes are decoded one at a time so that an undefined one costs only its own place: it
        // becomes U+FFFD and its neighbours are kept.
        for (char byte : bytes)
            text += table->decode(std::string_view(&byte, 1)).value_or(u"\uFFFD");
        return text;
    }
    Converter converter = openConverter(encoding);
    if (!converter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), substituteReplacementCharacter, nullptr, nullptr, nullptr, &status);
    // No byte gives more than two units, replacements included.
    std::u16string text(2 * bytes.size() + 2, u'\0');
    // One pass is enough here because the buffer already has room for the longest result.
    int32_t length = ucnv_toUChars(converter.get(), text.data(), static_cast<int32_t>(text.size()), bytes.data(),
                                   static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return std::nullopt;
    // Cuts the generous buffer down to the units that were written.
    text.resize(static_cast<size_t>(length));
    return text;
}

// Without a loss byte, one character that cannot be encoded makes the whole call fail. With it,
// the byte is written in place of such a character.
std::optional<std::string> encodeTextBytes(std::u16string_view text, CFStringEncoding encoding,
                                           std::optional<char> lossByte) {
    if (const SingleByteEncodingTable* table = SingleByteEncodingTable::forEncoding(encoding))
        return table->encode(text, lossByte);
    Converter converter = openConverter(encoding);
    if (!converter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (lossByte) {
        // The substitute is set before the callback that writes it. A converter may refuse it, and
        // the check below then ends the call without bytes.
        ucnv_setSubstChars(converter.get(), &*lossByte, 1, &status);
        ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    } else {
        ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
    if (U_FAILURE(status))
        return std::nullopt;
    int32_t length = static_cast<int32_t>(text.size());
    // Counts the bytes first, as in decodeTextBytes: the overflow is expected, and the status is
    // cleared before the pass that writes.
    int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, text.data(), length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    std::string bytes(static_cast<size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    ucnv_reset(converter.get());
    ucnv_fromUChars(converter.get(), bytes.data(), needed + 1, text.data(), length, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Done last, on the finished bytes, since the closing shift is not part of the length that ICU
    // counted.
    if (encoding == kCFStringEncodingHZ_GB_2312)
        closeHZShift(bytes);
    return bytes;
}

// Counts units, not characters, from the start up to the first character that is turned down. For
// "ab", an emoji and "c" in ISO Latin 1 the answer is 2.
NSUInteger convertibleUnitCount(std::u16string_view text, CFStringEncoding encoding) {
    if (const SingleByteEncodingTable* table = SingleByteEncodingTable::forEncoding(encoding))
        return table->convertibleUnitCount(text);
    Converter converter = openConverter(encoding);
    // An encoding that cannot be opened converts nothing, so the count is 0 and not an error.
    if (!converter)
        return 0;
    int32_t length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t end = start;
        // Steps over a whole surrogate pair, so end - start is 1 or 2 and the count never ends in
        // the middle of a pair.
        U16_FWD_1(text.data(), end, length);
        if (!representable(converter.get(), encoding, text.data() + start, end - start))
            break;
        start = end;
    }
    return static_cast<NSUInteger>(start);
}
