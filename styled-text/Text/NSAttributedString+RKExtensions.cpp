// A style's text attribute dictionary, its cache, the default attributes and the colour keys.
#include "styled-text/Text/NSAttributedString+RKExtensions.h"

#include "foundation/Base/TQNull.h"
#include "platform/CoreGraphics/CGColor.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUndoManager.h"
#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Style/RKStyleChange.h"
#include "styled-text/Style/RKStyleContext.h"
#include "styled-text/Style/RKStyleValueReading.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJMutableParagraphStyle.h"
#include "styled-text/Text/WJTextAttributeNames.h"

namespace {

// The style holds an enum value as its name; the attribute's own table turns that name into the
// number the text needs.
int32_t enumValueOf(RKStyle* style, RKEnumStyleAttribute* attribute) {
    return attribute->enumTable()->enumForName(cast<NSString>(style->valueForAttribute(attribute)));
}

HVColor* colorValueOf(RKStyle* style, RKColorStyleAttribute* attribute) {
    return cast<HVColor>(style->valueForAttribute(attribute));
}

// Compares with the clear colour as a style value; the alpha is not looked at here.
bool isClear(HVColor* color) { return RKStyleValuesEqual(color, HVColor::clearColor()); }

// The fill, stroke and stroke width that tell the text how to paint its glyphs.
void addPaint(NSMutableDictionary* attributes, RKStyle* style) {
    // Clamped before it is tested, so the choice below is made on the width that would be written.
    float width = RKClampToExtent(RKFloatOfValue(style->valueForAttribute(RKFontStrokeWidthStyleAttribute)),
                                  RKFontStrokeWidthStyleAttribute);
    HVColor* fill = colorValueOf(style, RKFontFillStyleAttribute);
    HVColor* stroke = colorValueOf(style, RKFontStrokeStyleAttribute);
    auto setFill = [&] {
        RKSetColorTextAttribute(attributes, kCTForegroundColorAttributeName, RKOriginalWJForegroundColorAttributeName, fill);
    };
    auto setStroke = [&](float signedWidth) {
        attributes->setObject_forKey(NSNumber::numberWithFloat(signedWidth), kCTStrokeWidthAttributeName);
        RKSetColorTextAttribute(attributes, kCTStrokeColorAttributeName, RKOriginalWJStrokeColorAttributeName, stroke);
    };
    // A zero width or a clear stroke leaves the fill alone, and no stroke keys are written. With a
    // visible stroke of width 3, a clear fill gives 3, which draws outlines only, and a visible
    // fill gives -3.
    if (width == 0 || isClear(stroke)) {
        setFill();
    } else if (isClear(fill)) {
        setStroke(width);
    } else {
        // A negative width strokes and fills.
        setFill();
        setStroke(-width);
    }
}

// The low byte holds the line style and the next byte the pattern; the masks keep either from
// spilling into the other. A style of 0x09 with a pattern of 0x0200 gives 0x0209. A nonzero
// affinity adds the by-word flag.
uint32_t underlineValueOf(RKStyle* style) {
    uint32_t value = static_cast<uint32_t>(enumValueOf(style, RKUnderlineStyleStyleAttribute)) & 0xff;
    value |= static_cast<uint32_t>(enumValueOf(style, RKUnderlinePatternStyleAttribute)) & 0xff00;
    if (enumValueOf(style, RKUnderlineAffinityStyleAttribute) != 0)
        value |= kCTUnderlineByWord;
    return value;
}

// Values are read from the flattened style, while the list of inherited styles comes from
// `caching` itself. Several keys are left out when they would say nothing, so a reader must allow
// for their absence; `RKDefaultTextAttributes` fills some of these in.
Ref<NSDictionary> buildTextAttributes(RKStyle* caching) {
    Ref<RKStyle> flat = caching->newFlattenedStyle();
    Ref<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
    Ref<WJFontDescriptor> descriptor = flat->newFontDescriptor();
    attributes->setObject_forKey(descriptor, WJFontDescriptorAttributeName);
    if (CTFont* font = descriptor->font())
        attributes->setObject_forKey(font, kCTFontAttributeName);
    attributes->setObject_forKey(flat->newParagraphStyle()->copyCTParagraphStyle(), kCTParagraphStyleAttributeName);
    addPaint(attributes, flat);
    HVColor* background = colorValueOf(flat, RKTextBackgroundColorStyleAttribute);
    // A clear background is left out altogether, so the presence of the key means there is
    // something to paint.
    if (!isClear(background))
        RKSetColorTextAttribute(attributes, WJBackgroundColorAttributeName, RKOriginalWJBackgroundColorAttributeName,
                                background);
    // The value may be a null object as well as a null pointer, and neither may end up under the
    // attachment key.
    NSObject* attachment = flat->valueForAttribute(RKTextAttachmentStyleAttribute);
    if (attachment && !isNull(attachment))
        attributes->setObject_forKey(attachment, WJAttachmentAttributeName);
    NSObject* link = flat->valueForAttribute(RKLinkStyleAttribute);
    if (link && !RKStyleValuesEqual(link, RKLinkStyleAttribute->defaultValue()))
        attributes->setObject_forKey(link, WJLinkAttributeName);
    float superscript = RKClampToExtent(RKFloatOfValue(flat->valueForAttribute(RKBaselineSuperscriptStyleAttribute)),
                                        RKBaselineSuperscriptStyleAttribute);
    // The cast drops the fraction towards zero, so 1.9 becomes 1 and -1.9 becomes -1.
    attributes->setObject_forKey(NSNumber::numberWithInt(static_cast<int32_t>(superscript)), kCTSuperscriptAttributeName);
    RKSetColorTextAttribute(attributes, kCTUnderlineColorAttributeName, RKOriginalWJUnderlineColorAttributeName,
                            colorValueOf(flat, RKUnderlineColorStyleAttribute));
    // Written even when it is zero, unlike the background and the link.
    attributes->setObject_forKey(NSNumber::numberWithUnsignedInt(underlineValueOf(flat)), kCTUnderlineStyleAttributeName);
    attributes->setObject_forKey(
        NSNumber::numberWithUnsignedInt(static_cast<uint32_t>(enumValueOf(flat, RKStrikethroughStyleStyleAttribute))),
        WJStrikethroughStyleAttributeName);
    RKSetColorTextAttribute(attributes, WJStrikethroughColorAttributeName, RKOriginalWJStrikethroughColorAttributeName,
                            colorValueOf(flat, RKStrikethroughColorStyleAttribute));
    if (caching->countOfInheritedStyles() > 0)
        attributes->setObject_forKey(caching->inheritedStylesArray(), RKInheritedStyles);
    // The result is cached and handed to many runs, so it leaves here as an immutable copy.
    return cast<NSDictionary>(attributes->copy());
}

// These keys record where the attributes came from. The font and the CGColor entries written
// beside them are not in the set, so taking these out keeps what the text is drawn with.
NSSet* bookkeepingKeys() {
    static NSSet* const keys = immortal(NSSet::setWithObjects(
        {RKInheritedStyles, WJFontDescriptorAttributeName, RKOriginalWJForegroundColorAttributeName,
         RKOriginalWJBackgroundColorAttributeName, RKOriginalWJStrokeColorAttributeName,
         RKOriginalWJUnderlineColorAttributeName, RKOriginalWJStrikethroughColorAttributeName}));
    return keys;
}

}  // namespace

