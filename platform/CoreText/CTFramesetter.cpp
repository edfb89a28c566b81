/*
 * Fills a box with text from the top down, one paragraph at a time, and reports the lines, their
 * origins and the range that fitted. Creating a frame and suggesting a size both clamp the range
 * through the typesetter and then run the same layOutFrame, so a suggested size agrees with the
 * frame later made from it. Inside, each paragraph's style is read, shapeParagraph breaks it into
 * lines, and the lines are stacked until one does not fit. Baselines are collected from the top
 * and turned into y-up origins only at the end, when the height is known.
 */
#include "platform/CoreText/CTFramesetter.h"

#include <algorithm>
#include <cmath>

#include "platform/CoreText/CTParagraphStyle.h"
#include "platform/CoreText/LineShaping.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(CTFramesetter, NSObject)

namespace vorn_ct {

namespace {

// Beyond this a side of a box does not limit the text.
constexpr CGFloat UnlimitedSide = 1e6;
// Lets the last line fit when the box height is itself the result of an earlier layout and differs
// only by rounding.
constexpr CGFloat Tolerance = 1e-6;

bool isTruncating(CTLineBreakMode mode) {
    return mode == kCTLineBreakByTruncatingHead || mode == kCTLineBreakByTruncatingTail ||
           mode == kCTLineBreakByTruncatingMiddle;
}

// The default case stands for the tail mode; callers check isTruncating first, so other modes
// don't get here.
CTLineTruncationType truncationType(CTLineBreakMode mode) {
    switch (mode) {
        case kCTLineBreakByTruncatingHead: return kCTLineTruncationStart;
        case kCTLineBreakByTruncatingMiddle: return kCTLineTruncationMiddle;
        default: return kCTLineTruncationEnd;
    }
}

// A paragraph's settings read once: the style's, or the defaults without one.
struct ParagraphSettings {
    // Null when the text has no paragraph style. Code that reads more than numbers must test for
    // it, as only number() falls back to the defaults.
    CTParagraphStyle* style;
    CGFloat number(CTParagraphStyleSpecifier specifier) const {
        // Built on the first call and then shared by all paragraphs without a style.
        static CTParagraphStyle* const defaults = immortal(make<CTParagraphStyle>());
        return (style ? style : defaults)->number(specifier);
    }
};

// Both values are measured down from the line's top edge.
struct PlacedLine {
    CGFloat height, baselineFromTop;
};

// The multiple applies first, then the minimum, then the maximum, so the maximum wins if the two
// conflict; 0 switches a setting off. With ascent 12, descent 4, no leading and a multiple of 2,
// the height is 32 and the baseline lies 32 - 4 = 28 below the top.
PlacedLine placeLine(const CTLine& line, const ParagraphSettings& settings) {
    CGFloat ascent = line.ascent(), descent = line.descent(), leading = line.leading();
    CGFloat height = ascent + descent + leading;
    if (CGFloat multiple = settings.number(kCTParagraphStyleSpecifierLineHeightMultiple); multiple > 0)
        height *= multiple;
    if (CGFloat minimum = settings.number(kCTParagraphStyleSpecifierMinimumLineHeight); minimum > 0)
        height = std::max(height, minimum);
    if (CGFloat maximum = settings.number(kCTParagraphStyleSpecifierMaximumLineHeight); maximum > 0)
        height = std::min(height, maximum);
    // Height gained or lost is taken above the glyphs.
    return {height, height - descent - leading};
}

CGFloat spacingAfterLine(const ParagraphSettings& settings) {
    CGFloat spacing = settings.number(kCTParagraphStyleSpecifierLineSpacing) +
                      settings.number(kCTParagraphStyleSpecifierLineSpacingAdjustment);
    // Unlike the maximum, the minimum applies even at 0, so a negative sum such as 3 - 5 becomes 0
    // and lines don't move into each other.
    spacing = std::max(spacing, settings.number(kCTParagraphStyleSpecifierMinimumLineSpacing));
    if (CGFloat maximum = settings.number(kCTParagraphStyleSpecifierMaximumLineSpacing); maximum > 0)
        spacing = std::min(spacing, maximum);
    return spacing;
}

}  // namespace

// Works out the layout for both a frame and a size suggestion. The range may begin or end inside a
// paragraph; a length of 0 or less means up to the end of the text.
FrameLayout layOutFrame(NSAttributedString* string, CFRange range, CGSize size) {
    FrameLayout layout;
    auto length = static_cast<CFIndex>(string->length());
    CFIndex position = std::clamp<CFIndex>(range.location, 0, length);
    CFIndex end = range.length <= 0 ? length : std::min(length, position + range.length);
    layout.visibleRange = CFRangeMake(position, 0);
    // Written as negations so that a NaN side is turned away too. The result then has no lines and
    // an empty visible range at the start position.
    if (!(size.width > 0) || !(size.height > 0))
        return layout;
    bool limitedWidth = size.width < UnlimitedSide;
    std::u16string_view text = string->characters();
    std::vector<CGFloat> baselines;
    // used is the bottom of the last placed line. gapBefore collects spacing that counts only once
    // another line follows, so the used height never ends with a gap.
    CGFloat used = 0, gapBefore = 0;
    bool full = false;
    while (position < end && !full) {
        ParagraphBounds paragraph = paragraphAt(text, position);
        // Cuts the paragraph to the requested range. paragraphEnd includes the line break,
        // contentsEnd does not.
        CFIndex contentsEnd = std::min(paragraph.contentsEnd, end), paragraphEnd = std::min(paragraph.end, end);
        ParagraphSettings settings{CTParagraphStyleAt(string, position)};
        // False if the range begins mid-paragraph; such text gets the normal head indent and no
        // spacing before it.
        bool startsParagraph = position == paragraph.start;
        CTLineBreakMode mode = settings.style ? settings.style->lineBreakMode() : kCTLineBreakByWordWrapping;
        CTTextAlignment alignment = settings.style ? settings.style->alignment() : kCTTextAlignmentNatural;

        CGFloat head = settings.number(kCTParagraphStyleSpecifierHeadIndent);
        CGFloat firstHead = startsParagraph ? settings.number(kCTParagraphStyleSpecifierFirstLineHeadIndent) : head;
        CGFloat tail = settings.number(kCTParagraphStyleSpecifierTailIndent);
        // A tail indent above 0 counts from the head, otherwise back from the box's right.
        CGFloat right = limitedWidth ? (tail > 0 ? tail : size.width + tail) : UnlimitedSide;

        ParagraphShaping shaping;
        shaping.direction = settings.style ? settings.style->baseWritingDirection() : kCTWritingDirectionNatural;
        shaping.tabStops = settings.style ? settings.style->tabStops() : nullptr;
        shaping.defaultTabInterval = settings.style ? settings.number(kCTParagraphStyleSpecifierDefaultTabInterval)
                                                    : CTParagraphStyle::DefaultTabSpacing;
        // Text that is truncated, clipped or without a width limit is not wrapped. Width and
        // justification then stay unset for the shaping.
        bool oneLine = !limitedWidth || isTruncating(mode) || mode == kCTLineBreakByClipping;
        if (!oneLine) {
            shaping.width = right - std::min(head, firstHead);
            shaping.firstLineIndent = firstHead - head;
            shaping.wrapsCharacters = mode == kCTLineBreakByCharWrapping;
            shaping.justified = alignment == kCTTextAlignmentJustified;
        }
        std::vector<Ref<CTLine>> lines = shapeParagraph(string, position, contentsEnd, paragraphEnd, shaping);
        // front() needs shapeParagraph to return at least one line. If no truncated line can be
        // made, the uncut one stays.
        if (isTruncating(mode) && limitedWidth)
            if (Ref<CTLine> cut = CTLineCreateTruncatedLine(lines.front().get(), right - firstHead, truncationType(mode), nullptr))
                lines.front() = cut;

        if (startsParagraph && !layout.lines.empty())
            gapBefore += settings.number(kCTParagraphStyleSpecifierParagraphSpacingBefore);
        for (size_t i = 0; i < lines.size(); ++i) {
            CTLine& line = *lines[i];
            PlacedLine placed = placeLine(line, settings);
            // The first line in the box starts at its top, whatever spacing is pending.
            CGFloat top = layout.lines.empty() ? 0 : used + gapBefore;
            // A line must fit whole, spacing included. The flag is needed because break leaves
            // only the inner loop.
            if (top + placed.height > size.height + Tolerance) {
                full = true;
                break;
            }
            CGFloat x = i == 0 ? firstHead : head;
            // Trailing spaces are left out so they don't push the text off its edge. With a room
            // of 200 and 150 visible, right alignment adds 50 and centring 25.
            CGFloat room = right - x, visible = line.width() - line.contents().trailingWhitespaceWidth;
            bool flushRight = alignment == kCTTextAlignmentRight ||
                              (alignment == kCTTextAlignmentNatural && line.isRightToLeft()) ||
                              (alignment == kCTTextAlignmentJustified && line.isRightToLeft());
            if (limitedWidth && flushRight)
                x += room - visible;
            else if (limitedWidth && alignment == kCTTextAlignmentCenter)
                x += (room - visible) / 2;
            // y is filled in after the loop, because without a height limit the box height is not
            // known yet.
            layout.origins.push_back(CGPointMake(x, 0));
            baselines.push_back(top + placed.baselineFromTop);
            used = top + placed.height;
            gapBefore = spacingAfterLine(settings);
            layout.usedSize.width = std::max(layout.usedSize.width, x + visible);
            layout.lines.push_back(lines[i]);
            CFRange lineRange = line.stringRange();
            // Measured to the end of the latest line, so the visible range grows only with lines
            // that were placed.
            layout.visibleRange.length = lineRange.location + lineRange.length - layout.visibleRange.location;
        }
        gapBefore += settings.number(kCTParagraphStyleSpecifierParagraphSpacing);
        // Goes past the line break, so even an empty paragraph moves the loop on.
        position = paragraphEnd;
    }
    layout.usedSize.height = used;
    // Without a height limit the box is as tall as the lines, which puts the last line's bottom at
    // 0. In a box 400 high, a baseline 12 below the top becomes y = 388.
    CGFloat boxHeight = size.height < UnlimitedSide ? size.height : used;
    for (size_t i = 0; i < baselines.size(); ++i)
        layout.origins[i].y = boxHeight - baselines[i];
    return layout;
}

}  // namespace vorn_ct

