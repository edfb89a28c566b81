/*
 * Converts between text and percent escapes, with a process-wide default encoding standing in for
 * kCFStringEncodingInvalidId. Decoding first turns each escape into a byte character, a UTF-16
 * unit that carries one raw byte, then decodes the result in one pass, so a character spread over
 * several escapes is put together correctly. URL encoding goes the other way, from text to bytes
 * and then through one of eight tables built at compile time. The IRI functions use UTF-8 and a
 * character set instead of those tables, and leave "%" alone.
 */
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"

#include <array>
#include <atomic>

#include "foundation/CoreFoundationExtensions/TQByteCharacters.h"
#include "foundation/DataStructures/TQCharacterSet.h"
#include "foundation/OpenStepExtensions/NSData+TQEncoding.h"
#include "foundation/OpenStepExtensions/NSString+TQConversion.h"
#include "platform/Foundation/HexDigit.h"
#include "platform/Foundation/NSArray.h"

namespace {

// Relaxed access is enough because no other data is published through this value; a reader sees
// either the old encoding or the new one.
std::atomic<CFStringEncoding> defaultURLEncoding{kCFStringEncodingUTF8};

CFStringEncoding resolvedEncoding(CFStringEncoding encoding) {
    return encoding == kCFStringEncodingInvalidId ? NSString_TQURLEncoding::urlEncoding() : encoding;
}

void appendPercentEscape(std::u16string& text, uint8_t byte) {
    constexpr char upperHexDigits[] = "0123456789ABCDEF";
    text.push_back(u'%');
    text.push_back(char16_t(upperHexDigits[byte >> 4]));
    text.push_back(char16_t(upperHexDigits[byte & 0xF]));
}

// Byte classes of the escaper: 0 the byte itself, 1 "%" and two digits, 2 "+".
constexpr TQQuotedPrintableMapping urlMapping(bool leaveSlashes, bool leaveColons, bool asQuery) {
    TQQuotedPrintableMapping mapping{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                     byte == '*' || byte == '-' || byte == '.' || byte == '@' || byte == '_' ||
                     (leaveSlashes && byte == '/') || (leaveColons && byte == ':');
        mapping.characterTypes[byte] = plain ? 0 : 1;
    }
    // Has to follow the loop, which has already given the space class 1; without the override a
    // query would get "%20".
    if (asQuery)
        mapping.characterTypes[uint8_t(' ')] = 2;
    // A class finds its character at index class - 1: class 1 takes "%", class 2 takes "+".
    mapping.translations[0] = '%';
    mapping.translations[1] = '+';
    return mapping;
}

// Indexed by (leaveSlashes ? 1 : 0) + (leaveColons ? 2 : 0) + (asQuery ? 4 : 0).
constexpr std::array<TQQuotedPrintableMapping, 8> urlMappings = {
    urlMapping(false, false, false), urlMapping(true, false, false), urlMapping(false, true, false),
    urlMapping(true, true, false),   urlMapping(false, false, true), urlMapping(true, false, true),
    urlMapping(false, true, true),   urlMapping(true, true, true),
};

// Holds "%" so that existing escapes pass through unchanged, but not "#", which
// fullyEncodeAsIURIReference has to handle by splitting. The set is built on first use and leaked,
// so it stays valid during static destruction.
TQCharacterSet* iriSafeSet() {
    static TQCharacterSet* const set =
        make<TQCharacterSet>(
            NS("!$%&'()*+,-./0123456789:;=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~\\^|"))
            .leakRef();
    return set;
}

// The bounds test comes first, so an index at or past the end answers false without reading.
bool hasHexDigitPair(std::u16string_view units, size_t index) {
    return index + 1 < units.size() && hexDigitValue(units[index]) >= 0 && hexDigitValue(units[index + 1]) >= 0;
}

// Call only after hasHexDigitPair has accepted the same index. "41" gives 4 * 16 + 1 = 0x41.
uint8_t hexDigitPairValue(std::u16string_view units, size_t index) {
    return uint8_t(hexDigitValue(units[index]) * 16 + hexDigitValue(units[index + 1]));
}

}  // namespace

// The invalid id is replaced before the store, so resolvedEncoding never gets it back from
// urlEncoding().
void NSString_TQURLEncoding::setURLEncoding(CFStringEncoding encoding) {
    defaultURLEncoding.store(encoding == kCFStringEncodingInvalidId ? kCFStringEncodingUTF8 : encoding,
                             std::memory_order_relaxed);
}

CFStringEncoding NSString_TQURLEncoding::urlEncoding() { return defaultURLEncoding.load(std::memory_order_relaxed); }

Ref<NSString> NSString_TQURLEncoding::decodeURLString_encoding(NSString* string, CFStringEncoding encoding) {
    if (!string || string->characters().find(u'%') == std::u16string_view::npos)
        return string;
    std::u16string_view units = string->characters();
    std::u16string withBytes;
    withBytes.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i] == u'%' && hasHexDigitPair(units, i + 1)) {
            withBytes.push_back(TQByteCharacterFromByte(hexDigitPairValue(units, i + 1)));
            // Skips the two digits; the loop's own increment steps past the "%". In "%%41" the
            // first "%" fails the digit test and is copied, and the second starts the escape.
            i += 2;
        } else {
            withBytes.push_back(units[i]);
        }
    }
    Ref<NSString> decoded =
        TQStringByFastDecodingByteCharacters(make<NSString>(std::move(withBytes)), resolvedEncoding(encoding));
    // Byte characters still present are bytes the decoder could not place. They are written as
    // escapes again, so 0xE9 comes back as "%E9", upper-case even if the input had "%e9".
    if (!TQStringHasByteCharacters(decoded))
        return decoded;
    std::u16string escaped;
    for (unichar unit : decoded->characters()) {
        if (!TQIsByteCharacter(unit))
            escaped.push_back(unit);
        else
            appendPercentEscape(escaped, TQByteFromByteCharacter(unit));
    }
    return make<NSString>(std::move(escaped));
}

