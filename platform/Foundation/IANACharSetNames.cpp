/*
 * Converts between encoding numbers and character set names through one table, searched from the
 * top in both directions. A number is looked up directly; a name is first compared with the
 * table's names and then, as a possible alias, by the ICU converter it stands for.
 */
#include "platform/Foundation/IANACharSetNames.h"

#include <strings.h>
#include <unicode/ucnv.h>

#include <cstring>
#include <string>

namespace {

struct CharSetName {
    CFStringEncoding encoding;
    const char* name;
};

// Where entries share an ICU converter, the earlier one answers for its aliases, so the order
// matters.
constexpr CharSetName charSetNames[] = {
    {kCFStringEncodingMacRoman, "macintosh"},
    {kCFStringEncodingASCII, "us-ascii"},
    {0x0920, "euc-jp"},
    {kCFStringEncodingUTF8, "utf-8"},
    {kCFStringEncodingISOLatin1, "iso-8859-1"},
    {kCFStringEncodingShiftJIS, "shift_jis"},
    {0x0202, "iso-8859-2"},
    {kCFStringEncodingUTF16, "utf-16"},
    {0x0502, "windows-1251"},
    {kCFStringEncodingWindowsLatin1, "windows-1252"},
    {0x0503, "windows-1253"},
    {0x0504, "windows-1254"},
    {0x0501, "windows-1250"},
    {0x0820, "iso-2022-jp"},
    {kCFStringEncodingUTF16BE, "utf-16be"},
    {kCFStringEncodingUTF16LE, "utf-16le"},
    {kCFStringEncodingUTF32, "utf-32"},
    {kCFStringEncodingUTF32BE, "utf-32be"},
    {kCFStringEncodingUTF32LE, "utf-32le"},
    {0x0203, "iso-8859-3"},
    {0x0204, "iso-8859-4"},
    {0x0205, "iso-8859-5"},
    {0x0206, "iso-8859-6"},
    {0x0207, "iso-8859-7"},
    {0x0208, "iso-8859-8"},
    {0x0209, "iso-8859-9"},
    {0x020A, "iso-8859-10"},
    {0x020B, "iso-8859-11"},
    {0x020D, "iso-8859-13"},
    {0x020E, "iso-8859-14"},
    {0x020F, "iso-8859-15"},
    {kCFStringEncodingKOI8_R, "koi8-r"},
    {kCFStringEncodingHZ_GB_2312, "hz-gb-2312"},
    {kCFStringEncodingISO_2022_JP_1, "iso-2022-jp-1"},
    {kCFStringEncodingNextStepLatin, "x-nextstep"},
};

// Alias 0 is the converter's own name in ICU, so two aliases of one converter give the same text.
// A name ICU does not know gives null.
const char* canonicalConverterName(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    const char* canonical = ucnv_getAlias(name, 0, &status);
    return U_SUCCESS(status) ? canonical : nullptr;
}

}  // namespace

NSString* CFStringConvertEncodingToIANACharSetName(CFStringEncoding encoding) {
    // Made once and kept for the life of the process, as string literals are.
    static NSString* const* const names = [] {
        // Entry i here belongs to entry i of charSetNames. Each string's reference is given up on
        // purpose, so it is never released, and a caller gets the same pointer for an encoding
        // each time.
        auto** made = new NSString*[std::size(charSetNames)];
        for (size_t i = 0; i < std::size(charSetNames); ++i)
            made[i] = NSString::stringWithUTF8String(charSetNames[i].name).leakRef();
        return made;
    }();
    for (size_t i = 0; i < std::size(charSetNames); ++i) {
        if (charSetNames[i].encoding == encoding)
            return names[i];
    }
    return nullptr;
}

CFStringEncoding CFStringConvertIANACharSetNameToEncoding(NSString* name) {
    if (!name)
        return kCFStringEncodingInvalidId;
    std::string text = name->UTF8String();
    // This pass ignores case and finds the table's own names even where ICU has no converter for
    // them.
    for (const CharSetName& entry : charSetNames) {
        if (strcasecmp(entry.name, text.c_str()) == 0)
            return entry.encoding;
    }
    // "latin1" is not in the table, but ICU gives it the same converter as "iso-8859-1", so the
    // loop below answers that entry's encoding.
    const char* canonical = canonicalConverterName(text.c_str());
    if (!canonical)
        return kCFStringEncodingInvalidId;
    for (const CharSetName& entry : charSetNames) {
        const char* entryCanonical = canonicalConverterName(entry.name);
        // A table name unknown to ICU yields null and must be passed over before strcmp.
        if (entryCanonical && std::strcmp(entryCanonical, canonical) == 0)
            return entry.encoding;
    }
    return kCFStringEncodingInvalidId;
}
