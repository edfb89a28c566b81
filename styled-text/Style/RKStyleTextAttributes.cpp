// A style's fonts and paragraphs as the text system wants them: whole font descriptors and
// paragraph styles made of the style's separate values, and back; the flattened style; and the
// style whose cached text attributes another one shares.
#include "platform/Foundation/NSNumber.h"
#include "styled-text/Style/RKFlattenedStyle.h"
#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Style/RKStyleAttributeRegistry.h"
#include "styled-text/Style/RKStyleValueReading.h"
#include "styled-text/Style/RKTabStopsText.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJMutableParagraphStyle.h"

VORN_DEFINE_CLASS(RKFlattenedStyle, RKStyle)

namespace {

// Built on the first call and kept for the life of the program. It includes font-size, which
// hasLocallyDefinedFontDescriptorAttributeKeys leaves out.
NSSet* fontAttributeKeys() {
    static NSSet* const keys = immortal(NSSet::setWithObjects({NS("font-family"), NS("font-size"), NS("font-weight"),
                                                               NS("font-italic"), NS("font-condensed"),
                                                               NS("font-fixed-pitch")}));
    return keys;
}

// Clamps on reading, because a value from an archive is stored unchecked: a font size of -5 reads
// as 1 and 1e30 as 65536, while the stored value stays as it was.
float clampedValue(RKStyle* style, RKNumberStyleAttribute* attribute) {
    return RKClampToExtent(RKFloatOfValue(style->valueForAttribute(attribute)), attribute);
}

// The style holds the name and the text system wants the number: "center" as alignment gives 2.
int32_t enumValue(RKStyle* style, RKEnumStyleAttribute* attribute) {
    return attribute->enumTable()->enumForName(cast<NSString>(style->valueForAttribute(attribute)));
}

// The paragraph lengths that a style holds as they are, in the order the conversion takes them.
struct ParagraphLength {
    // The address of the global pointer, followed at each use, so that the tables can be constexpr
    // without knowing the attribute object itself.
    RKNumberStyleAttribute* const* attribute;
    float (WJParagraphStyle::*get)() const;
    void (WJMutableParagraphStyle::*set)(float);
};

// One entry serves both directions, newParagraphStyle and setParagraphStyle. The lengths are split
// into four tables because alignment, tail indent and tab stops are converted between them.
constexpr ParagraphLength leadingLengths[] = {
    {&RKParagraphLineSpacingStyleAttribute, &WJParagraphStyle::lineSpacing, &WJMutableParagraphStyle::setLineSpacing},
    {&RKParagraphSpacingStyleAttribute, &WJParagraphStyle::paragraphSpacing,
     &WJMutableParagraphStyle::setParagraphSpacing},
};
// The tail indent is not in this table because its sign changes on the way, which the plain getter
// and setter cannot express.
constexpr ParagraphLength indentLengths[] = {
    {&RKParagraphFirstLineHeadIndentStyleAttribute, &WJParagraphStyle::firstLineHeadIndent,
     &WJMutableParagraphStyle::setFirstLineHeadIndent},
    {&RKParagraphHeadIndentStyleAttribute, &WJParagraphStyle::headIndent, &WJMutableParagraphStyle::setHeadIndent},
};
constexpr ParagraphLength lineHeightLengths[] = {
    {&RKParagraphMinimumLineHeightStyleAttribute, &WJParagraphStyle::minimumLineHeight,
     &WJMutableParagraphStyle::setMinimumLineHeight},
    {&RKParagraphMaximumLineHeightStyleAttribute, &WJParagraphStyle::maximumLineHeight,
     &WJMutableParagraphStyle::setMaximumLineHeight},
};
constexpr ParagraphLength trailingLengths[] = {
    {&RKParagraphLineHeightMultipleStyleAttribute, &WJParagraphStyle::lineHeightMultiple,
     &WJMutableParagraphStyle::setLineHeightMultiple},
    {&RKParagraphSpacingBeforeStyleAttribute, &WJParagraphStyle::paragraphSpacingBefore,
     &WJMutableParagraphStyle::setParagraphSpacingBefore},
    {&RKParagraphTabStopIntervalStyleAttribute, &WJParagraphStyle::defaultTabInterval,
     &WJMutableParagraphStyle::setDefaultTabInterval},
};

void readLengths(RKStyle* style, WJMutableParagraphStyle* paragraph, std::span<const ParagraphLength> lengths) {
    for (const ParagraphLength& length : lengths)
        (paragraph->*length.set)(clampedValue(style, *length.attribute));
}

// Clamps before storing, so a head indent of 5000 is kept as 1000.
void writeLengths(RKStyle* style, WJParagraphStyle* paragraph, std::span<const ParagraphLength> lengths) {
    for (const ParagraphLength& length : lengths) {
        float value = RKClampToExtent((paragraph->*length.get)(), *length.attribute);
        style->setValue_forAttribute(NSNumber::numberWithFloat(value), *length.attribute);
    }
}

// Stores the name and not the number: alignment 3 becomes "justified".
void writeEnum(RKStyle* style, RKEnumStyleAttribute* attribute, int32_t value) {
    style->setValue_forAttribute(attribute->enumTable()->nameForEnum(value), attribute);
}

}  // namespace

