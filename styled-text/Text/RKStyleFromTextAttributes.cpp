// A style rebuilt from a run's text attributes: the bookkeeping keys first, the drawing keys when
// they are missing, and the default attributes for what the run does not say.
#include <cmath>

#include "foundation/Base/TQNull.h"
#include "platform/CoreGraphics/CGColor.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSURL.h"
#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Text/NSAttributedString+RKExtensions.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJParagraphStyle.h"
#include "styled-text/Text/WJTextAttributeNames.h"

namespace {

// Borrows the dictionary without retaining it, so it must not outlive the caller's attributes. A
// null dictionary is allowed: `own` then gives null and the subscript gives the defaults.
struct RunAttributes {
    NSDictionary* attributes;

    // The run's value, else the default attributes'.
    NSObject* operator[](NSString* key) const {
        NSObject* value = attributes ? attributes->objectForKey(key) : nullptr;
        return value ? value : RKDefaultTextAttributes()->objectForKey(key);
    }
    NSObject* own(NSString* key) const { return attributes ? attributes->objectForKey(key) : nullptr; }
};

// The name of a value of a line's table. Text from RTF or a paste may hold a number that the
// table has no name for; that part reads as the table's default rather than ending the program.
NSString* lineName(RKEnumStyleAttribute* attribute, uint32_t value) {
    // The table is asked before the name is looked up, so an unknown number is logged and replaced
    // first. The returned name is thus that of a value the table knows or of its default.
    TQEnumNameTable* table = attribute->enumTable();
    auto enumValue = static_cast<int32_t>(value);
    if (!table->isEnumValue(enumValue)) {
        NSLog(NS("No name for the value %u of the text attribute '%@'; reading it as the default"), value,
              attribute->key());
        enumValue = table->defaultEnumValue();
    }
    return table->nameForEnum(enumValue);
}

NSString* byWord() { return NS("by word"); }

void readFont(RKStyle* style, const RunAttributes& run) {
    // Asked through `own`, without the defaults: a descriptor from the default attributes would
    // otherwise win over a font that the run does carry. The font lookup below may fall back, so a
    // run with neither gets the default font, if there is one.
    Ref<WJFontDescriptor> descriptor = cast<WJFontDescriptor>(run.own(WJFontDescriptorAttributeName));
    if (!descriptor) {
        if (auto* font = cast<CTFont>(run[kCTFontAttributeName]))
            descriptor = WJFontDescriptor::initWithFont(font);
    }
    if (descriptor)
        style->setFontDescriptor(descriptor);
}

// Takes a URL as it is and tries to parse a string. A string that raises and one that gives no URL
// end the same way, logged and with no link set, so one bad link does not stop the rest of the run
// from being read.
void readLink(RKStyle* style, NSObject* value) {
    if (!value || isNull(value))
        return;
    Ref<NSURL> url = cast<NSURL>(value);
    if (!url) {
        if (auto* text = cast<NSString>(value)) {
            try {
                url = NSURL::URLWithString(text);
            } catch (const NSException&) {
                url = nullptr;
            }
        }
    }
    if (!url) {
        NSLog(NS("Unable to convert %@ to a URL; dropping it"), value);
        return;
    }
    style->setValue_forAttribute(url, RKLinkStyleAttribute);
}

// Splits one number into three style attributes: the by-word flag, the line style in the low byte
// and the pattern in the byte above. For example 0x0103 gives style 3, read as thick, and pattern
// 0x0100. A value that is not a number sets nothing, while 0 is looked up and set like other
// values.
void readUnderline(RKStyle* style, NSObject* value) {
    auto* number = cast<NSNumber>(value);
    if (!number)
        return;
    uint32_t bits = number->unsignedIntValue();
    if ((bits & kCTUnderlineByWord) == kCTUnderlineByWord)
        style->setValue_forAttribute(byWord(), RKUnderlineAffinityStyleAttribute);
    // The flag has its own attribute by now; left in, it could reach the table lookups below as
    // part of a style or pattern.
    bits &= ~uint32_t(kCTUnderlineByWord);
    uint32_t lineStyle = bits & 0xff;
    // 3 is what other writers call a thick line.
    if (lineStyle == 3)
        lineStyle = kCTUnderlineStyleThick;
    style->setValue_forAttribute(lineName(RKUnderlineStyleStyleAttribute, lineStyle), RKUnderlineStyleStyleAttribute);
    style->setValue_forAttribute(lineName(RKUnderlinePatternStyleAttribute, bits & 0xff00), RKUnderlinePatternStyleAttribute);
}

void readStrikethrough(RKStyle* style, NSObject* value) {
    auto* number = cast<NSNumber>(value);
    if (!number)
        return;
    uint32_t bits = number->unsignedIntValue();
    if ((bits & kCTUnderlineByWord) == kCTUnderlineByWord)
        style->setValue_forAttribute(byWord(), RKStrikethroughAffinityStyleAttribute);
    // Strikethrough keeps the low byte alone, so pattern bits are dropped here without a log line.
    style->setValue_forAttribute(lineName(RKStrikethroughStyleStyleAttribute, bits & 0xff),
                                 RKStrikethroughStyleStyleAttribute);
}

// Works on the raw dictionary rather than on RunAttributes, so the fallback to the defaults made
// there plays no part. When no color comes back the attribute stays unset.
void readColor(RKStyle* style, NSDictionary* attributes, NSString* drawingKey, NSString* colorKey,
               RKColorStyleAttribute* attribute) {
    if (Ref<HVColor> color = RKColorForTextAttributes(attributes, drawingKey, colorKey))
        style->setValue_forAttribute(color, attribute);
}

void readPaint(RKStyle* style, NSDictionary* attributes, const RunAttributes& run) {
    Ref<HVColor> fill = RKColorForTextAttributes(attributes, kCTForegroundColorAttributeName,
                                                 RKOriginalWJForegroundColorAttributeName);
    Ref<HVColor> stroke = RKColorForTextAttributes(attributes, kCTStrokeColorAttributeName,
                                                   RKOriginalWJStrokeColorAttributeName);
    // Stroke color and width count only together; with one of them missing neither is set and the
    // fill stands alone. With both, the sign picks the fill: -3 gives a stroke width of 3 and
    // keeps the fill color, 3 gives the same width with a clear fill. NaN is tested by name
    // because it compares false with 0, and it is treated like a positive width.
    auto* width = cast<NSNumber>(run[kCTStrokeWidthAttributeName]);
    if (stroke && width) {
        double signedWidth = width->doubleValue();
        style->setValue_forAttribute(NSNumber::numberWithDouble(std::fabs(signedWidth)), RKFontStrokeWidthStyleAttribute);
        style->setValue_forAttribute(stroke, RKFontStrokeStyleAttribute);
        // A positive width outlines the glyphs without filling them.
        if (!fill || signedWidth > 0 || std::isnan(signedWidth))
            fill = HVColor::clearColor();
    }
    if (fill)
        style->setValue_forAttribute(fill, RKFontFillStyleAttribute);
}

}  // namespace

