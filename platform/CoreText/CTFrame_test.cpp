/*
 * Lays out short attributed strings in Helvetica and checks the resulting frames, lines, breaks
 * and paragraph styles, mostly against numbers taken from the font's metrics or from a plain
 * layout of the same text. The helpers form a chain: styled builds the string, frameOf turns it
 * into a frame, and lineAt and lineRanges read the lines back. Several tests share one text whose
 * character offsets are written into the expectations, so changing it means recounting them. How
 * many lines a text takes depends on the font's widths, so the assumed breaks belong to the sizes
 * and box widths used here.
 */
#include <gtest/gtest.h>

#include "platform/CoreText/CoreText.h"
#include "platform/Foundation/NSNumber.h"

namespace {

// The default size has to equal the one in styled, because a test measures the line height with
// this font and compares it with frames built from styled strings.
Ref<CTFont> helvetica(CGFloat size = 16) { return CTFontCreateWithName(NS("Helvetica"), size, nullptr); }

// A null style leaves the paragraph style attribute out altogether, so layout goes through its
// case for text without a style, which is a different path from a style holding default values.
Ref<NSAttributedString> styled(const std::u16string& characters, CTParagraphStyle* style = nullptr, CGFloat size = 16) {
    Ref<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
    attributes->setObject_forKey(helvetica(size).get(), kCTFontAttributeName);
    if (style)
        attributes->setObject_forKey(style, kCTParagraphStyleAttributeName);
    return make<NSAttributedString>(NSString::stringWithUTF16(characters).get(), attributes.get());
}

// The framesetter and the path are released on return, so the frame has to be usable without its
// maker. The range (0, 0) asks for all the text, since a length of 0 means up to the end.
Ref<CTFrame> frameOf(NSAttributedString* string, CGRect rect) {
    Ref<CTFramesetter> framesetter = CTFramesetterCreateWithAttributedString(string);
    Ref<CGPath> path = CGPathCreateWithRect(rect, nullptr);
    return CTFramesetterCreateFrame(framesetter.get(), CFRangeMake(0, 0), path.get(), nullptr);
}

// The pointer is borrowed from the frame's array of lines: keep the frame in a variable for as
// long as the line is used, and keep the index below the line count.
CTLine* lineAt(CTFrame* frame, NSUInteger index) { return static_cast<CTLine*>(CTFrameGetLines(frame)->objectAtIndex(index)); }

std::vector<CFRange> lineRanges(CTFrame* frame) {
    std::vector<CFRange> ranges;
    for (NSUInteger i = 0; i < CTFrameGetLines(frame)->count(); ++i)
        ranges.push_back(CTLineGetStringRange(lineAt(frame, i)));
    return ranges;
}

// Offsets the tests rely on: the first paragraph is 0 to 48 with its line feed at 49, "Short."
// starts at 50, the empty paragraph is the lone line feed at 57, and the last paragraph runs from
// 58 to the end at 77.
const std::u16string Paragraphs = u"One two three four five six seven eight nine ten.\nShort.\n\nLast paragraph here";

TEST(CTFramesetter, LinesStackFromTheTopAndCoverTheTextWithTheirBreaks) {
    Ref<NSAttributedString> string = styled(Paragraphs);
    // The box is deliberately not at the origin. The expectations below use 400 and 0, not 420 and
    // 10, so line origins are relative to the box's corner.
    Ref<CTFrame> frame = frameOf(string.get(), CGRectMake(10, 20, 150, 400));
    std::vector<CFRange> ranges = lineRanges(frame.get());
    // Stops the test before the indexing below: two or more lines for the wrapped first paragraph
    // and one for each of the other three.
    ASSERT_GE(ranges.size(), 5u);
    // Contiguous, the first paragraph's last line with its line feed, the empty paragraph a line.
    CFIndex next = 0;
    // next carries the end of the previous line, so a gap or an overlap between two lines fails at
    // the line where it occurs.
    for (CFRange range : ranges) {
        EXPECT_EQ(range.location, next);
        next = range.location + range.length;
    }
    EXPECT_EQ(next, CFIndex(Paragraphs.size()));
    EXPECT_EQ(CTFrameGetVisibleStringRange(frame.get()), CFRangeMake(0, CFIndex(Paragraphs.size())));
    // Counted from the back, because the number of lines in the first paragraph depends on the
    // font. The last three lines are "Short.", the empty one and the last paragraph, which must
    // fit on one line at this width.
    size_t shortLine = ranges.size() - 3;
    EXPECT_EQ(ranges[shortLine].length, 7) << "\"Short.\\n\"";
    EXPECT_EQ(ranges[shortLine + 1].length, 1) << "the empty paragraph";

    std::vector<CGPoint> origins(ranges.size());
    // A range of length 0 asks for the origins of all lines, so the buffer needs room for one
    // point per line.
    CTFrameGetLineOrigins(frame.get(), CFRangeMake(0, 0), origins.data());
    CGFloat ascent, descent, leading;
    CTLineGetTypographicBounds(lineAt(frame.get(), 0), &ascent, &descent, &leading);
    EXPECT_NEAR(origins[0].y, 400 - ascent, 1e-9) << "from the rectangle's bottom, y up";
    // Without a paragraph style there is no extra spacing, so neighbouring baselines lie exactly
    // one line height apart, across paragraph ends too.
    for (size_t i = 1; i < origins.size(); ++i) {
        EXPECT_NEAR(origins[i - 1].y - origins[i].y, ascent + descent + leading, 1e-9);
        EXPECT_EQ(origins[i].x, 0);
    }
}

TEST(CTFramesetter, AFrameHoldsOnlyTheLinesThatFit) {
    Ref<NSAttributedString> string = styled(Paragraphs);
    Ref<CTFont> font = helvetica();
    CGFloat lineHeight = CTFontGetAscent(font.get()) + CTFontGetDescent(font.get()) + CTFontGetLeading(font.get());
    // Two lines end at 2.0 line heights and a third would end at 3.0, beyond 2.5, so exactly two
    // are kept.
    Ref<CTFrame> two = frameOf(string.get(), CGRectMake(0, 0, 150, lineHeight * 2.5));
    ASSERT_EQ(CTFrameGetLines(two.get())->count(), 2u);
    CFRange second = CTLineGetStringRange(lineAt(two.get(), 1));
    // The visible range stops at the end of the second line, while the string range below still
    // covers all the text that was asked for.
    EXPECT_EQ(CTFrameGetVisibleStringRange(two.get()), CFRangeMake(0, second.location + second.length));
    EXPECT_EQ(CTFrameGetStringRange(two.get()), CFRangeMake(0, CFIndex(Paragraphs.size())));

    // Too low for a line, no width, a negative size or no path: no lines, and no endless loop.
    Ref<CTFramesetter> framesetter = CTFramesetterCreateWithAttributedString(string.get());
    // A zero width returns before any shaping, and the half-height box rejects its first line. For
    // the negative size the result is the same if the path turns it into a 50 by 10 box, as 10
    // points are too low for a 16 point font.
    for (CGRect rect : {CGRectMake(0, 0, 150, lineHeight / 2), CGRectMake(0, 0, 0, 100), CGRectMake(0, 0, -50, -10)}) {
        Ref<CGPath> path = CGPathCreateWithRect(rect, nullptr);
        Ref<CTFrame> frame = CTFramesetterCreateFrame(framesetter.get(), CFRangeMake(0, 0), path.get(), nullptr);
        EXPECT_EQ(CTFrameGetLines(frame.get())->count(), 0u);
        EXPECT_EQ(CTFrameGetVisibleStringRange(frame.get()).length, 0);
    }
    // With no path the box size stays zero, yet a frame is still returned, just one without lines.
    Ref<CTFrame> pathless = CTFramesetterCreateFrame(framesetter.get(), CFRangeMake(0, 0), nullptr, nullptr);
    EXPECT_EQ(CTFrameGetLines(pathless.get())->count(), 0u);
    // A range past the text is cut to it.
    Ref<CGPath> path = CGPathCreateWithRect(CGRectMake(0, 0, 150, 400), nullptr);
    // The text has 77 characters, so a start of 60 leaves 17 of the 500 requested.
    Ref<CTFrame> clamped = CTFramesetterCreateFrame(framesetter.get(), CFRangeMake(60, 500), path.get(), nullptr);
    EXPECT_EQ(CTFrameGetStringRange(clamped.get()), CFRangeMake(60, CFIndex(Paragraphs.size()) - 60));
}

TEST(CTFramesetter, SuggestedSizeIsWhatAFrameOfThatSizeUses) {
    Ref<NSAttributedString> string = styled(Paragraphs);
    Ref<CTFramesetter> framesetter = CTFramesetterCreateWithAttributedString(string.get());
    CFRange fit;
    // The height of 1e7 is above the layout's limit for an unlimited side, so only the width of
    // 150 shapes the result and the whole text fits.
    CGSize size = CTFramesetterSuggestFrameSizeWithConstraints(framesetter.get(), CFRangeMake(0, 0), nullptr,
                                                               CGSizeMake(150, 1e7), &fit);
    EXPECT_EQ(fit, CFRangeMake(0, CFIndex(Paragraphs.size())));
    EXPECT_LE(size.width, 150);
    // Feeds the suggested height back in. The last line then ends exactly at the box's bottom and
    // must still be accepted, despite rounding.
    Ref<CTFrame> frame = frameOf(string.get(), CGRectMake(0, 0, 150, size.height));
    EXPECT_EQ(CTFrameGetVisibleStringRange(frame.get()), fit);
    // One point less and the last line no longer fits, which shows that the suggestion has no
    // slack of a point or more.
    Ref<CTFrame> lower = frameOf(string.get(), CGRectMake(0, 0, 150, size.height - 1));
    EXPECT_LT(CTFrameGetVisibleStringRange(lower.get()).length, fit.length);

    // Without a width limit each paragraph is one line.
    CGSize wide = CTFramesetterSuggestFrameSizeWithConstraints(framesetter.get(), CFRangeMake(0, 0), nullptr,
                                                               CGSizeMake(1e7, 1e7), nullptr);
    // The first 50 characters are the longest paragraph, 49 characters and its line feed, so this
    // line's width should be the width of the widest line in the unlimited box.
    Ref<CTLine> longest = CTLineCreateWithAttributedString(
        string->attributedSubstringFromRange(NSMakeRange(0, 50)).get());
    EXPECT_NEAR(wide.width, CTLineGetTypographicBounds(longest.get(), nullptr, nullptr, nullptr), 1e-6);
}

TEST(CTTypesetter, SuggestedBreaksAgreeWithTheFramesLines) {
    Ref<NSAttributedString> string = styled(Paragraphs);
    Ref<CTTypesetter> typesetter = CTTypesetterCreateWithAttributedString(string.get());
    Ref<CTFrame> frame = frameOf(string.get(), CGRectMake(0, 0, 150, 1000));
    // The typesetter and the framesetter have to break alike: starting at each line's first
    // character with the same width of 150, the suggested count must equal the line's length, line
    // feed included.
    for (CFRange range : lineRanges(frame.get())) {
        EXPECT_EQ(CTTypesetterSuggestLineBreak(typesetter.get(), range.location, 150), range.length) << range.location;
        Ref<CTLine> line = CTTypesetterCreateLine(typesetter.get(), range);
        EXPECT_EQ(CTLineGetStringRange(line.get()), range);
    }
    // A start at the end of the text or before its beginning has nothing to break and gives 0. A
    // caller looping over lines must treat 0 as the end.
    EXPECT_EQ(CTTypesetterSuggestLineBreak(typesetter.get(), CFIndex(Paragraphs.size()), 150), 0);
    EXPECT_EQ(CTTypesetterSuggestLineBreak(typesetter.get(), -3, 150), 0);
    // A width too narrow for a word still moves on by at least one character.
    EXPECT_GE(CTTypesetterSuggestLineBreak(typesetter.get(), 0, 1), 1);
}

TEST(CTParagraphStyle, ValuesReadBackAsSetOrAsTheDefaults) {
    // Settings hold pointers to their values, so each value needs a variable that lives until the
    // style has been created.
    CTTextAlignment alignment = kCTTextAlignmentJustified;
    CGFloat firstLine = 12, head = 4, tail = -8, interval = 36, spacing = 3, multiple = 1.5;
    CTLineBreakMode mode = kCTLineBreakByTruncatingTail;
    CTWritingDirection direction = kCTWritingDirectionRightToLeft;
    Ref<NSArray> stops = NSArray::arrayWithObject(CTTextTabCreate(kCTTextAlignmentRight, 100, nullptr).get());
    // For an object setting the value is the pointer itself, so the setting needs the address of a
    // plain pointer variable and not that of the Ref.
    NSArray* stopsValue = stops.get();
    CTParagraphStyleSetting settings[] = {
        {kCTParagraphStyleSpecifierAlignment, sizeof alignment, &alignment},
        {kCTParagraphStyleSpecifierFirstLineHeadIndent, sizeof firstLine, &firstLine},
        {kCTParagraphStyleSpecifierHeadIndent, sizeof head, &head},
        {kCTParagraphStyleSpecifierTailIndent, sizeof tail, &tail},
        {kCTParagraphStyleSpecifierTabStops, sizeof stopsValue, &stopsValue},
        {kCTParagraphStyleSpecifierDefaultTabInterval, sizeof interval, &interval},
        {kCTParagraphStyleSpecifierLineBreakMode, sizeof mode, &mode},
        {kCTParagraphStyleSpecifierLineSpacing, sizeof spacing, &spacing},
        {kCTParagraphStyleSpecifierLineHeightMultiple, sizeof multiple, &multiple},
        {kCTParagraphStyleSpecifierBaseWritingDirection, sizeof direction, &direction},
        // The wrong size for a float: left out.
        {kCTParagraphStyleSpecifierParagraphSpacing, sizeof alignment, &alignment},
    };
    Ref<CTParagraphStyle> style = CTParagraphStyleCreate(settings, std::size(settings));
    // Reads one-byte values. The start value 0xEE would come back as -18, which no check expects,
    // so a call that leaves the buffer alone is noticed. The cast to int8_t lets the natural
    // direction appear as -1 and not 255.
    auto byte = [&](CTParagraphStyle* from, CTParagraphStyleSpecifier specifier) {
        uint8_t value = 0xEE;
        EXPECT_TRUE(CTParagraphStyleGetValueForSpecifier(from, specifier, 1, &value));
        return int(int8_t(value));
    };
    // Same idea for floats: -99 is not an expected value, so an unwritten result can't pass.
    auto number = [&](CTParagraphStyle* from, CTParagraphStyleSpecifier specifier) {
        CGFloat value = -99;
        EXPECT_TRUE(CTParagraphStyleGetValueForSpecifier(from, specifier, sizeof value, &value));
        return value;
    };
    EXPECT_EQ(byte(style.get(), kCTParagraphStyleSpecifierAlignment), 3);
    EXPECT_EQ(byte(style.get(), kCTParagraphStyleSpecifierLineBreakMode), 4);
    EXPECT_EQ(byte(style.get(), kCTParagraphStyleSpecifierBaseWritingDirection), 1);
    EXPECT_EQ(number(style.get(), kCTParagraphStyleSpecifierFirstLineHeadIndent), 12);
    EXPECT_EQ(number(style.get(), kCTParagraphStyleSpecifierHeadIndent), 4);
    EXPECT_EQ(number(style.get(), kCTParagraphStyleSpecifierTailIndent), -8);
    EXPECT_EQ(number(style.get(), kCTParagraphStyleSpecifierDefaultTabInterval), 36);
    EXPECT_EQ(number(style.get(), kCTParagraphStyleSpecifierLineSpacing), 3);
    EXPECT_EQ(number(style.get(), kCTParagraphStyleSpecifierLineHeightMultiple), 1.5);
    // The setting with the wrong size was ignored, so the default of 0 is read back.
    EXPECT_EQ(number(style.get(), kCTParagraphStyleSpecifierParagraphSpacing), 0);
    NSArray* readStops = nullptr;
    EXPECT_TRUE(CTParagraphStyleGetValueForSpecifier(style.get(), kCTParagraphStyleSpecifierTabStops, sizeof readStops, &readStops));
    ASSERT_EQ(readStops->count(), 1u);
    EXPECT_EQ(CTTextTabGetLocation(static_cast<CTTextTab*>(readStops->objectAtIndex(0))), 100);

    // Nothing set: natural alignment and direction, twelve tab stops 28 points apart.
    Ref<CTParagraphStyle> plain = CTParagraphStyleCreate(nullptr, 0);
    EXPECT_EQ(byte(plain.get(), kCTParagraphStyleSpecifierAlignment), 4);
    EXPECT_EQ(byte(plain.get(), kCTParagraphStyleSpecifierBaseWritingDirection), -1);
    EXPECT_EQ(number(plain.get(), kCTParagraphStyleSpecifierMaximumLineHeight), 0);
    EXPECT_TRUE(CTParagraphStyleGetValueForSpecifier(plain.get(), kCTParagraphStyleSpecifierTabStops, sizeof readStops, &readStops));
    ASSERT_EQ(readStops->count(), 12u);
    // The last of the twelve stops has index 11 and stands at 12 * 28 = 336, so the first is at 28
    // and not at 0.
    EXPECT_EQ(CTTextTabGetLocation(static_cast<CTTextTab*>(readStops->objectAtIndex(11))), 336);

    CGFloat buffer;
    // The size passed must be that of the stored value: eight bytes for the one-byte alignment is
    // refused, as is a specifier that does not exist.
    EXPECT_FALSE(CTParagraphStyleGetValueForSpecifier(style.get(), kCTParagraphStyleSpecifierAlignment, sizeof buffer, &buffer));
    EXPECT_FALSE(CTParagraphStyleGetValueForSpecifier(style.get(), CTParagraphStyleSpecifier(99), sizeof buffer, &buffer));
}

// Builds a style from float settings plus an alignment and a break mode. The settings point into
// the parameters, which end with this call, so the style can't depend on those pointers
// afterwards.
Ref<CTParagraphStyle> styleWith(std::initializer_list<std::pair<CTParagraphStyleSpecifier, CGFloat>> numbers,
                                CTTextAlignment alignment = kCTTextAlignmentNatural,
                                CTLineBreakMode mode = kCTLineBreakByWordWrapping) {
    std::vector<CTParagraphStyleSetting> settings{{kCTParagraphStyleSpecifierAlignment, 1, &alignment},
                                                  {kCTParagraphStyleSpecifierLineBreakMode, 1, &mode}};
    // The loop variable must stay a reference: with a copy, each stored address would point to a
    // variable gone by the next turn.
    for (const auto& entry : numbers)
        settings.push_back({entry.first, sizeof(CGFloat), &entry.second});
    return CTParagraphStyleCreate(settings.data(), settings.size());
}

TEST(CTFramesetter, ParagraphStylesPlaceTheLines) {
    const std::u16string words = u"Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu.\nNext one";
    const CGFloat width = 200;
    // The unstyled layout is the yardstick: the distance between its first two baselines is the
    // natural line height that the spacing checks build on.
    Ref<CTFrame> plain = frameOf(styled(words).get(), CGRectMake(0, 0, width, 600));
    std::vector<CGPoint> plainOrigins(CTFrameGetLines(plain.get())->count());
    CTFrameGetLineOrigins(plain.get(), {}, plainOrigins.data());
    CGFloat lineHeight = plainOrigins[0].y - plainOrigins[1].y;

    // Returns the frame along with the origins, because the lines looked up later belong to it.
    auto laidOut = [&](CTParagraphStyle* style) {
        Ref<CTFrame> frame = frameOf(styled(words, style).get(), CGRectMake(0, 0, width, 600));
        std::vector<CGPoint> origins(CTFrameGetLines(frame.get())->count());
        CTFrameGetLineOrigins(frame.get(), {}, origins.data());
        return std::make_pair(frame, origins);
    };
    // Width without the spaces left at a wrapped line's end. Alignment works with this width, so
    // the full width would give wrong positions.
    auto visible = [](CTLine* line) {
        return CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr) - CTLineGetTrailingWhitespaceWidth(line);
    };

