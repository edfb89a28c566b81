/*
 * Measures, draws and truncates lines of shaped runs and converts between string indexes and caret
 * positions. The constructor adds up the runs' metrics and cuts their glyphs into clusters sorted
 * by string index, and both caret conversions read that table instead of the runs. Truncation
 * shapes candidate texts of head, token and tail and maps their indexes back, so a truncated line
 * answers caret questions in the original's indexes. The free functions wrap these methods and
 * settle what a null line gives.
 */
#include "platform/CoreText/CTLine.h"

#include <algorithm>
#include <cmath>

#include "platform/CoreText/CTTypesetter.h"
#include "platform/CoreText/LineShaping.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableArray.h"

VORN_DEFINE_CLASS(CTLine, NSObject)

CTLine::CTLine(vorn_ct::LineContents contents) : _contents(std::move(contents)) {
    Ref<NSMutableArray> runs = NSMutableArray::array();
    bool any = false;
    for (const Ref<CTRun>& run : _contents.runs) {
        runs->addObject(run.get());
        const vorn_ct::RunContents& glyphs = run->contents();
        _glyphCount += run->glyphCount();
        _width += run->width({});
        _ascent = std::max(_ascent, glyphs.ascent);
        _descent = std::max(_descent, glyphs.descent);
        _leading = std::max(_leading, glyphs.leading);
        any = true;
    }
    if (!any) {
        _ascent = _contents.emptyAscent;
        _descent = _contents.emptyDescent;
        _leading = _contents.emptyLeading;
    }
    _runs = Ref<NSArray>(runs.get());

    // Clusters: the glyphs of one run that show the same first character, in string order; each
    // reaches to where the next begins, the last to the end of the line's text before its break.
    for (const Ref<CTRun>& run : _contents.runs) {
        const vorn_ct::RunContents& glyphs = run->contents();
        bool rightToLeft = glyphs.status & kCTRunStatusRightToLeft;
        // Here i stands on a cluster's first glyph and j runs to the first glyph with another
        // string index, widening the cluster by each advance: indexes 3, 3, 4 with advances 10, 0,
        // 8 give one cluster 10 wide and one 8 wide.
        for (size_t i = 0; i < glyphs.glyphs.size();) {
            size_t j = i;
            CGFloat right = glyphs.positions[i].x;
            CGFloat left = right;
            while (j < glyphs.glyphs.size() && glyphs.stringIndices[j] == glyphs.stringIndices[i]) {
                right += glyphs.advances[j].width;
                ++j;
            }
            _clusters.push_back({glyphs.stringIndices[i], glyphs.stringIndices[i], left, right, rightToLeft});
            i = j;
        }
    }
    // The runs come in drawing order, where a right-to-left run has its string indexes falling
    // from left to right. Finding a cluster by halving and taking each end from the next start
    // both need string order.
    std::sort(_clusters.begin(), _clusters.end(), [](const Cluster& a, const Cluster& b) { return a.start < b.start; });
    std::u16string_view text = _contents.source ? _contents.source->characters() : std::u16string_view();
    CFIndex contentsEnd = _contents.stringRange.location + _contents.stringRange.length;
    while (contentsEnd > _contents.stringRange.location && static_cast<size_t>(contentsEnd) <= text.size() &&
           vorn_ct::isParagraphTerminator(text[static_cast<size_t>(contentsEnd - 1)]))
        --contentsEnd;
    // The last cluster covers at least one unit even when it starts at the paragraph break itself,
    // so its end - start, a divisor in caretInside, isn't zero.
    for (size_t i = 0; i < _clusters.size(); ++i)
        _clusters[i].end = i + 1 < _clusters.size() ? _clusters[i + 1].start : std::max(contentsEnd, _clusters[i].start + 1);
}

const CTLine::Cluster* CTLine::clusterHolding(CFIndex index) const {
    auto after = std::upper_bound(_clusters.begin(), _clusters.end(), index,
                                  [](CFIndex value, const Cluster& cluster) { return value < cluster.start; });
    if (after == _clusters.begin())
        return nullptr;
    const Cluster& cluster = *(after - 1);
    return index < cluster.end ? &cluster : nullptr;
}

