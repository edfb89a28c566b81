/*
 * Builds the enum tables and style attributes for fonts, text lines, shadows, paragraphs,
 * attachments and links, and publishes them through global pointers. A load-time initialiser
 * queues the registration function, which first fills the tables, then registers the text
 * attributes and last the paragraph ones. That order matters because enum attributes take their
 * table pointer when they are constructed. Paragraph defaults are read from the default paragraph
 * style, while the text attributes have theirs written out here. The globals are null until
 * registration has run, so code that uses them has to come after it.
 */
#include "styled-text/Style/RKStandardTextStyleAttributes.h"

#include "foundation/DataStructures/TQPoint.h"
#include "foundation/OpenStepExtensions/TQNaN.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSNumber.h"
#include "styled-text/Color/HVColor.h"
#include "styled-text/Style/RKStyleAttributeRegistry.h"
#include "styled-text/Style/RKStyleStrings.h"
#include "styled-text/Style/RKTabStopsText.h"
#include "styled-text/Text/WJParagraphStyle.h"

// These start from a constant null, which C++ sets before any dynamic initialiser runs, so
// load-time registration cannot be overwritten by them. makeStandardEnumTables fills them, and the
// enum attributes registered later are built on the same table objects.
TQEnumNameTable* RKLigatureEnumTable = nullptr;
TQEnumNameTable* RKUnderlineStyleEnumTable = nullptr;
TQEnumNameTable* RKUnderlinePatternEnumTable = nullptr;
TQEnumNameTable* RKUnderlineAffinityEnumTable = nullptr;
TQEnumNameTable* RKStrikethroughStyleEnumTable = nullptr;
TQEnumNameTable* RKStrikethroughPatternEnumTable = nullptr;
TQEnumNameTable* RKStrikethroughAffinityEnumTable = nullptr;
TQEnumNameTable* RKParagraphAlignmentEnumTable = nullptr;
TQEnumNameTable* RKParagraphWritingDirectionEnumTable = nullptr;

// Filled by registerStandard as each attribute is registered. They are plain pointers that own
// nothing; the objects stay alive because registerStandard passes them through immortal.
RKStringStyleAttribute* RKFontFamilyStyleAttribute = nullptr;
RKNumberStyleAttribute* RKFontSizeStyleAttribute = nullptr;
RKColorStyleAttribute* RKFontFillStyleAttribute = nullptr;
RKNumberStyleAttribute* RKFontStrokeWidthStyleAttribute = nullptr;
RKColorStyleAttribute* RKFontStrokeStyleAttribute = nullptr;
RKNumberStyleAttribute* RKFontWeightStyleAttribute = nullptr;
RKBoolStyleAttribute* RKFontItalicStyleAttribute = nullptr;
RKBoolStyleAttribute* RKFontCondensedStyleAttribute = nullptr;
RKBoolStyleAttribute* RKFontNarrowStyleAttribute = nullptr;
RKBoolStyleAttribute* RKFontFixedPitchStyleAttribute = nullptr;
RKNumberStyleAttribute* RKBaselineSuperscriptStyleAttribute = nullptr;
RKNumberStyleAttribute* RKBaselineOffsetStyleAttribute = nullptr;
RKNumberStyleAttribute* RKKerningAdjustStyleAttribute = nullptr;
RKEnumStyleAttribute* RKLigatureSelectionStyleAttribute = nullptr;
RKColorStyleAttribute* RKTextBackgroundColorStyleAttribute = nullptr;
RKEnumStyleAttribute* RKUnderlineStyleStyleAttribute = nullptr;
RKEnumStyleAttribute* RKUnderlinePatternStyleAttribute = nullptr;
RKEnumStyleAttribute* RKUnderlineAffinityStyleAttribute = nullptr;
RKEnumStyleAttribute* RKStrikethroughStyleStyleAttribute = nullptr;
RKEnumStyleAttribute* RKStrikethroughPatternStyleAttribute = nullptr;
RKEnumStyleAttribute* RKStrikethroughAffinityStyleAttribute = nullptr;
RKColorStyleAttribute* RKUnderlineColorStyleAttribute = nullptr;
RKColorStyleAttribute* RKStrikethroughColorStyleAttribute = nullptr;
RKNumberStyleAttribute* RKFontObliquenessStyleAttribute = nullptr;
RKNumberStyleAttribute* RKFontExpansionStyleAttribute = nullptr;
RKVectorStyleAttribute* RKShadowOffsetStyleAttribute = nullptr;
RKNumberStyleAttribute* RKShadowRadiusStyleAttribute = nullptr;
RKColorStyleAttribute* RKShadowColorStyleAttribute = nullptr;
RKEnumStyleAttribute* RKParagraphAlignmentStyleAttribute = nullptr;
RKNumberStyleAttribute* RKParagraphLineSpacingStyleAttribute = nullptr;
RKNumberStyleAttribute* RKParagraphSpacingStyleAttribute = nullptr;
RKNumberStyleAttribute* RKParagraphHeadIndentStyleAttribute = nullptr;
RKNumberStyleAttribute* RKParagraphTailIndentStyleAttribute = nullptr;
RKNumberStyleAttribute* RKParagraphFirstLineHeadIndentStyleAttribute = nullptr;
RKNumberStyleAttribute* RKParagraphMinimumLineHeightStyleAttribute = nullptr;
RKNumberStyleAttribute* RKParagraphMaximumLineHeightStyleAttribute = nullptr;
RKStringStyleAttribute* RKParagraphTabStopsStyleAttribute = nullptr;
RKNumberStyleAttribute* RKParagraphLineHeightMultipleStyleAttribute = nullptr;
RKNumberStyleAttribute* RKParagraphSpacingBeforeStyleAttribute = nullptr;
RKNumberStyleAttribute* RKParagraphTabStopIntervalStyleAttribute = nullptr;
RKEnumStyleAttribute* RKParagraphBaseWritingDirectionStyleAttribute = nullptr;
RKObjectStyleAttribute* RKTextAttachmentStyleAttribute = nullptr;
RKURLStyleAttribute* RKLinkStyleAttribute = nullptr;