    {  // Indents: the first line, the others, and the tail (from the right).
        auto [frame, origins] = laidOut(styleWith({{kCTParagraphStyleSpecifierFirstLineHeadIndent, 30},
                                                   {kCTParagraphStyleSpecifierHeadIndent, 10},
                                                   {kCTParagraphStyleSpecifierTailIndent, -20}})
                                            .get());
        EXPECT_EQ(origins[0].x, 30);
        EXPECT_EQ(origins[1].x, 10);
        for (size_t i = 0; i < origins.size(); ++i)
            EXPECT_LE(origins[i].x + visible(lineAt(frame.get(), i)), width - 20 + 1e-9);
    }
    // The factor is the share of the free room that goes to the left of the line: all of it for
    // right alignment, half for centred.
    for (auto [alignment, factor] : {std::pair{kCTTextAlignmentRight, 1.0}, {kCTTextAlignmentCenter, 0.5}}) {
        auto [frame, origins] = laidOut(styleWith({}, alignment).get());
        for (size_t i = 0; i < origins.size(); ++i)
            EXPECT_NEAR(origins[i].x, (width - visible(lineAt(frame.get(), i))) * factor, 1e-9) << alignment << " " << i;
    }
    {  // Justified lines but the paragraph's last fill the width.
        auto [frame, origins] = laidOut(styleWith({}, kCTTextAlignmentJustified).get());
        EXPECT_NEAR(visible(lineAt(frame.get(), 0)), width, 0.5);
        // "Next one" takes the last line, so size - 2 is the end of the first paragraph, which
        // must stay clearly short of the full width.
        EXPECT_LT(visible(lineAt(frame.get(), origins.size() - 2)), width - 5);
    }
    {  // Spacing between lines and between paragraphs, and a taller line height.
        auto [frame, origins] = laidOut(styleWith({{kCTParagraphStyleSpecifierLineSpacing, 5},
                                                   {kCTParagraphStyleSpecifierParagraphSpacing, 11},
                                                   {kCTParagraphStyleSpecifierParagraphSpacingBefore, 7}})
                                            .get());
        EXPECT_NEAR(origins[0].y - origins[1].y, lineHeight + 5, 1e-9);
        size_t last = origins.size() - 1;
        // Between paragraphs the gaps add up: 5 after the line, 11 after the paragraph and 7
        // before the next, 23 points on top of the line height.
        EXPECT_NEAR(origins[last - 1].y - origins[last].y, lineHeight + 5 + 11 + 7, 1e-9);
        auto [tall, tallOrigins] = laidOut(styleWith({{kCTParagraphStyleSpecifierMinimumLineHeight, 40}}).get());
        EXPECT_NEAR(tallOrigins[0].y - tallOrigins[1].y, 40, 1e-9);
        auto [multiple, multipleOrigins] = laidOut(styleWith({{kCTParagraphStyleSpecifierLineHeightMultiple, 2}}).get());
        EXPECT_NEAR(multipleOrigins[0].y - multipleOrigins[1].y, 2 * lineHeight, 1e-9);
    }
    {  // Truncating tail: each paragraph one line, cut to the width.
        auto [frame, origins] = laidOut(styleWith({}, kCTTextAlignmentLeft, kCTLineBreakByTruncatingTail).get());
        ASSERT_EQ(origins.size(), 2u);
        EXPECT_LE(CTLineGetTypographicBounds(lineAt(frame.get(), 0), nullptr, nullptr, nullptr), width);
        // The cut line still stands for its whole paragraph, 67 characters and the line feed, not
        // only for the characters that remain visible.
        EXPECT_EQ(CTLineGetStringRange(lineAt(frame.get(), 0)), CFRangeMake(0, 68));
    }
}