// Gives null for a null style. A null `explicitFont` means the style's own font.
Ref<NSDictionary> RKCopyTextAttributesForStyle(RKStyle* style, CTFont* explicitFont) {
    if (!style)
        return nullptr;
    // This may be a different object from `style`, so the cache has to be both read from and
    // stored on `caching`.
    RKStyle* caching = style->styleForTextAttributeCaching();
    Ref<NSDictionary> attributes = caching->cachedTextAttributes();
    if (!attributes) {
        attributes = buildTextAttributes(caching);
        // A style taking part in a change is about to get other values.
        if (!caching->isInChange())
            caching->setCachedTextAttributes(attributes);
    }
    // The cache is shared by every run of the style, so a font of one run's own stays out of it.
    if (!explicitFont || attributes->objectForKey(kCTFontAttributeName) == explicitFont)
        return attributes;
    // Works on a copy to leave the cached dictionary alone. Only the font entry is replaced: the
    // font descriptor still describes the style's font.
    Ref<NSMutableDictionary> withFont = NSMutableDictionary::dictionaryWithDictionary(attributes);
    withFont->setObject_forKey(explicitFont, kCTFontAttributeName);
    return cast<NSDictionary>(withFont->copy());
}

Ref<NSDictionary> NSAttributedString_RKExtensions::copyTextAttributesFromStyle(RKStyle* style) {
    return RKCopyTextAttributesForStyle(style, nullptr);
}

