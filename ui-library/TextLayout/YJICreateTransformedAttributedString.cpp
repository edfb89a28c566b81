/*
 * Scans the runs first and makes a mutable copy only when one may need a change. Passes then go
 * over the copy in turn: link attributes, underlines, attachments, superscripts. The first three
 * change attributes in place and return null; the last returns a one-character string to stand for
 * the run. Because it comes last, the smaller line it builds carries the link attributes and
 * underline changes already made. Run delegates own what their callbacks read, a retained
 * attachment or an allocated room, and give it up in their release callback.
 */
#include "ui-library/TextLayout/YJICreateTransformedAttributedString.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"
#include "platform/CoreText/CTLine.h"
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"
#include "styled-text/Text/Attachments/WJTextAttachment.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/TextLayout/YJISuperscriptMetrics.h"

namespace {

bool hasLinkAttributes(NSDictionary* linkAttributes) { return linkAttributes && linkAttributes->count() > 0; }

// A missing value, or one that is not a number, counts as 0, which the callers take as no
// underline or no superscript.
int32_t integerAttribute(NSDictionary* attributes, NSString* key) {
    auto* number = cast<NSNumber>(attributes->objectForKey(key));
    return number ? number->intValue() : 0;
}

bool underlinesByWord(NSDictionary* attributes) {
    // The value combines a line style with flags, so the one bit is tested rather than the whole
    // compared.
    return integerAttribute(attributes, kCTUnderlineStyleAttributeName) & kCTUnderlineByWord;
}

bool isWhiteSpace(char16_t character) { return NSCharacterSet::whitespaceCharacterSet()->characterIsMember(character); }

bool holdsWhiteSpace(NSAttributedString* string, NSRange range) {
    std::u16string_view characters = string->characters().substr(range.location, range.length);
    return std::any_of(characters.begin(), characters.end(), isWhiteSpace);
}

// Errs toward yes: a superscript without a font passes here although replaceSuperscript leaves it
// alone. An answer of no must be right, because the text is then not looked at again.
bool runNeedsChange(NSAttributedString* string, NSDictionary* attributes, NSRange run, NSDictionary* linkAttributes) {
    return (hasLinkAttributes(linkAttributes) && attributes->objectForKey(WJLinkAttributeName)) ||
           attributes->objectForKey(WJAttachmentAttributeName) ||
           (underlinesByWord(attributes) && holdsWhiteSpace(string, run)) ||
           integerAttribute(attributes, kCTSuperscriptAttributeName) != 0;
}

bool anyRunNeedsChange(NSAttributedString* string, NSDictionary* linkAttributes) {
    for (NSUInteger at = 0; at < string->length();) {
        NSRange run{};
        NSDictionary* attributes = string->attributesAtIndex_effectiveRange(at, &run);
        if (runNeedsChange(string, attributes, run, linkAttributes))
            return true;
        at = NSMaxRange(run);
    }
    return false;
}

// Opens the editing at the first change only. The flag belongs to the caller, which can see from
// it that editing was begun.
void beginChanges(NSMutableAttributedString* string, bool* editingBegun) {
    if (!*editingBegun) {
        string->beginEditing();
        *editingBegun = true;
    }
}

// The run's attributes with the changes laid over them, set in place.
void changeAttributes(NSMutableAttributedString* string, NSDictionary* attributes, NSRange range, bool* editingBegun,
                      const std::function<void(NSMutableDictionary*)>& change) {
    beginChanges(string, editingBegun);
    // Setting attributes replaces the run's whole set, so the new dictionary starts from all the
    // old ones; otherwise the font and the rest would be lost.
    Ref<NSMutableDictionary> changed = NSMutableDictionary::dictionaryWithDictionary(attributes);
    change(changed.get());
    string->setAttributes_range(changed.get(), range);
}

Ref<NSAttributedString> addLinkAttributes(NSMutableAttributedString* string, NSDictionary* attributes, NSRange,
                                          NSRange run, bool* editingBegun, void* linkAttributes) {
    if (attributes->objectForKey(WJLinkAttributeName))
        changeAttributes(string, attributes, run, editingBegun, [&](NSMutableDictionary* changed) {
            // A link attribute replaces one of the same key that the run already has.
            for (const auto& entry : *static_cast<NSDictionary*>(linkAttributes))
                changed->setObject_forKey(entry.value.get(), entry.key.get());
        });
    // Null means that no string takes the run's place; its attributes were changed where they
    // stand.
    return nullptr;
}

Ref<NSAttributedString> removeUnderlineFromWhiteSpace(NSMutableAttributedString* string, NSDictionary* attributes,
                                                      NSRange, NSRange run, bool* editingBegun, void*) {
    if (!underlinesByWord(attributes))
        return nullptr;
    // Each stretch of white space at once: the same as one character at a time, with fewer
    // splits of the run.
    Ref<NSDictionary> kept = attributes;
    // The dictionary is held in kept because the first change replaces the run's attributes while
    // later stretches still need them. The characters do not change, so the run's end stays valid.
    // In "a b\t\tc" the loop changes the ranges (1, 1) and (3, 2).
    for (NSUInteger at = run.location; at < NSMaxRange(run);) {
        if (!isWhiteSpace(string->characters()[at])) {
            ++at;
            continue;
        }
        NSUInteger end = at + 1;
        while (end < NSMaxRange(run) && isWhiteSpace(string->characters()[end]))
            ++end;
        changeAttributes(string, kept.get(), NSMakeRange(at, end - at), editingBegun,
                         [](NSMutableDictionary* changed) { changed->removeObjectForKey(kCTUnderlineStyleAttributeName); });
        at = end;
    }
    return nullptr;
}

// A cell 20 high with a baseline offset of -5 gives 15 above the baseline and 5 below; with -30 it
// gives 0 and 30. Without a cell the attachment takes no room.
CGFloat attachmentAscent(void* attachment) {
    WJTextAttachmentCellProtocol* cell = static_cast<WJTextAttachment*>(attachment)->attachmentCell();
    return cell ? std::max<CGFloat>(cell->cellSize().height + cell->cellBaselineOffset().y, 0) : 0;
}

CGFloat attachmentDescent(void* attachment) {
    WJTextAttachmentCellProtocol* cell = static_cast<WJTextAttachment*>(attachment)->attachmentCell();
    // A cell standing on or above the baseline needs nothing below it.
    return cell ? std::max<CGFloat>(-cell->cellBaselineOffset().y, 0) : 0;
}

CGFloat attachmentWidth(void* attachment) {
    WJTextAttachmentCellProtocol* cell = static_cast<WJTextAttachment*>(attachment)->attachmentCell();
    return cell ? cell->cellSize().width : 0;
}

void releaseAttachment(void* attachment) { static_cast<WJTextAttachment*>(attachment)->release(); }

Ref<NSAttributedString> addAttachmentDelegate(NSMutableAttributedString* string, NSDictionary* attributes, NSRange,
                                              NSRange run, bool* editingBegun, void*) {
    auto* attachment = cast<WJTextAttachment>(attributes->objectForKey(WJAttachmentAttributeName));
    if (!attachment)
        return nullptr;
    // The fields go by position, and the three measuring callbacks have the same type, so the
    // compiler would not notice two of them swapped.
    static const CTRunDelegateCallbacks callbacks{kCTRunDelegateVersion1, releaseAttachment, attachmentAscent,
                                                  attachmentDescent, attachmentWidth};
    // The delegate stores a bare pointer. This retain keeps the attachment alive as long as the
    // delegate and is matched by releaseAttachment.
    attachment->retain();
    Ref<CTRunDelegate> delegate = CTRunDelegateCreate(&callbacks, attachment);
    changeAttributes(string, attributes, run, editingBegun, [&](NSMutableDictionary* changed) {
        changed->setObject_forKey(delegate.get(), kCTRunDelegateAttributeName);
    });
    return nullptr;
}

// The room a superscript's line takes: ascent, descent and width.
struct SuperscriptRoom {
    CGFloat ascent, descent, width;
};

CGFloat superscriptAscent(void* room) { return static_cast<SuperscriptRoom*>(room)->ascent; }
CGFloat superscriptDescent(void* room) { return static_cast<SuperscriptRoom*>(room)->descent; }
CGFloat superscriptWidth(void* room) { return static_cast<SuperscriptRoom*>(room)->width; }
// Frees the room that replaceSuperscript allocates, once the delegate is done with it.
void releaseSuperscriptRoom(void* room) { delete static_cast<SuperscriptRoom*>(room); }

// How the smaller line is drawn: its font size in points, the extra stretch of its width, and its
// displacement in points, upward when y is positive.
struct SuperscriptGeometry {
    CGFloat size;
    // The width's scale divided by the height's; 1 keeps the font's proportions.
    CGFloat horizontalRatio;
    CGPoint shift;
};

// Each level scales the offsets of the next by the sizes before it. The level comes from stored
// text, so it is bounded, and stepping stops before the size would fall below one point.
SuperscriptGeometry superscriptGeometry(CTFont* font, int32_t level) {
    YJISuperscriptMetrics metrics;
    YJIGetSuperscriptMetrics(font, &metrics);
    const bool superscript = level > 0;
    const float xOffset = superscript ? metrics.superscriptXOffset : metrics.subscriptXOffset;
    const float yOffset = superscript ? metrics.superscriptYOffset : metrics.subscriptYOffset;
    const float xSize = superscript ? metrics.superscriptXSize : metrics.subscriptXSize;
    const float ySize = superscript ? metrics.superscriptYSize : metrics.subscriptYSize;
    const CGFloat size = CTFontGetSize(font);
    // Clamping comes before abs because INT32_MIN has no positive counterpart.
    const int32_t steps = std::abs(std::clamp(level, -YJIMaximumSuperscriptLevel, YJIMaximumSuperscriptLevel));
    CGFloat xScale = 1, yScale = 1, xShift = 0, yShift = 0;
    // At 12 points with a y size of 0.65 the sizes go 7.8, 5.07, 3.3, 2.14, 1.39; the next would
    // be 0.9, so five steps are taken however high the level. A font too small for even one step
    // keeps its size and gets no shift.
    for (int32_t step = 0; step < steps && yScale * ySize * size >= 1; ++step) {
        // The offsets are added before the scales shrink, so the first level moves by the full
        // offset. With an offset of 0.35 and a y size of 0.6, level 2 at 20 points rises 20 *
        // (0.35 + 0.21) = 11.2.
        xShift += xOffset * xScale;
        yShift += yOffset * yScale;
        yScale *= ySize;
        xScale *= xSize;
    }
    // The font size already carries the vertical scale, so only the ratio is left for the width.
    // The loop's condition keeps yScale above zero.
    return {yScale * size, xScale / yScale, CGPointMake(xShift * size, yShift * size)};
}

Ref<CTFont> superscriptFont(CTFont* font, const SuperscriptGeometry& geometry) {
    // A ratio within 5 percent of 1 is left out; 0.65 / 0.6 = 1.083 is applied through the matrix.
    if (geometry.horizontalRatio >= 0.95 && geometry.horizontalRatio <= 1.05)
        return CTFontCreateCopyWithAttributes(font, geometry.size, nullptr, nullptr);
    CGAffineTransform matrix = CTFontGetMatrix(font);
    // Scales the font's own matrix, so a slant it holds is kept.
    matrix.a *= geometry.horizontalRatio;
    return CTFontCreateCopyWithAttributes(font, geometry.size, &matrix, nullptr);
}

Ref<NSAttributedString> replaceSuperscript(NSMutableAttributedString* string, NSDictionary* attributes, NSRange,
                                           NSRange run, bool*, void*) {
    const int32_t level = integerAttribute(attributes, kCTSuperscriptAttributeName);
    auto* font = cast<CTFont>(attributes->objectForKey(kCTFontAttributeName));
    if (level == 0 || !font)
        return nullptr;
    const SuperscriptGeometry geometry = superscriptGeometry(font, level);
    Ref<NSMutableDictionary> lineAttributes = NSMutableDictionary::dictionaryWithDictionary(attributes);
    // The level is now expressed by the font and the shift; left in, it would mark the smaller
    // line's text as a superscript again.
    lineAttributes->removeObjectForKey(kCTSuperscriptAttributeName);
    lineAttributes->setObject_forKey(superscriptFont(font, geometry).get(), kCTFontAttributeName);
    Ref<NSString> text = NSString::stringWithUTF16(std::u16string(string->characters().substr(run.location, run.length)));
    Ref<CTLine> line = CTLineCreateWithAttributedString(make<NSAttributedString>(text.get(), lineAttributes.get()).get());
    CGFloat ascent = 0, descent = 0;
    const CGFloat width = CTLineGetTypographicBounds(line.get(), &ascent, &descent, nullptr);

    static const CTRunDelegateCallbacks callbacks{kCTRunDelegateVersion1, releaseSuperscriptRoom, superscriptAscent,
                                                  superscriptDescent, superscriptWidth};
    // Raising the line adds to the ascent and takes from the descent. With ascent 9 and descent 3,
    // a shift of 7 gives 16 and 0, and a shift of -1.5 gives 7.5 and 4.5.
    auto* room = new SuperscriptRoom{std::max<CGFloat>(ascent + geometry.shift.y, 0),
                                     std::max<CGFloat>(descent - geometry.shift.y, 0), width};
    Ref<CTRunDelegate> delegate = CTRunDelegateCreate(&callbacks, room);
    // The run's other attributes are not repeated here; they live on in the smaller line.
    Ref<NSDictionary> replacementAttributes = NSDictionary::dictionaryWithPairs({
        {kCTRunDelegateAttributeName, delegate.get()},
        {YJICTLineAttachmentAttributeName, line.get()},
        {YJICTLineAttachmentOffsetAttributeName, NSValue::valueWithCGPoint(geometry.shift).get()},
    });
    return make<NSAttributedString>(NSString::stringWithUTF16(u"\uFFFC").get(), replacementAttributes.get());
}

}  // namespace

Ref<NSAttributedString> YJICreateTransformedAttributedString(NSAttributedString* string, NSDictionary* linkAttributes) {
    if (!string || string->length() == 0 || !anyRunNeedsChange(string, linkAttributes))
        return nullptr;
    auto copy = make<NSMutableAttributedString>(string);
    bool changed = false;
    if (hasLinkAttributes(linkAttributes))
        changed |= mutateRanges_matchingString_context(copy.get(), addLinkAttributes, nullptr, linkAttributes);
    // The passes are joined with |= so that each one runs even when an earlier one has already
    // made a change.
    changed |= mutateRanges_matchingString_context(copy.get(), removeUnderlineFromWhiteSpace, nullptr, nullptr);
    changed |= mutateRanges_matchingString_context(copy.get(), addAttachmentDelegate, nullptr, nullptr);
    changed |= mutateRanges_matchingString_context(copy.get(), replaceSuperscript, nullptr, nullptr);
    // The scan can say yes where no pass finds anything to do; the copy is then dropped.
    if (!changed)
        return nullptr;
    return make<NSAttributedString>(copy.get());
}