TEST(CTFramesetter, TabStopsPlaceTheTextAfterATab) {
    Ref<NSArray> stops = NSArray::arrayWithObjects({CTTextTabCreate(kCTTextAlignmentLeft, 120, nullptr)});
    NSArray* value = stops.get();
    CTParagraphStyleSetting setting{kCTParagraphStyleSpecifierTabStops, sizeof value, &value};
    Ref<CTParagraphStyle> style = CTParagraphStyleCreate(&setting, 1);
    Ref<CTFrame> frame = frameOf(styled(u"a\tb", style.get()).get(), CGRectMake(0, 0, 400, 100));
    CTLine* line = lineAt(frame.get(), 0);
    // Index 2 is the "b" after the tab, so its offset is the stop's position. The "a" is much
    // narrower than 120, so the tab can reach that stop.
    EXPECT_NEAR(CTLineGetOffsetForStringIndex(line, 2, nullptr), 120, 0.01);
    Ref<CTFrame> byDefault = frameOf(styled(u"a\tb").get(), CGRectMake(0, 0, 400, 100));
    // Without a style the tab goes to the default stop at 28 points.
    EXPECT_NEAR(CTLineGetOffsetForStringIndex(lineAt(byDefault.get(), 0), 2, nullptr), 28, 0.01);
}

}  // namespace