namespace {

// One row of an enum table. The name is the text a style holds as its value, so changing it
// changes what lookups by name must match, whereas a changed display key affects only the text
// shown.
struct StandardEnumEntry {
    NSString* name;
    int32_t value;
    // The key of the display name in the strings table, whose fallback is the name; null when
    // the name itself is the key.
    Ref<NSString> displayKey;
};

// Builds a table from rows and hands back a plain pointer for a global. The default is given as a
// number, so it should match the value of one of the rows: the ligature table passes 1, which is
// its "default" row.
TQEnumNameTable* standardEnumTable(int32_t defaultValue, std::initializer_list<StandardEnumEntry> entries) {
    auto table = make<TQEnumNameTable>(defaultValue);
    for (const StandardEnumEntry& entry : entries) {
        // A separate key is needed where one word appears in several tables. "none" is a ligature,
        // a line style and an affinity, and a language may need a different word for each; with
        // the key absent from the strings table, the plain name is shown.
        Ref<NSString> displayName = entry.displayKey ? RKStyleLocalizedStringWithFallback(entry.displayKey, entry.name)
                                                     : RKStyleLocalizedString(entry.name);
        // The unlocalised name goes in beside the localised one, so lookups by name do not depend
        // on the user's language.
        table->setName_displayName_forEnumValue(entry.name, displayName, entry.value);
    }
    // The local reference ends with this function, so the table must be made permanent before its
    // bare pointer is returned.
    return immortal(table);
}

// Registers the attribute with its localised names and keeps it in its variable for good.
template <class Kind>
void registerStandard(Kind*& variable, Ref<Kind> attribute, NSString* group, NSString* name, uint32_t version = 0) {
    // Group and name are strings-table keys, not finished text. Null leaves that label unset,
    // which the text attachment uses because it has neither.
    if (group)
        attribute->setGroupName(RKStyleLocalizedString(group));
    if (name)
        attribute->setDisplayName(RKStyleLocalizedString(name));
    // Version stays 0 unless the caller passes another. The font fill and stroke colours and the
    // style, pattern and color attributes of both line kinds pass 1.
    attribute->setVersion(version);
    // Names and version are set before this call, so the registry receives a fully described
    // attribute.
    RKStyleAttributeRegistry::registerStyleAttribute(attribute);
    // Kind is deduced from both the variable and the attribute, so pairing a variable with an
    // attribute of another kind does not compile.
    variable = immortal(attribute);
}

// The display key of a value of an underline or strikethrough table: "single <underline style
// value>", "by word <strikethrough affinity style value>".
Ref<NSString> lineDisplayKey(NSString* name, NSString* line, NSString* table) {
    // The table part carries its own trailing space: "affinity " gives "affinity style value", and
    // without that space the words would run together and the key would no longer match its entry.
    return NSString::stringWithFormat(NS("%@ <%@ %@style value>"), name, line, table);
}

// Shared by underline and strikethrough, which have the same names and values and differ only in
// the display keys built from the line word.
TQEnumNameTable* lineStyleTable(NSString* line) {
    return standardEnumTable(0, {{NS("none"), 0, lineDisplayKey(NS("none"), line, NS(""))},
                                 {NS("single"), 1, lineDisplayKey(NS("single"), line, NS(""))},
                                 {NS("thick"), 2, lineDisplayKey(NS("thick"), line, NS(""))},
                                 {NS("double"), 9, lineDisplayKey(NS("double"), line, NS(""))}});
}

// Pattern values are multiples of 256 and the style values above stay below 256, so one of each
// can be combined without overlap: double with dash is 9 + 512 = 521, and both parts can be read
// back from it.
TQEnumNameTable* linePatternTable(NSString* line) {
    return standardEnumTable(0, {{NS("solid"), 0, lineDisplayKey(NS("solid"), line, NS(""))},
                                 {NS("dot"), 256, lineDisplayKey(NS("dot"), line, NS(""))},
                                 {NS("dash"), 512, lineDisplayKey(NS("dash"), line, NS(""))},
                                 {NS("dash dot"), 768, lineDisplayKey(NS("dash dot"), line, NS(""))},
                                 {NS("dash dot dot"), 1024, lineDisplayKey(NS("dash dot dot"), line, NS(""))}});
}

// Affinity counts from 0 on its own. "by word" is 1, the same number as the "single" style, so an
// affinity value cannot simply be added to a style and pattern sum.
TQEnumNameTable* lineAffinityTable(NSString* line) {
    return standardEnumTable(0, {{NS("none"), 0, lineDisplayKey(NS("none"), line, NS("affinity "))},
                                 {NS("by word"), 1, lineDisplayKey(NS("by word"), line, NS("affinity "))}});
}

// Takes both bounds as the caller thinks of them. The default is passed on without being checked
// against the bounds, which lets kerning use a NaN object as its default.
Ref<RKNumberStyleAttribute> standardNumber(NSString* key, Ref<NSObject> defaultValue, float lower, float upper,
                                           bool integral) {
    // The extent is a start and a length, not two ends, hence the subtraction. Font size 1 to
    // 65536 becomes start 1, length 65535, and -1000 to 1000 becomes start -1000, length 2000.
    return make<RKNumberStyleAttribute>(key, defaultValue, TQExtentMake(lower, upper - lower), integral);
}

// Boxes a measurement as a double after passing it through CGFloat, so the paragraph defaults
// share one number type whatever their source.
Ref<NSNumber> graphicsFloat(float value) { return NSNumber::numberWithDouble(static_cast<CGFloat>(value)); }

// Has to finish before any enum attribute is constructed, since those are given the pointers
// assigned here and would otherwise be given null.
void makeStandardEnumTables() {
    // Only "none" needs its own display key here; "default" and "all" serve as their own keys.
    RKLigatureEnumTable = standardEnumTable(
        1, {{NS("none"), 0, NS("none <ligature style value>")}, {NS("default"), 1, nullptr}, {NS("all"), 2, nullptr}});
    RKUnderlineStyleEnumTable = lineStyleTable(NS("underline"));
    RKUnderlinePatternEnumTable = linePatternTable(NS("underline"));
    RKUnderlineAffinityEnumTable = lineAffinityTable(NS("underline"));
    RKStrikethroughStyleEnumTable = lineStyleTable(NS("strikethrough"));
    RKStrikethroughPatternEnumTable = linePatternTable(NS("strikethrough"));
    RKStrikethroughAffinityEnumTable = lineAffinityTable(NS("strikethrough"));
    // Alignment and writing direction take their defaults from the default paragraph style rather
    // than a constant, so unstyled text agrees with what that style reports. If it reports
    // alignment 4, for example, the default is the "natural" row.
    WJParagraphStyle* paragraph = WJParagraphStyle::defaultParagraphStyle();
    RKParagraphAlignmentEnumTable = standardEnumTable(static_cast<int32_t>(paragraph->alignment()),
                                                      {{NS("left"), 0, nullptr},
                                                       {NS("right"), 1, nullptr},
                                                       {NS("center"), 2, nullptr},
                                                       {NS("justified"), 3, nullptr},
                                                       {NS("natural"), 4, nullptr}});
    // Natural is -1 here, not 0, so a zero means left-to-right and must not be read as "unset".
    RKParagraphWritingDirectionEnumTable =
        standardEnumTable(paragraph->baseWritingDirection(),
                          {{NS("natural"), -1, nullptr}, {NS("left-to-right"), 0, nullptr}, {NS("right-to-left"), 1, nullptr}});
}

// Registers the character-level attributes. Keys such as "font-size" identify the attributes in
// lookups, while the group and name arguments only supply labels, so the two can be changed
// independently.
void registerStandardTextAttributes() {
    registerStandard(RKFontFamilyStyleAttribute, make<RKStringStyleAttribute>(NS("font-family"), NS("Helvetica")),
                     NS("font"), NS("family"));
    // The default is 12 and the lower bound is 1, so zero lies outside the range; fractions such
    // as 12.5 are allowed because the integral flag is false.
    registerStandard(RKFontSizeStyleAttribute, standardNumber(NS("font-size"), NSNumber::numberWithFloat(12), 1, 65536, false),
                     NS("font"), NS("size"));
    registerStandard(RKFontFillStyleAttribute, make<RKColorStyleAttribute>(NS("font-fill"), HVColor::blackColor()),
                     NS("font"), NS("fill color"), 1);
    // The border width defaults to 0 while the border color defaults to black, so the color alone
    // does not give unstyled text a border width.
    registerStandard(RKFontStrokeWidthStyleAttribute,
                     standardNumber(NS("font-stroke-width"), NSNumber::numberWithFloat(0), 0, 100, false), NS("font"),
                     NS("border width"));
    registerStandard(RKFontStrokeStyleAttribute, make<RKColorStyleAttribute>(NS("font-stroke"), HVColor::blackColor()),
                     NS("font"), NS("border color"), 1);
    // Whole numbers only: the range 1 to 14 is stored as start 1, length 13, with 5 as the
    // default.
    registerStandard(RKFontWeightStyleAttribute, standardNumber(NS("font-weight"), NSNumber::numberWithInt(5), 1, 14, true),
                     NS("font"), NS("weight"));
    registerStandard(RKFontItalicStyleAttribute,
                     make<RKBoolStyleAttribute>(NS("font-italic"), NSNumber::numberWithBool(false)), NS("font"),
                     NS("italic"));
    registerStandard(RKFontCondensedStyleAttribute,
                     make<RKBoolStyleAttribute>(NS("font-condensed"), NSNumber::numberWithBool(false)), NS("font"),
                     NS("condensed"));
    registerStandard(RKFontNarrowStyleAttribute,
                     make<RKBoolStyleAttribute>(NS("font-narrow"), NSNumber::numberWithBool(false)), NS("font"),
                     NS("narrow"));
    registerStandard(RKFontFixedPitchStyleAttribute,
                     make<RKBoolStyleAttribute>(NS("font-fixed-pitch"), NSNumber::numberWithBool(false)), NS("font"),
                     NS("fixed pitch"));
    // Superscript and offset are signed whole numbers, so text can move either way from the
    // baseline, and 0 means no shift.
    registerStandard(RKBaselineSuperscriptStyleAttribute,
                     standardNumber(NS("baseline-superscript"), NSNumber::numberWithInt(0), -1000, 1000, true),
                     NS("baseline"), NS("superscript"));
    registerStandard(RKBaselineOffsetStyleAttribute,
                     standardNumber(NS("baseline-offset"), NSNumber::numberWithInt(0), -1000, 1000, true), NS("baseline"),
                     NS("offset"));
    // The default is the shared NaN object and not 0, so an explicit kerning of 0 remains
    // different from having none set. Code that calculates with this value must test for NaN
    // first, since NaN spreads through arithmetic.
    registerStandard(RKKerningAdjustStyleAttribute,
                     standardNumber(NS("kerning-adjust"), TQNaN::sharedNaN(), -1000, 1000, false), NS("kerning"),
                     NS("adjust"));
    // No default is passed for the enum attributes; they get only a key and a table, and the table
    // was built with its default value.
    registerStandard(RKLigatureSelectionStyleAttribute,
                     make<RKEnumStyleAttribute>(NS("ligature-selection"), RKLigatureEnumTable), NS("ligature"),
                     NS("selection"));
    registerStandard(RKTextBackgroundColorStyleAttribute,
                     make<RKColorStyleAttribute>(NS("text-background-color"), HVColor::clearColor()), NS("text"),
                     NS("background color"));
    registerStandard(RKUnderlineStyleStyleAttribute,
                     make<RKEnumStyleAttribute>(NS("underline-style"), RKUnderlineStyleEnumTable), NS("underline"),
                     NS("style"), 1);
    registerStandard(RKUnderlinePatternStyleAttribute,
                     make<RKEnumStyleAttribute>(NS("underline-pattern"), RKUnderlinePatternEnumTable), NS("underline"),
                     NS("pattern"), 1);
    registerStandard(RKUnderlineAffinityStyleAttribute,
                     make<RKEnumStyleAttribute>(NS("underline-affinity"), RKUnderlineAffinityEnumTable), NS("underline"),
                     NS("affinity"));
    registerStandard(RKStrikethroughStyleStyleAttribute,
                     make<RKEnumStyleAttribute>(NS("strikethrough-style"), RKStrikethroughStyleEnumTable),
                     NS("strikethrough"), NS("style"), 1);
    registerStandard(RKStrikethroughPatternStyleAttribute,
                     make<RKEnumStyleAttribute>(NS("strikethrough-pattern"), RKStrikethroughPatternEnumTable),
                     NS("strikethrough"), NS("pattern"), 1);
    registerStandard(RKStrikethroughAffinityStyleAttribute,
                     make<RKEnumStyleAttribute>(NS("strikethrough-affinity"), RKStrikethroughAffinityEnumTable),
                     NS("strikethrough"), NS("affinity"));
    registerStandard(RKUnderlineColorStyleAttribute,
                     make<RKColorStyleAttribute>(NS("underline-color"), HVColor::blackColor()), NS("underline"),
                     NS("color"), 1);
    registerStandard(RKStrikethroughColorStyleAttribute,
                     make<RKColorStyleAttribute>(NS("strikethrough-color"), HVColor::blackColor()), NS("strikethrough"),
                     NS("color"), 1);
    registerStandard(RKFontObliquenessStyleAttribute,
                     standardNumber(NS("font-obliqueness"), NSNumber::numberWithFloat(0), -10, 10, false), NS("font"),
                     NS("obliqueness"));
    registerStandard(RKFontExpansionStyleAttribute,
                     standardNumber(NS("font-expansion"), NSNumber::numberWithFloat(0), 0, 200, false), NS("font"),
                     NS("expansion"));
    // The offset is boxed as a point object because attribute values are objects. Its default of
    // (0, -1) is not zero, and neither is the default radius of 1.5 below.
    registerStandard(RKShadowOffsetStyleAttribute,
                     make<RKVectorStyleAttribute>(NS("shadow-offset"), TQPoint::pointWithPoint(CGPointMake(0, -1))),
                     NS("shadow"), NS("offset"));
    registerStandard(RKShadowRadiusStyleAttribute,
                     standardNumber(NS("shadow-radius"), NSNumber::numberWithFloat(1.5), 0, 100, false), NS("shadow"),
                     NS("blur radius"));
    // Clear by default, so a shadow drawn with the default offset and radius is invisible until a
    // color is set.
    registerStandard(RKShadowColorStyleAttribute,
                     make<RKColorStyleAttribute>(NS("shadow-color"), HVColor::clearColor()), NS("shadow"), NS("color"));
}

// Registers the paragraph attributes, then the attachment and the link. It reads the default
// paragraph style again for the lengths and tab stops, the same source the alignment and direction
// tables used for their defaults.
void registerStandardParagraphAttributes() {
    WJParagraphStyle* paragraph = WJParagraphStyle::defaultParagraphStyle();
    registerStandard(RKParagraphAlignmentStyleAttribute,
                     make<RKEnumStyleAttribute>(NS("paragraph-alignment"), RKParagraphAlignmentEnumTable),
                     NS("paragraph"), NS("alignment"));
    // A row for one numeric paragraph attribute, so that the loops below can share one
    // registration call. There is no upper bound in it because both loops use 1000.
    struct Length {
        // A reference to the global pointer, so registering through a row assigns the global
        // itself. The rows being const does not prevent this, as const does not reach through a
        // reference member.
        RKNumberStyleAttribute*& variable;
        NSString* key;
        float value;
        float lower;
        bool integral;
        NSString* name;
    };
    // These accept negative whole numbers: lower bound -1000 with the fixed upper 1000 gives an
    // extent of start -1000, length 2000.
    const Length lengths[] = {
        {RKParagraphLineSpacingStyleAttribute, NS("paragraph-line-spacing"), paragraph->lineSpacing(), -1000, true,
         NS("line spacing")},
        {RKParagraphSpacingStyleAttribute, NS("paragraph-spacing"), paragraph->paragraphSpacing(), -1000, true,
         NS("spacing")},
        {RKParagraphHeadIndentStyleAttribute, NS("paragraph-head-indent"), paragraph->headIndent(), -1000, true,
         NS("head indent")},
        {RKParagraphTailIndentStyleAttribute, NS("paragraph-tail-indent"), paragraph->tailIndent(), -1000, true,
         NS("tail indent")},
        {RKParagraphFirstLineHeadIndentStyleAttribute, NS("paragraph-first-line-head-indent"),
         paragraph->firstLineHeadIndent(), -1000, true, NS("first line head indent")},
        {RKParagraphMinimumLineHeightStyleAttribute, NS("paragraph-minimum-line-height"), paragraph->minimumLineHeight(),
         -1000, true, NS("minimum line height")},
        {RKParagraphMaximumLineHeightStyleAttribute, NS("paragraph-maximum-line-height"), paragraph->maximumLineHeight(),
         -1000, true, NS("maximum line height")},
    };
    for (const Length& length : lengths) {
        registerStandard(length.variable,
                         standardNumber(length.key, graphicsFloat(length.value), length.lower, 1000, length.integral),
                         NS("paragraph"), length.name);
    }
    // Tab stops are held as one string, so the default list is converted to its text form first.
    // Being a string attribute it has no bounds and cannot join the tables of lengths.
    registerStandard(RKParagraphTabStopsStyleAttribute,
                     make<RKStringStyleAttribute>(NS("paragraph-tab-stops"), RKStringForTabStops(paragraph->tabStops())),
                     NS("paragraph"), NS("tab stops"));
    // These start at 0 and allow fractions, giving an extent of start 0, length 1000. A line
    // height multiple of 1.5 therefore fits here, which the whole-number rows above would not
    // allow.
    const Length positives[] = {
        {RKParagraphLineHeightMultipleStyleAttribute, NS("paragraph-line-height-multiple"), paragraph->lineHeightMultiple(),
         0, false, NS("line height multiple")},
        {RKParagraphSpacingBeforeStyleAttribute, NS("paragraph-spacing-before"), paragraph->paragraphSpacingBefore(), 0,
         false, NS("space before")},
        {RKParagraphTabStopIntervalStyleAttribute, NS("paragraph-tab-stop-interval"), paragraph->defaultTabInterval(), 0,
         false, NS("tab stop interval")},
    };
    for (const Length& length : positives) {
        registerStandard(length.variable,
                         standardNumber(length.key, graphicsFloat(length.value), length.lower, 1000, length.integral),
                         NS("paragraph"), length.name);
    }
    registerStandard(RKParagraphBaseWritingDirectionStyleAttribute,
                     make<RKEnumStyleAttribute>(NS("paragraph-base-writing-direction"), RKParagraphWritingDirectionEnumTable),
                     NS("paragraph"), NS("writing direction"));
    auto attachment = make<RKObjectStyleAttribute>(NS("text-attachment"));
    // Marked internal before registration, so the registry never holds it without the mark. It
    // also gets no group or display name.
    attachment->setInternal(true);
    registerStandard(RKTextAttachmentStyleAttribute, attachment, nullptr, nullptr);
    // The group uses the key "link <group>" and the attribute uses "link", so the two labels can
    // be translated differently.
    registerStandard(RKLinkStyleAttribute, make<RKURLStyleAttribute>(NS("link")), NS("link <group>"), NS("link"));
}

}  // namespace

// Passes on only the address of the registration function and builds no table or attribute itself,
// which keeps the work done at load time small.
void RKQueueStandardTextStyleAttributes() {
    RKStyleAttributeAddRegistrationFunction(&RKRegisterStandardTextStyleAttributes);
}

// Meant to run once. Another run would build new tables and attributes and repoint the globals,
// while anything that had kept an earlier pointer would go on using the old objects.
void RKRegisterStandardTextStyleAttributes() {
    makeStandardEnumTables();
    registerStandardTextAttributes();
    registerStandardParagraphAttributes();
}

// The constant exists for the side effect of its initialiser: the comma expression calls the queue
// function and then yields true. Nothing reads the value, hence maybe_unused.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool RKStandardTextStyleAttributesQueued = (RKQueueStandardTextStyleAttributes(), true);
VORN_LOAD_TIME_REGISTRATION_END
