// NSString(TQExtensions): words for mail headers, as RFC 822 words and RFC 2047 encoded words.
#include <optional>
#include <string>

#include "foundation/DataStructures/TQCharacterSet.h"
#include "foundation/OpenStepExtensions/NSData+TQEncoding.h"
#include "foundation/OpenStepExtensions/NSString+TQExtensions.h"
#include "platform/Foundation/IANACharSetNames.h"

namespace {

// The three sets build on one another: quoting starts from unprintable and adds the mail specials
// and the blank, and phrase starts from quoting and gives blank and tab back. A change to
// unprintable therefore reaches the other two.
struct HeaderCharacterSets {
    Ref<TQCharacterSet> unprintable;
    Ref<TQCharacterSet> quoting;
    Ref<TQCharacterSet> phrase;
};

const HeaderCharacterSets& headerCharacterSets() {
    // Built on the first call and not destroyed at exit, so the returned reference stays valid for
    // the life of the process.
    static const HeaderCharacterSets* const sets = [] {
        auto* made = new HeaderCharacterSets;
        made->unprintable = make<TQCharacterSet>();
        made->unprintable->addAllCharacters();
        // The range covers 0x20 to 0x7E, so 0x7F stays in the set along with the control
        // characters and everything beyond ASCII.
        made->unprintable->removeCharactersInRange(NSMakeRange(0x20, 0x7F - 0x20));
        made->quoting = make<TQCharacterSet>(made->unprintable.get());
        made->quoting->addCharactersInString(NS("()<>@,;:\\\".[] "));
        made->phrase = make<TQCharacterSet>(made->quoting.get());
        made->phrase->removeCharactersInString(NS(" \t"));
        return made;
    }();
    return *sets;
}

bool containsAny(std::u16string_view text, TQCharacterSet* set) {
    for (unichar unit : text)
        if (set->characterIsMember(unit))
            return true;
    return false;
}

// The two markers may overlap: "=?=" counts too, because its first two and its last two characters
// both match.
bool looksLikeEncodedWord(std::u16string_view text) {
    return text.size() >= 2 && text.substr(0, 2) == u"=?" && text.substr(text.size() - 2) == u"?=";
}

// ISO 8859-1 to -11, -13, -14 and -15: the charsets tried first, in this order.
constexpr CFStringEncoding kCandidateEncodings[] = {0x0201, 0x0202, 0x0203, 0x0204, 0x0205, 0x0206, 0x0207,
                                                    0x0208, 0x0209, 0x020A, 0x020B, 0x020D, 0x020E, 0x020F};

// Tried after the first choice; the shortest wins when it is strictly shorter.
constexpr CFStringEncoding kOtherEncodings[] = {kCFStringEncodingUTF8, kCFStringEncodingUTF16,
                                                kCFStringEncodingHZ_GB_2312, kCFStringEncodingISO_2022_JP_1};

struct EncodedBytes {
    CFStringEncoding encoding;
    std::string bytes;
};

// Sizes are compared before base64 or Q is applied, and a byte-order mark counts if the encoder
// wrote one. For U+1F600, UTF-16 takes 4 bytes plus a 2-byte mark and UTF-8 takes 4, so UTF-8
// wins.
EncodedBytes shortestEncoding(std::u16string_view text) {
    std::optional<EncodedBytes> chosen;
    for (CFStringEncoding candidate : kCandidateEncodings) {
        if (std::optional<std::string> bytes = encodeTextBytes(text, candidate)) {
            // Order decides here: a euro sign takes ISO 8859-7 although ISO 8859-15, later in the
            // list, holds it too.
            chosen = EncodedBytes{candidate, std::move(*bytes)};
            break;
        }
    }
    // Text that no single-byte charset holds takes UTF-16, whose units hold any text.
    if (!chosen)
        chosen = EncodedBytes{kCFStringEncodingUTF16, encodeTextBytes(text, kCFStringEncodingUTF16).value_or("")};
    std::optional<EncodedBytes> shortest;
    for (CFStringEncoding other : kOtherEncodings) {
        if (other == chosen->encoding)
            continue;
        std::optional<std::string> bytes = encodeTextBytes(text, other);
        if (bytes && (!shortest || bytes->size() < shortest->bytes.size()))
            shortest = EncodedBytes{other, std::move(*bytes)};
    }
    // A tie keeps the first choice, so "abc" stays iso-8859-1 although UTF-8 needs the same 3
    // bytes.
    if (shortest && shortest->bytes.size() < chosen->bytes.size())
        return *shortest;
    return *chosen;
}

// The blank counts as safe because qEncoded writes it as a single "_". The characters "=", "?" and
// "_" have a meaning of their own in Q text, so they are left out and get escaped. The length
// count in asRFC2047EncodedWord depends on this same test.
bool isQSafe(unsigned char byte) {
    return byte == ' ' || byte == '!' || byte == '*' || byte == '+' || byte == '-' || byte == '/' ||
           (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

std::u16string qEncoded(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::u16string text;
    for (unsigned char byte : bytes) {
        // Must come before the isQSafe test, which would let the blank through unchanged.
        if (byte == ' ') {
            text += u'_';
        } else if (isQSafe(byte)) {
            text += char16_t(byte);
        } else {
            text += u'=';
            text += char16_t(digits[byte >> 4]);
            text += char16_t(digits[byte & 0xF]);
        }
    }
    return text;
}

}  // namespace

Ref<NSString> asRFC822Word(NSString* self) {
    if (!self)
        return nullptr;
    const HeaderCharacterSets& sets = headerCharacterSets();
    std::u16string_view text = self->characters();
    if (!text.empty() && !containsAny(text, sets.quoting.get()) && !looksLikeEncodedWord(text))
        return NSString::stringWithString(self);
    // Unprintable characters are in the quoting set as well, so such text gets past the return
    // above. Null tells asRFC2047Phrase to fall back to an encoded word.
    if (containsAny(text, sets.unprintable.get()))
        return nullptr;
    std::u16string quoted = u"\"";
    for (unichar unit : text) {
        if (unit == u'"' || unit == u'\\')
            quoted += u'\\';
        quoted += unit;
    }
    quoted += u'"';
    return make<NSString>(std::move(quoted));
}

Ref<NSString> asRFC2047Phrase(NSString* self) {
    if (!self)
        return nullptr;
    std::u16string_view text = self->characters();
    // The markers are sought anywhere in the text, since a phrase may hold an encoded word in its
    // middle: "x =?a?= y" goes on to be quoted.
    bool opensWord = text.find(u"=?") != std::u16string_view::npos;
    bool closesWord = text.find(u"?=") != std::u16string_view::npos;
    if (!containsAny(text, headerCharacterSets().phrase.get()) && (!opensWord || !closesWord))
        return self;
    if (Ref<NSString> word = asRFC822Word(self))
        return word;
    return asRFC2047EncodedWord(self);
}

Ref<NSString> asRFC2047EncodedWord(NSString* self) {
    if (!self)
        return nullptr;
    EncodedBytes encoded = shortestEncoding(self->characters());
    Ref<NSString> charset = CFStringConvertEncodingToIANACharSetName(encoded.encoding)->lowercaseString();
    std::string& bytes = encoded.bytes;
    // The byte-order mark moves into the charset name: FF FE becomes utf-16le and FE FF utf-16be,
    // and the two bytes are then dropped. Without a mark the name stays utf-16 and the bytes stay
    // whole.
    if (charset->isEqualToString(NS("utf-16")) && bytes.size() >= 2) {
        if (bytes.starts_with("\xFF\xFE"))
            charset = NS("utf-16le");
        else if (bytes.starts_with("\xFE\xFF"))
            charset = NS("utf-16be");
        if (!charset->isEqualToString(NS("utf-16")))
            bytes.erase(0, 2);
    }
    size_t qLength = 0;
    for (unsigned char byte : bytes)
        qLength += isQSafe(byte) ? 1 : 3;
    // Base64 turns each started group of 3 bytes into 4 characters, and a tie goes to Q. The bytes
    // 60 4F 7D 59 cost 3+1+3+1 = 8 in Q and 4 * (6 / 3) = 8 in base64, so Q is used.
    size_t base64Length = 4 * ((bytes.size() + 2) / 3);
    if (base64Length < qLength) {
        auto data = NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size()));
        return NSString::stringWithFormat(NS("=?%@?B?%@?="), charset, base64String(data));
    }
    return NSString::stringWithFormat(NS("=?%@?Q?%@?="), charset, make<NSString>(qEncoded(bytes)));
}