Ref<NSString> NSString_TQURLEncoding::decodeURLString(NSString* string) {
    return decodeURLString_encoding(string, kCFStringEncodingInvalidId);
}

Ref<NSString> NSString_TQURLEncoding::encodeURLString_encoding_asQuery_leaveSlashes_leaveColons(
    NSString* string, CFStringEncoding encoding, bool asQuery, bool leaveSlashes, bool leaveColons) {
    if (!string)
        return NSString::string();
    // The conversion is lossy, so a character missing from the encoding arrives as "?", which the
    // tables then write as "%3F".
    Ref<NSData> bytes = dataUsingCFEncoding_allowLossyConversion(string, resolvedEncoding(encoding), true);
    // Must match the order of urlMappings: a query that leaves slashes gives 1 + 4 = 5, the entry
    // urlMapping(true, false, true).
    size_t table = (leaveSlashes ? 1 : 0) + (leaveColons ? 2 : 0) + (asQuery ? 4 : 0);
    return quotedPrintableStringWithMapping_lengthHint(bytes, &urlMappings[table], 0);
}

Ref<NSString> NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(NSString* string, bool asQuery,
                                                                                    bool leaveSlashes,
                                                                                    bool leaveColons) {
    return encodeURLString_encoding_asQuery_leaveSlashes_leaveColons(string, kCFStringEncodingInvalidId, asQuery,
                                                                    leaveSlashes, leaveColons);
}

Ref<NSData> dataUsingCFEncoding_allowLossyConversion_hexEscapes(NSString* self, CFStringEncoding encoding,
                                                                bool lossy, NSString* escape) {
    if (!self)
        return nullptr;
    // Zero means no substitute, so an unconvertible character makes the conversion fail.
    uint8_t lossByte = lossy ? '?' : 0;
    std::u16string_view units = self->characters();
    std::u16string_view escapeUnits = escape ? escape->characters() : std::u16string_view();
    auto data = make<NSMutableData>();
    // Converts one run of ordinary text. An empty run succeeds without a conversion, as happens
    // between adjacent escapes.
    auto appendText = [&](size_t start, size_t end) {
        if (start == end)
            return true;
        Ref<NSData> converted = TQCreateDataKeepingByteCharacters(
            self, NSMakeRange(NSUIntegerFromSize(start), NSUIntegerFromSize(end - start)), encoding, lossByte);
        if (converted)
            data->appendData(converted);
        return converted != nullptr;
    };
    size_t textStart = 0;
    size_t searchFrom = 0;
    // An empty escape text would match at every position, so it skips the search and the whole
    // text is converted as one run.
    while (!escapeUnits.empty()) {
        size_t found = units.find(escapeUnits, searchFrom);
        if (found == std::u16string_view::npos)
            break;
        size_t digits = found + escapeUnits.size();
        if (!hasHexDigitPair(units, digits)) {
            // Only the search moves on; textStart stays, so the rejected escape text is converted
            // with the run around it. For "%%41" the run is the first "%", followed by the byte
            // 0x41.
            searchFrom = found + 1;
            continue;
        }
        if (!appendText(textStart, found))
            return nullptr;
        uint8_t byte = hexDigitPairValue(units, digits);
        data->appendBytes_length(&byte, 1);
        textStart = searchFrom = digits + 2;
    }
    if (!appendText(textStart, units.size()))
        return nullptr;
    return data;
}

Ref<NSString> fullyEncodeAsIURI(NSString* self) {
    if (!self)
        return nullptr;
    TQCharacterSet* safe = iriSafeSet();
    std::u16string_view units = self->characters();
    bool allSafe = true;
    for (unichar unit : units)
        allSafe = allSafe && safe->characterIsMember(unit);
    if (allSafe)
        return NSString::stringWithString(self);
    Ref<NSData> bytes = dataUsingCFEncoding_allowLossyConversion(self, kCFStringEncodingUTF8, false);
    std::u16string escaped;
    if (!bytes)
        return NSString::string();
    // Short results get the worst case of three units per byte, longer ones a guess of one and a
    // half that the string can outgrow: 19 bytes reserve 57 units, 20 reserve 30.
    escaped.reserve(bytes->length() < 20 ? bytes->length() * 3 : bytes->length() * 3 / 2);
    for (uint8_t byte : bytes->byteVector()) {
        // The set holds ASCII characters only, so each byte of a multi-byte UTF-8 sequence is
        // escaped.
        if (safe->characterIsMember(byte))
            escaped.push_back(byte);
        else
            appendPercentEscape(escaped, byte);
    }
    return make<NSString>(std::move(escaped));
}

Ref<NSString> fullyEncodeAsIURIReference(NSString* self) {
    if (!self)
        return nullptr;
    // Splitting first keeps "#" as a delimiter, since fullyEncodeAsIURI would turn it into "%23".
    // Empty pieces count too: "#x y#" splits into "", "x y" and "".
    Ref<NSArray> pieces = self->componentsSeparatedByString(NS("#"));
    std::u16string joined;
    for (NSUInteger i = 0; i < pieces->count(); ++i) {
        if (i > 0)
            joined.push_back(u'#');
        joined.append(fullyEncodeAsIURI(cast<NSString>(pieces->objectAtIndex(i)))->characters());
    }
    return make<NSString>(std::move(joined));
}
