#include "platform/Foundation/JohabDecoding.h"

#include "platform/Foundation/NSStringEncoding.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr int kNone = -1;

// The five-bit index of each jamo kind to its place in the Unicode syllable formula; kNone for
// codes that stand for nothing, and fill codes (the jamo left out) mapped to kFill.
constexpr int kFill = -2;

int initialIndex(unsigned code) {
    if (code == 1)
        return kFill;
    return code >= 2 && code <= 20 ? int(code) - 2 : kNone;
}

int medialIndex(unsigned code) {
    constexpr int table[32] = {kNone, kNone, kFill, 0,  1,  2,  3,     4,     kNone, kNone, 5,
                               6,     7,     8,     9,  10, kNone, kNone, 11,    12,    13,    14,
                               15,    16,    kNone, kNone, 17, 18, 19, 20, kNone, kNone};
    return table[code];
}

int finalIndex(unsigned code) {
    if (code == 1)
        return 0;
    if (code >= 2 && code <= 17)
        return int(code) - 1;
    if (code >= 19 && code <= 29)
        return int(code) - 2;
    return kNone;
}

// The compatibility jamo of an initial consonant standing alone.
constexpr char16_t initialCompatibilityJamo[19] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141,
                                                   0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149,
                                                   0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

char16_t hangul(unsigned code) {
    int initial = initialIndex((code >> 10) & 0x1F);
    int medial = medialIndex((code >> 5) & 0x1F);
    int final = finalIndex(code & 0x1F);
    if (initial == kNone || medial == kNone || final == kNone)
        return kReplacement;
    if (initial >= 0 && medial >= 0)
        return char16_t(0xAC00 + (initial * 21 + medial) * 28 + final);
    if (final != 0)
        return kReplacement;
    if (initial >= 0)
        return initialCompatibilityJamo[initial];
    if (medial >= 0)
        return char16_t(0x314F + medial);
    return 0x3164;  // the fill of all three: the Hangul filler
}

// A symbol or Hanja code: its KS X 1001 row and cell, spelled as the Korean DOS code page's bytes.
std::u16string symbol(unsigned char lead, unsigned char trail) {
    bool trailValid = (trail >= 0x31 && trail <= 0x7E) || (trail >= 0x91 && trail <= 0xFE);
    bool leadValid = (lead >= 0xD9 && lead <= 0xDE) || (lead >= 0xE0 && lead <= 0xF9);
    // Those cells of the symbol rows hold the jamo, which Johab codes as Hangul instead.
    if (!trailValid || !leadValid || (lead == 0xDA && trail >= 0xA1 && trail <= 0xD3))
        return std::u16string(1, kReplacement);
    unsigned rowPair = lead < 0xE0 ? 2 * (lead - 0xD9) : 2 * lead - 0x197;
    unsigned cell = trail < 0x91 ? trail - 0x31 : trail - 0x43;
    char bytes[2] = {char(0xA1 + rowPair + (cell < 0x5E ? 0 : 1)), char(0xA1 + (cell < 0x5E ? cell : cell - 0x5E))};
    auto text = decodeTextBytesReplacingInvalid(std::string_view(bytes, 2), kCFStringEncodingDOSKorean);
    return text && !text->empty() ? *text : std::u16string(1, kReplacement);
}

}  // namespace

std::u16string decodeJohabReplacingInvalid(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            text.push_back(lead);
            ++i;
            continue;
        }
        if (i + 1 >= bytes.size()) {
            text.push_back(kReplacement);
            break;
        }
        auto trail = static_cast<unsigned char>(bytes[i + 1]);
        if (lead >= 0x84 && lead <= 0xD3)
            text.push_back(hangul(unsigned(lead) << 8 | trail));
        else
            text += symbol(lead, trail);
        i += 2;
    }
    return text;
}
