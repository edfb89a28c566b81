#include "ui-library/iPad/Inspectors/YJIFontNames.h"

#include <string>
#include <unordered_map>

#include "platform/CoreText/CTFont.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSLog.h"
#include "platform/TextEngine/FontFace.h"
#include "ui-library/iPad/Inspectors/YJIInspectorsLocalizedString.h"

namespace {

// The size fonts are made at to read their names; names do not depend on it.
constexpr CGFloat NameLookupFontSize = 12;

struct FontNameCaches {
    std::unordered_map<std::string, Ref<NSString>> displayNamesByFontName;
    // Null for a family without a usable face.
    std::unordered_map<std::string, Ref<NSString>> baseFontNamesByFamily;
};

FontNameCaches& caches() {
    static auto* const made = new FontNameCaches;
    return *made;
}

Ref<NSString> unknownName() { return NS("???"); }

}  // namespace

Ref<NSString> YJICachedFontDisplayName(UIFont* font, bool familyName) {
    if (!font)
        return unknownName();
    // A font made of its own name belongs to the family the font already names.
    if (familyName)
        return font->familyName();
    auto& cache = caches().displayNamesByFontName;
    const std::string key = font->fontName()->UTF8String();
    if (auto found = cache.find(key); found != cache.end())
        return found->second;
    Ref<CTFont> ctFont = CTFontCreateWithName(font->fontName(), NameLookupFontSize, nullptr);
    if (!ctFont) {
        NSLog(NS("No base font ref for %@"), font);
        return unknownName();
    }
    Ref<NSString> name = CTFontCopyDisplayName(ctFont);
    if (!name)
        name = font->familyName();
    cache.emplace(key, name);
    return name;
}

Ref<NSString> YJIFaceNameByRemovingFamily(NSString* faceName, NSString* familyName) {
    if (!faceName)
        return nullptr;
    if (familyName && faceName->isEqualToString(familyName))
        return YJIInspectorsLocalizedString(NS("Regular"));
    Ref<NSString> name = faceName;
    if (familyName && familyName->length() > 0)
        name = name->stringByReplacingOccurrencesOfString_withString(familyName, NS(""));
    name = name->stringByReplacingOccurrencesOfString_withString(NS("  "), NS(" "));
    if (name->hasPrefix(NS(" ")))
        name = name->substringFromIndex(1);
    if (name->hasSuffix(NS(" ")))
        name = name->substringToIndex(name->length() - 1);
    return name;
}

Ref<NSString> YJIBaseFontNameForFamily(NSString* familyName) {
    if (!familyName)
        return nullptr;
    auto& cache = caches().baseFontNamesByFamily;
    const std::string key = familyName->UTF8String();
    if (auto found = cache.find(key); found != cache.end())
        return found->second;
    // The listing tells each face's style, which is all the choice needs: making a font of every
    // face of every family only to read its traits would cost the family list most of its time.
    Ref<NSString> base;
    int fewestBits = 0;
    for (const vorn_text::FamilyFace& face : vorn_text::facesOfFamily(key)) {
        const int bits = int(face.bold) + int(face.italic);
        if (!base || bits < fewestBits) {
            base = NSString::stringWithUTF8String(face.fontName);
            fewestBits = bits;
        }
    }
    cache.emplace(key, base);
    return base;
}

bool YJIIsBaseFontNameOfFamily(NSString* postScriptName, NSString* familyName) {
    Ref<NSString> base = YJIBaseFontNameForFamily(familyName);
    return base && postScriptName && base->isEqualToString(postScriptName);
}

namespace vorn_inspectors {

void forgetCachedFontNames() {
    caches() = FontNameCaches();
}

}  // namespace vorn_inspectors