namespace {

// The x of a caret inside a cluster of several characters, shared out evenly.
template <class Cluster>
CGFloat caretInside(const Cluster& cluster, CFIndex index) {
    // For a cluster of characters 4 to 6 drawn from x 10 to 40, index 5 has a share of 1/3 and its
    // caret stands at 20, or at 30 when the text runs right to left.
    CGFloat share = CGFloat(index - cluster.start) / CGFloat(cluster.end - cluster.start);
    CGFloat width = cluster.right - cluster.left;
    return cluster.rightToLeft ? cluster.right - share * width : cluster.left + share * width;
}

}  // namespace

CGFloat CTLine::offsetForStringIndex(CFIndex index, CGFloat* secondaryOffset) const {
    CFIndex first = _contents.stringRange.location;
    index = std::clamp(index, first, first + _contents.stringRange.length);
    // Before the character at the index, in its direction; after the one before it, in its own.
    const Cluster* at = clusterHolding(index);
    // Say characters 0 and 1 run left to right from x 0 to 20 and characters 2 and 3 right to left
    // from 20 to 40, each 10 wide: at index 2 the leading caret is the right edge of character 2,
    // at 40, and the trailing one the right edge of character 1, at 20. Inside a cluster both come
    // from caretInside and agree.
    std::optional<CGFloat> leading = at ? std::optional(caretInside(*at, index)) : std::nullopt;
    std::optional<CGFloat> trailing;
    if (const Cluster* before = index > first ? clusterHolding(index - 1) : nullptr)
        trailing = index == before->end ? (before->rightToLeft ? before->left : before->right) : caretInside(*before, index);
    CGFloat primary = leading.value_or(trailing.value_or(_contents.rightToLeft ? _width : 0));
    if (secondaryOffset)
        *secondaryOffset = trailing.value_or(primary);
    return primary;
}

CFIndex CTLine::stringIndexForPosition(CGPoint position) const {
    CFIndex first = _contents.stringRange.location, last = first + _contents.stringRange.length;
    if (_clusters.empty())
        return first;
    const Cluster* leftmost = &_clusters.front();
    const Cluster* rightmost = leftmost;
    for (const Cluster& cluster : _clusters) {
        if (cluster.left < leftmost->left)
            leftmost = &cluster;
        if (cluster.right > rightmost->right)
            rightmost = &cluster;
        if (position.x >= cluster.left && position.x < cluster.right) {
            // A cluster of no width can't pass the test above, so the divisor isn't zero. With
            // characters 4 and 5 drawn from x 10 to 30, x 24 has a share of 0.7, and 1.4 steps
            // round to 1 and give index 5; x 12 gives 4, or 6 if the cluster runs right to left.
            CGFloat share = (position.x - cluster.left) / (cluster.right - cluster.left);
            auto step = static_cast<CFIndex>(std::lround(share * CGFloat(cluster.end - cluster.start)));
            return cluster.rightToLeft ? cluster.end - step : cluster.start + step;
        }
    }
    if (position.x < leftmost->left)
        return _contents.rightToLeft ? last : first;
    return _contents.rightToLeft ? first : last;
}

CGRect CTLine::imageBounds() const {
    CGRect bounds = CGRectNull;
    for (const Ref<CTRun>& run : _contents.runs)
        bounds = CGRectUnion(bounds, run->imageBounds({}));
    return bounds;
}

void CTLine::draw(CGContext* context) const {
    for (const Ref<CTRun>& run : _contents.runs)
        run->draw(context, {});
}

Ref<CTLine> CTLineCreateWithAttributedString(NSAttributedString* string) {
    if (!string)
        return nullptr;
    return CTTypesetterCreateLine(CTTypesetterCreateWithAttributedString(string).get(), CFRangeMake(0, 0));
}

namespace {

bool isLowSurrogate(std::u16string_view text, CFIndex index) {
    return index >= 0 && static_cast<size_t>(index) < text.size() && text[size_t(index)] >= 0xDC00 &&
           text[size_t(index)] < 0xE000;
}

// A candidate for a truncated line: the kept head and tail of the original's text around the
// token, and where each of its characters came from.
struct Truncation {
    CTLineRef line;
    Ref<NSAttributedString> token;
    CTLineTruncationType type;
    // The line's text without its paragraph break; the head is counted forward from start and the
    // tail back from contentsEnd.
    CFIndex start, contentsEnd;