Ref<CTFramesetter> CTFramesetterCreateWithAttributedString(NSAttributedString* string) {
    return string ? make<CTFramesetter>(string) : nullptr;
}

CTTypesetterRef CTFramesetterGetTypesetter(CTFramesetterRef framesetter) {
    return framesetter ? framesetter->typesetter() : nullptr;
}

Ref<CTFrame> CTFramesetterCreateFrame(CTFramesetterRef framesetter, CFRange stringRange, CGPathRef path,
                                      NSDictionary* frameAttributes) {
    if (!framesetter)
        return nullptr;
    CFRange range = framesetter->typesetter()->clamped(stringRange);
    // Stays zero for a missing or empty path, which makes layOutFrame return no lines. Otherwise
    // only the size of the path's bounding box counts, not its shape or position.
    CGSize size{};
    if (path && !CGPathIsEmpty(path))
        size = CGPathGetBoundingBox(path).size;
    vorn_ct::FrameLayout layout = vorn_ct::layOutFrame(framesetter->typesetter()->string(), range, size);
    return make<CTFrame>(range, layout.visibleRange, path, frameAttributes, std::move(layout.lines),
                         std::move(layout.origins));
}

CGSize CTFramesetterSuggestFrameSizeWithConstraints(CTFramesetterRef framesetter, CFRange stringRange,
                                                    NSDictionary*, CGSize constraints, CFRange* fitRange) {
    // Writes the range even on this early way out, so a caller never reads an unset value.
    if (!framesetter) {
        if (fitRange)
            *fitRange = CFRange{};
        return CGSizeZero;
    }
    CFRange range = framesetter->typesetter()->clamped(stringRange);
    vorn_ct::FrameLayout layout = vorn_ct::layOutFrame(framesetter->typesetter()->string(), range, constraints);
    if (fitRange)
        *fitRange = layout.visibleRange;
    return layout.usedSize;
}
