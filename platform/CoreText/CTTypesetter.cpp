/*
 * Turns ranges of an attributed string into lines and finds where a line of a given width should
 * end, leaving the layout itself to shapeParagraph and lineStarts. Both paths first look up the
 * paragraph style at their start and turn it into shaping settings; only the break search also
 * sets a width. The C functions at the end answer null or 0 for a null typesetter.
 */
#include "platform/CoreText/CTTypesetter.h"

#include <algorithm>

#include "platform/CoreText/CTParagraphStyle.h"
#include "platform/CoreText/LineShaping.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(CTTypesetter, NSObject)

CTTypesetter::CTTypesetter(NSAttributedString* string) : _string(make<NSAttributedString>(string)) {}

CFRange CTTypesetter::clamped(CFRange range) const {
    auto length = static_cast<CFIndex>(_string->length());
    CFIndex start = std::clamp<CFIndex>(range.location, 0, length);
    // The length counts from the clamped start: in a text of 10, location -2 with length 4 gives 0
    // to 4, and location 8 with length 5 gives 8 to 10.
    CFIndex end = range.length <= 0 ? length : std::min<CFIndex>(length, start + range.length);
    return CFRangeMake(start, end - start);
}

CTParagraphStyle* CTParagraphStyleAt(NSAttributedString* string, CFIndex index) {
    if (!string || string->length() == 0)
        return nullptr;
    CFIndex start = vorn_ct::paragraphAt(string->characters(), index).start;
    // The end of a text closed by a terminator is an empty paragraph starting past the last
    // character, where there are no attributes to read.
    start = std::min<CFIndex>(start, static_cast<CFIndex>(string->length()) - 1);
    NSDictionary* attributes = string->attributesAtIndex_effectiveRange(static_cast<NSUInteger>(start), nullptr);
    return cast<CTParagraphStyle>(attributes->objectForKey(kCTParagraphStyleAttributeName));
}

namespace {

vorn_ct::ParagraphShaping shapingOf(CTParagraphStyle* style) {
    vorn_ct::ParagraphShaping shaping;
    if (style) {
        shaping.direction = style->baseWritingDirection();
        shaping.tabStops = style->tabStops();
        shaping.defaultTabInterval = style->number(kCTParagraphStyleSpecifierDefaultTabInterval);
    } else {
        shaping.defaultTabInterval = CTParagraphStyle::DefaultTabSpacing;
    }
    return shaping;
}

}  // namespace

Ref<CTLine> CTTypesetter::line(CFRange range) const {
    range = clamped(range);
    std::u16string_view text = _string->characters();
    CFIndex end = range.location + range.length, contentsEnd = end;
    // One terminator, CR LF counting as one, is kept out of the shaping but stays in the line's
    // range through end.
    if (contentsEnd > range.location && vorn_ct::isParagraphTerminator(text[size_t(contentsEnd - 1)])) {
        --contentsEnd;
        if (contentsEnd > range.location && text[size_t(contentsEnd)] == u'\n' && text[size_t(contentsEnd - 1)] == u'\r')
            --contentsEnd;
    }
    vorn_ct::ParagraphShaping shaping = shapingOf(CTParagraphStyleAt(_string.get(), range.location));
    return vorn_ct::shapeParagraph(_string.get(), range.location, contentsEnd, end, shaping).front();
}

CFIndex CTTypesetter::suggestBreak(CFIndex start, double width) const {
    auto length = static_cast<CFIndex>(_string->length());
    if (start < 0 || start >= length)
        return 0;
    vorn_ct::ParagraphBounds paragraph = vorn_ct::paragraphAt(_string->characters(), start);
    vorn_ct::ParagraphShaping shaping = shapingOf(CTParagraphStyleAt(_string.get(), start));
    shaping.width = std::max(width, 0.0);
    std::vector<CFIndex> starts = vorn_ct::lineStarts(_string.get(), start, paragraph.contentsEnd, shaping);
    // A second start is where the first line broke. Without one the rest fits and the terminator
    // is taken too: "ab\ncd" from 0 gives 3 for a wide line.
    return (starts.size() > 1 ? starts[1] : paragraph.end) - start;
}

Ref<CTTypesetter> CTTypesetterCreateWithAttributedString(NSAttributedString* string) {
    return string ? make<CTTypesetter>(string) : nullptr;
}

Ref<CTLine> CTTypesetterCreateLine(CTTypesetterRef typesetter, CFRange stringRange) {
    return typesetter ? typesetter->line(stringRange) : nullptr;
}

CFIndex CTTypesetterSuggestLineBreak(CTTypesetterRef typesetter, CFIndex startIndex, double width) {
    return typesetter ? typesetter->suggestBreak(startIndex, width) : 0;
}