    // Splits a number of characters to keep between head and tail. In the middle type the head
    // takes the odd one: 9 gives 5 and 4.
    std::pair<CFIndex, CFIndex> kept(CFIndex count) const {
        std::u16string_view text = line->contents().source->characters();
        CFIndex head = type == kCTLineTruncationEnd ? count : type == kCTLineTruncationMiddle ? (count + 1) / 2 : 0;
        CFIndex tail = count - head;
        // A cut in front of a low surrogate would part a pair, so the head, and likewise the tail
        // below, gives up one unit and fewer than count may be kept.
        if (isLowSurrogate(text, start + head))
            --head;
        if (tail > 0 && isLowSurrogate(text, contentsEnd - tail))
            --tail;
        return {head, tail};
    }

    Ref<CTLine> make(CFIndex count) const {
        NSAttributedString* source = line->contents().source.get();
        const std::pair<CFIndex, CFIndex> parts = kept(count);
        const CFIndex head = parts.first, tail = parts.second;
        Ref<NSMutableAttributedString> text = ::make<NSMutableAttributedString>();
        text->appendAttributedString(source->attributedSubstringFromRange(NSMakeRange(NSUInteger(start), NSUInteger(head))).get());
        text->appendAttributedString(token.get());
        text->appendAttributedString(
            source->attributedSubstringFromRange(NSMakeRange(NSUInteger(contentsEnd - tail), NSUInteger(tail))).get());
        auto length = static_cast<CFIndex>(text->length());
        Ref<CTLine> shaped = vorn_ct::shapeParagraph(text.get(), 0, length, length, {}).front();

        // Back to the original's indexes: the token stands for the text it replaces.
        CFIndex tokenLength = static_cast<CFIndex>(token->length());
        CFIndex cut = start + head, removed = (contentsEnd - tail) - cut;
        // For a line of 10 characters from 0, with a head of 3, a tail of 2 and a one-character
        // token, indexes 0 to 2 stay as they are, 3 is the token and gives 3, where the cut
        // begins, and 4 and 5 give 8 and 9.
        auto original = [&](CFIndex index) {
            if (index < head)
                return start + index;
            if (index < head + tokenLength)
                return cut;
            return contentsEnd - tail + (index - head - tokenLength);
        };
        vorn_ct::LineContents contents = shaped->contents();
        contents.source = source;
        contents.stringRange = line->stringRange();
        for (Ref<CTRun>& run : contents.runs) {
            vorn_ct::RunContents glyphs = run->contents();
            bool isToken = glyphs.stringRange.location >= head && glyphs.stringRange.location < head + tokenLength;
            for (CFIndex& index : glyphs.stringIndices)
                index = original(index);
            CFIndex from = original(glyphs.stringRange.location);
            // A run that starts in the token answers for all the text removed. Any other is mapped
            // by its first and last character, since the index after its last may map across the
            // cut.
            glyphs.stringRange = isToken ? CFRangeMake(cut, removed)
                                         : CFRangeMake(from, original(glyphs.stringRange.location + glyphs.stringRange.length - 1) + 1 - from);
            run = ::make<CTRun>(std::move(glyphs));
        }
        // The constructor builds the clusters anew from the mapped indexes, so the cluster of a
        // one-run token reaches over the removed text to where the tail begins.
        return ::make<CTLine>(std::move(contents));
    }
};

CGFloat visibleWidth(CTLineRef line) { return line->width() - line->contents().trailingWhitespaceWidth; }

}  // namespace