namespace {

TEST(CTFramesetter, RightToLeftParagraphsStandAtTheRightUnlessToldOtherwise) {
    const std::u16string hebrew = u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
    const CGFloat width = 300;
    // Gives the left and right ends of the first line's visible text, so a test can tell a line at
    // the left edge (first is 0) from one at the right (second is the width). Only one origin is
    // requested, which is why a single point is enough as a buffer.
    auto firstLineEnds = [&](const std::u16string& characters, CTParagraphStyle* style) {
        Ref<CTFrame> frame = frameOf(styled(characters, style).get(), CGRectMake(0, 0, width, 100));
        CTLine* line = lineAt(frame.get(), 0);
        CGPoint origin;
        CTFrameGetLineOrigins(frame.get(), CFRangeMake(0, 1), &origin);
        CGFloat visible = CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr) - CTLineGetTrailingWhitespaceWidth(line);
        return std::make_pair(origin.x, origin.x + visible);
    };
    // Natural alignment follows the paragraph's own direction.
    EXPECT_NEAR(firstLineEnds(hebrew, nullptr).second, width, 1e-9);
    EXPECT_EQ(firstLineEnds(u"latin", nullptr).first, 0);
    // A set direction overrides the text's; a set alignment overrides the direction.
    CTWritingDirection rightToLeft = kCTWritingDirectionRightToLeft;
    CTParagraphStyleSetting direction{kCTParagraphStyleSpecifierBaseWritingDirection, 1, &rightToLeft};
    // Alignment is still natural here. The line moves right only because the set direction makes
    // it count as right to left.
    EXPECT_NEAR(firstLineEnds(u"latin", CTParagraphStyleCreate(&direction, 1).get()).second, width, 1e-9);
    CTTextAlignment left = kCTTextAlignmentLeft;
    // Both settings apply to the Hebrew text: left alignment puts it at 0 although its direction
    // alone would send it to the right.
    CTParagraphStyleSetting both[] = {direction, {kCTParagraphStyleSpecifierAlignment, 1, &left}};
    EXPECT_EQ(firstLineEnds(hebrew, CTParagraphStyleCreate(both, 2).get()).first, 0);
}

}  // namespace