// Built on first use from a temporary context and a style with nothing set on it, then kept for
// good. Nothing called while building may ask for these defaults again, because re-entering the
// initialisation of a local static is undefined.
NSDictionary* RKDefaultTextAttributes() {
    static NSDictionary* const defaults = [] {
        auto undoManager = make<NSUndoManager>();
        Ref<RKStyleContext> context = RKStyleContext::contextWithUndoManager(undoManager, nullptr, nullptr, nullptr, nullptr);
        Ref<NSMutableDictionary> attributes;
        {
            // The inner scope lets go of the style before the context is invalidated below. The
            // attributes outlive it as a mutable copy, apart from the dictionary the style may
            // have cached.
            Ref<RKStyle> style = RKStyle::styleWithContext(context);
            attributes = NSMutableDictionary::dictionaryWithDictionary(RKCopyTextAttributesForStyle(style, nullptr));
        }
        // From here on, entries that `buildTextAttributes` can omit are set outright: stroke
        // colour and width, background and inherited styles. The colours go in as CGColors without
        // their HVColor counterparts.
        auto* stroke = cast<HVColor>(RKFontStrokeStyleAttribute->defaultValue());
        attributes->setObject_forKey(stroke->platformColor()->CGColor(), kCTStrokeColorAttributeName);
        attributes->setObject_forKey(RKFontStrokeWidthStyleAttribute->defaultValue(), kCTStrokeWidthAttributeName);
        auto* background = cast<HVColor>(RKTextBackgroundColorStyleAttribute->defaultValue());
        attributes->setObject_forKey(background->platformColor()->CGColor(), WJBackgroundColorAttributeName);
        attributes->setObject_forKey(NSArray::array(), RKInheritedStyles);
        context->invalidate();
        return immortal(cast<NSDictionary>(attributes->copy()));
    }();
    return defaults;
}

// Looks first for the style's own colour, then for the colour drawn with, then for the default
// under the same drawing key. A null dictionary goes straight to the default. The result is null
// when there is no default either or when the value found is not a CGColor.
Ref<HVColor> RKColorForTextAttributes(NSDictionary* attributes, NSString* drawingKey, NSString* colorKey) {
    if (auto* color = cast<HVColor>(attributes ? attributes->objectForKey(colorKey) : nullptr))
        return color;
    NSObject* drawn = attributes ? attributes->objectForKey(drawingKey) : nullptr;
    if (!drawn)
        drawn = RKDefaultTextAttributes()->objectForKey(drawingKey);
    auto* cgColor = cast<CGColor>(drawn);
    return cgColor ? HVColor::colorWithCGColor(cgColor) : nullptr;
}

// Stores the CGColor used for drawing and, given a `colorKey`, the HVColor it came from, so that
// the original can be read back without conversion. A null colour leaves existing entries as they
// are and does not remove them.
void RKSetColorTextAttribute(NSMutableDictionary* attributes, NSString* drawingKey, NSString* colorKey, HVColor* color) {
    if (!color)
        return;
    if (colorKey)
        attributes->setObject_forKey(color, colorKey);
    attributes->setObject_forKey(color->platformColor()->CGColor(), drawingKey);
}

bool RKIsStyleBookkeepingAttributeKey(NSObject* key) { return key && bookkeepingKeys()->containsObject(key); }

void RKRemoveStyleTextAttributes(NSMutableAttributedString* string) {
    bool editing = false;
    NSRange run{0, 0};
    // Moves on by whole runs: after a run covering 0 to 4 the next index is 5. Setting attributes
    // does not change the length, so the loop stays valid while it edits.
    for (NSUInteger index = 0; index < string->length(); index = NSMaxRange(run)) {
        NSDictionary* attributes = string->attributesAtIndex_effectiveRange(index, &run);
        bool hasBookkeeping = false;
        for (const auto& entry : *attributes)
            hasBookkeeping = hasBookkeeping || RKIsStyleBookkeepingAttributeKey(entry.key);
        if (!hasBookkeeping)
            continue;
        // The copy is made before the string is changed, since `attributes` belongs to the run
        // about to be replaced.
        Ref<NSMutableDictionary> stripped = NSMutableDictionary::dictionaryWithDictionary(attributes);
        for (const id& key : *bookkeepingKeys())
            stripped->removeObjectForKey(key);
        // Editing begins at the first run that needs a change, so a string without these keys is
        // not touched and goes through no editing cycle.
        if (!editing) {
            string->beginEditing();
            editing = true;
        }
        string->setAttributes_range(stripped, run);
    }
    // Balances the single `beginEditing` above; without it the string would be left in the middle
    // of an edit.
    if (editing)
        string->endEditing();
}
