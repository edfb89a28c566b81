#pragma once
// Attributed text for the text layout's tests, built from pieces.
#include <string>

#include "platform/CoreText/CoreText.h"

namespace yji_test {

inline Ref<CTFont> helvetica(CGFloat size = 12) { return CTFontCreateWithName(NS("Helvetica"), size, nullptr); }

inline Ref<NSMutableDictionary> attributes(std::initializer_list<NSDictionary::Pair> pairs) {
    return NSMutableDictionary::dictionaryWithDictionary(NSDictionary::dictionaryWithPairs(pairs).get());
}

// The pieces' texts joined, each with its attributes.
inline Ref<NSMutableAttributedString> text(
    std::initializer_list<std::pair<std::u16string, Ref<NSMutableDictionary>>> pieces) {
    auto string = make<NSMutableAttributedString>();
    for (const auto& [characters, pieceAttributes] : pieces)
        string->appendAttributedString(
            make<NSAttributedString>(NSString::stringWithUTF16(characters).get(), pieceAttributes.get()).get());
    return string;
}

// The text in Helvetica of the size, with the paragraph's alignment.
inline Ref<NSMutableAttributedString> plain(const std::u16string& characters, CGFloat size = 12,
                                            CTTextAlignment alignment = kCTTextAlignmentNatural) {
    CTParagraphStyleSetting setting{kCTParagraphStyleSpecifierAlignment, sizeof alignment, &alignment};
    return text({{characters, attributes({{kCTFontAttributeName, helvetica(size).get()},
                                          {kCTParagraphStyleAttributeName, CTParagraphStyleCreate(&setting, 1).get()}})}});
}

inline NSObject* attributeAt(NSAttributedString* string, NSUInteger index, NSString* key) {
    return string->attributesAtIndex_effectiveRange(index, nullptr)->objectForKey(key);
}

}  // namespace yji_test