// A null key is answered with false before the set is asked.
bool RKIsFontAttributeKey(NSObject* key) { return key && fontAttributeKeys()->containsObject(key); }

// Looks at the style's own values only. Size does not count: a style that sets nothing but
// font-size answers false.
bool RKStyle::hasLocallyDefinedFontDescriptorAttributeKeys() const {
    for (NSString* key : {NS("font-family"), NS("font-weight"), NS("font-italic"), NS("font-condensed"),
                          NS("font-fixed-pitch")}) {
        if (localValueForAttributeKey(key))
            return true;
    }
    return false;
}

Ref<WJFontDescriptor> RKStyle::newFontDescriptor() {
    // Clamped first and then cut to a whole number, so the cast works on a value already inside
    // the attribute's extent.
    auto weight = static_cast<NSInteger>(clampedValue(this, RKFontWeightStyleAttribute));
    return WJFontDescriptor::initWithFamily_size_weight_italic_condensed_fixedPitch(
        cast<NSString>(valueForAttribute(RKFontFamilyStyleAttribute)), fontSize(), weight,
        RKBoolOfValue(valueForAttribute(RKFontItalicStyleAttribute)),
        RKBoolOfValue(valueForAttribute(RKFontCondensedStyleAttribute)),
        RKBoolOfValue(valueForAttribute(RKFontFixedPitchStyleAttribute)));
}

// Sets the six values one after another, and the size goes through setFontSize to be clamped. The
// descriptor must not be null. A value equal to what the style inherits does not stay as a local
// one.
void RKStyle::setFontDescriptor(WJFontDescriptor* descriptor) {
    setValue_forAttribute(descriptor->family(), RKFontFamilyStyleAttribute);
    setFontSize(descriptor->size());
    setValue_forAttribute(NSNumber::numberWithInteger(descriptor->weight()), RKFontWeightStyleAttribute);
    setValue_forAttribute(NSNumber::numberWithBool(descriptor->italic()), RKFontItalicStyleAttribute);
    setValue_forAttribute(NSNumber::numberWithBool(descriptor->condensed()), RKFontCondensedStyleAttribute);
    setValue_forAttribute(NSNumber::numberWithBool(descriptor->fixedPitch()), RKFontFixedPitchStyleAttribute);
}

float RKStyle::fontSize() { return clampedValue(this, RKFontSizeStyleAttribute); }

// Clamps before storing: 0 becomes 1 and 100000 becomes 65536.
void RKStyle::setFontSize(float size) {
    setValue_forAttribute(NSNumber::numberWithFloat(RKClampToExtent(size, RKFontSizeStyleAttribute)),
                          RKFontSizeStyleAttribute);
}