Ref<CTLine> CTLineCreateTruncatedLine(CTLineRef line, double width, CTLineTruncationType truncationType,
                                      CTLineRef truncationToken) {
    if (!line)
        return nullptr;
    // White space hanging at the end doesn't count against the width, and the tiny allowance keeps
    // rounding in summed advances from cutting a line that fits exactly.
    if (visibleWidth(line) <= width + 1e-9)
        return line;
    NSAttributedString* source = line->contents().source.get();
    CFRange range = line->stringRange();
    CFIndex contentsEnd = range.location + range.length;
    while (contentsEnd > range.location && vorn_ct::isParagraphTerminator(source->characters()[size_t(contentsEnd - 1)]))
        --contentsEnd;
    Truncation truncation{line, nullptr, truncationType, range.location, contentsEnd};
    if (truncationToken && truncationToken->contents().source) {
        CFRange tokenRange = truncationToken->stringRange();
        truncation.token = truncationToken->contents().source->attributedSubstringFromRange(
            NSMakeRange(NSUInteger(tokenRange.location), NSUInteger(tokenRange.length)));
    } else {
        // An ellipsis in the attributes of the text it stands for.
        CFIndex at = truncationType == kCTLineTruncationStart ? range.location
                     : truncationType == kCTLineTruncationEnd ? std::max(contentsEnd - 1, range.location)
                                                              : range.location + (contentsEnd - range.location) / 2;
        NSDictionary* attributes = source->length() > 0
                                       ? source->attributesAtIndex_effectiveRange(NSUInteger(std::min<CFIndex>(at, CFIndex(source->length()) - 1)), nullptr)
                                       : nullptr;
        truncation.token = make<NSAttributedString>(NS("\u2026"), attributes);
    }
    // The most characters kept that still fit, found by halving.
    CFIndex low = 0, high = contentsEnd - range.location - 1;
    // The token alone is the least a truncated line can show. At most all characters but one are
    // kept, as the full text is known not to fit; for a line of no characters high is -1 and the
    // loop is skipped.
    Ref<CTLine> best = truncation.make(0);
    if (visibleWidth(best.get()) > width + 1e-9)
        return nullptr;
    while (low < high) {
        // Rounding up keeps middle above low, so each pass narrows the range: with low 3 and high
        // 4 it tries 4, where rounding down could try 3 forever. After every pass best is the
        // candidate for low.
        CFIndex middle = (low + high + 1) / 2;
        Ref<CTLine> candidate = truncation.make(middle);
        if (visibleWidth(candidate.get()) <= width + 1e-9) {
            low = middle;
            best = candidate;
        } else {
            high = middle - 1;
        }
    }
    return best;
}

CFIndex CTLineGetGlyphCount(CTLineRef line) { return line ? line->glyphCount() : 0; }
NSArray* CTLineGetGlyphRuns(CTLineRef line) { return line ? line->glyphRuns() : nullptr; }
CFRange CTLineGetStringRange(CTLineRef line) { return line ? line->stringRange() : CFRange{}; }

double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent, CGFloat* leading) {
    if (ascent)
        *ascent = line ? line->ascent() : 0;
    if (descent)
        *descent = line ? line->descent() : 0;
    if (leading)
        *leading = line ? line->leading() : 0;
    return line ? line->width() : 0;
}

double CTLineGetTrailingWhitespaceWidth(CTLineRef line) { return line ? line->contents().trailingWhitespaceWidth : 0; }

double CTLineGetPenOffsetForFlush(CTLineRef line, CGFloat flushFactor, double flushWidth) {
    if (!line)
        return 0;
    const double shown = CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr) - CTLineGetTrailingWhitespaceWidth(line);
    const double factor = std::clamp<double>(flushFactor, 0, 1);
    return std::max(0.0, (flushWidth - shown) * factor);
}

CGRect CTLineGetImageBounds(CTLineRef line, CGContextRef context) {
    if (!line)
        return CGRectNull;
    CGRect bounds = line->imageBounds();
    // A null rectangle marks a line without ink and is handed back as it is, not put through the
    // matrix.
    if (!context || CGRectIsNull(bounds))
        return bounds;
    return CGRectApplyAffineTransform(bounds, context->textMatrix);
}

CFIndex CTLineGetStringIndexForPosition(CTLineRef line, CGPoint position) {
    return line ? line->stringIndexForPosition(position) : kCFNotFound;
}

CGFloat CTLineGetOffsetForStringIndex(CTLineRef line, CFIndex charIndex, CGFloat* secondaryOffset) {
    if (!line) {
        if (secondaryOffset)
            *secondaryOffset = 0;
        return 0;
    }
    return line->offsetForStringIndex(charIndex, secondaryOffset);
}

void CTLineDraw(CTLineRef line, CGContextRef context) {
    if (line && context)
        line->draw(context);
}