// Creates the style, links it to its cascade and inherited styles, then copies the run's values in
// group by group. The order matters at both ends: the links must be in place before values are
// set, and redundant values can be removed only once the values are there.
Ref<RKStyle> NSAttributedString_RKExtensions::newStyleOfClass_fromTextAttributes_cascadeStyle_context(
    Class* styleClass, NSDictionary* attributes, RKStyle* cascadeStyle, RKStyleContext* context) {
    // The class is given at run time, so the instance is checked before use; a class that is not a
    // style raises instead of going on with a null style.
    id instance = styleClass->createInstance();
    Ref<RKStyle> style = cast<RKStyle>(instance.get());
    if (!style)
        NSException::raise_format(NSInvalidArgumentException, NS("%@ is not a style class"), styleClass->nameString());
    style->initWithContext_cascadeStyles(context, nullptr);
    if (cascadeStyle)
        style->setCascadeStyle(cascadeStyle);
    RunAttributes run{attributes};
    // The inherited styles come first, so that a run's value equal to the cascade's but not to
    // a named style's is kept rather than dropped and then hidden by the named style.
    auto* inherited = cast<NSArray>(run[RKInheritedStyles]);
    bool inherits = inherited && inherited->count() > 0;
    if (inherits)
        style->setInheritedStyles(inherited);
    readFont(style, run);
    if (auto* paragraph = cast<CTParagraphStyle>(run[kCTParagraphStyleAttributeName]))
        style->setParagraphStyle(make<WJParagraphStyle>(paragraph));
    // A null object in the dictionary is treated like a missing attachment, so it does not end up
    // in the style as a value.
    NSObject* attachment = run[WJAttachmentAttributeName];
    if (attachment && !isNull(attachment))
        style->setValue_forAttribute(attachment, RKTextAttachmentStyleAttribute);
    readLink(style, run[WJLinkAttributeName]);
    readUnderline(style, run[kCTUnderlineStyleAttributeName]);
    readStrikethrough(style, run[WJStrikethroughStyleAttributeName]);
    readColor(style, attributes, kCTUnderlineColorAttributeName, RKOriginalWJUnderlineColorAttributeName,
              RKUnderlineColorStyleAttribute);
    readColor(style, attributes, WJStrikethroughColorAttributeName, RKOriginalWJStrikethroughColorAttributeName,
              RKStrikethroughColorStyleAttribute);
    readPaint(style, attributes, run);
    readColor(style, attributes, WJBackgroundColorAttributeName, RKOriginalWJBackgroundColorAttributeName,
              RKTextBackgroundColorStyleAttribute);
    // With neither a cascade nor inherited styles there is nothing for a value to repeat, so the
    // style keeps what was read.
    if (cascadeStyle || inherits)
        style->removeRedundantValues();
    return style;
}

Ref<RKStyle> NSAttributedString_RKExtensions::newStyleFromTextAttributes_cascadeStyle_context(NSDictionary* attributes,
                                                                                             RKStyle* cascadeStyle,
                                                                                             RKStyleContext* context) {
    return newStyleOfClass_fromTextAttributes_cascadeStyle_context(RKStyle::classObject(), attributes, cascadeStyle,
                                                                   context);
}