Ref<WJMutableParagraphStyle> RKStyle::newParagraphStyle() {
    // Starts from the default paragraph style, so whatever is not set below keeps its default.
    Ref<WJMutableParagraphStyle> paragraph = WJMutableParagraphStyle::defaultParagraphStyle();
    readLengths(this, paragraph, leadingLengths);
    paragraph->setAlignment(static_cast<uint32_t>(enumValue(this, RKParagraphAlignmentStyleAttribute)));
    readLengths(this, paragraph, indentLengths);
    // The style counts the tail indent with the opposite sign: 36 here is -36 in the paragraph
    // style.
    paragraph->setTailIndent(-clampedValue(this, RKParagraphTailIndentStyleAttribute));
    readLengths(this, paragraph, lineHeightLengths);
    paragraph->setTabStops(tabStopsForString(cast<NSString>(valueForAttribute(RKParagraphTabStopsStyleAttribute))));
    readLengths(this, paragraph, trailingLengths);
    int32_t direction = enumValue(this, RKParagraphBaseWritingDirectionStyleAttribute);
    // The table's default direction is not written, which leaves the default paragraph style's own
    // direction in place.
    if (direction != RKParagraphWritingDirectionEnumTable->defaultEnumValue())
        paragraph->setBaseWritingDirection(direction);
    return paragraph;
}

// The reverse of newParagraphStyle, in the same order. It writes a value for each attribute, even
// those at their default, and relies on the last step to clear the surplus.
void RKStyle::setParagraphStyle(WJParagraphStyle* paragraph) {
    writeLengths(this, paragraph, leadingLengths);
    writeEnum(this, RKParagraphAlignmentStyleAttribute, static_cast<int32_t>(paragraph->alignment()));
    writeLengths(this, paragraph, indentLengths);
    // Negated before clamping, because the extent is meant for the style's sign: -36 is clamped
    // and stored as 36.
    setValue_forAttribute(NSNumber::numberWithFloat(RKClampToExtent(-paragraph->tailIndent(),
                                                                    RKParagraphTailIndentStyleAttribute)),
                          RKParagraphTailIndentStyleAttribute);
    writeLengths(this, paragraph, lineHeightLengths);
    setValue_forAttribute(stringForTabStops(paragraph->tabStops()), RKParagraphTabStopsStyleAttribute);
    writeLengths(this, paragraph, trailingLengths);
    writeEnum(this, RKParagraphBaseWritingDirectionStyleAttribute, paragraph->baseWritingDirection());
    // Has to come last, when the values are in place: it drops those that the style would have
    // without holding them, such as an untouched writing direction.
    removeRedundantValues();
}

// No list at all gives the empty text, the same as an empty list.
Ref<NSString> RKStyle::stringForTabStops(NSArray* tabStops) {
    return tabStops ? RKStringForTabStops(tabStops) : Ref<NSString>(NS(""));
}

Ref<NSArray> RKStyle::tabStopsForString(NSString* string) { return RKTabStopsForString(string); }

// The copy has neither cascade nor inherited styles, so later changes in the styles behind this
// one do not reach it.
Ref<RKStyle> RKStyle::newFlattenedStyle() {
    Ref<RKStyle> flattened = make<RKFlattenedStyle>();
    flattened->initWithContext_cascadeStyles(_context, nullptr);
    // Default values are left out, so the flattened style still takes them from the registry. The
    // values are put in place directly, without going through setValue.
    flattened->_values = copyEffectiveAttributeValuesIncludingDefaultValues(false);
    return flattened;
}

void RKStyle::setCachedTextAttributes(NSDictionary* attributes) {
    // Keeps a copy, so a caller that goes on changing a mutable dictionary does not change the
    // cache. Null clears it.
    _cachedTextAttributes = attributes ? cast<NSDictionary>(attributes->copy()) : nullptr;
}

// An empty style adds nothing to its cascade, so it can use the cache of the style behind it. The
// call goes down recursively until it meets a style that is not empty or has no cascade styles.
RKStyle* RKStyle::styleForTextAttributeCaching() {
    if (!isEmpty() || _cascadeStyles.empty())
        return this;
    RKStyle* shared = nullptr;
    for (const Ref<RKStyle>& cascade : _cascadeStyles) {
        RKStyle* caching = cascade->styleForTextAttributeCaching();
        // Two cascade styles that lead to different caching styles make a mixture that neither
        // cache describes, so this style keeps its own.
        if (shared && caching != shared)
            return this;
        shared = caching;
    }
    // Not null here, since the cascade list had at least one entry.
    return shared;
}
