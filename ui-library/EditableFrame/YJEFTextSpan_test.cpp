/*
 * Checks the editable frame's text positions, ranges and spans: identity, printed form and bounds
 * for the first two, and attribute reading and writing for spans. The span tests run against
 * TestEditor, which keeps a real attributed string and also records the last range it was asked to
 * set. A setter called on a span therefore goes through the editor into that string, and a test
 * can check both the range handed over and the attributes left behind.
 */
#include "ui-library/EditableFrame/YJEFTextSpan.h"

#include <gtest/gtest.h>

#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"
#include "platform/CoreText/CoreText.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/UIColor.h"
#include "styled-text/Color/HVColor.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJMutableParagraphStyle.h"
#include "styled-text/Text/WJTextAttributeNames.h"

namespace {

// The two positions differ in affinity and generation on purpose: neither may influence equality,
// order or hash. A copy hands back the same object.
TEST(YJEFTextPosition, EqualAndOrderedByTheIndexAlone) {
    Ref<YJEFTextPosition> a = YJEFTextPosition::initWithIndex(5);
    Ref<YJEFTextPosition> b = YJEFTextPosition::initWithIndex(5);
    b->setAffinity(UITextStorageDirectionBackward);
    b->setGeneration(7);
    EXPECT_TRUE(a->isEqual(b.get()));
    EXPECT_EQ(a->compare(b.get()), NSOrderedSame);
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_EQ(a->compare(YJEFTextPosition::initWithIndex(6).get()), NSOrderedAscending);
    EXPECT_EQ(a->compare(YJEFTextPosition::initWithIndex(4).get()), NSOrderedDescending);
    EXPECT_EQ(a->copy().get(), a.get());
    // An argument of another class is a caller's error and raises, even for isEqual, where a plain
    // false might be expected. The platform's own position class counts as another class too.
    EXPECT_THROW(a->compare(NS("5")), NSException);
    EXPECT_THROW(a->isEqual(UITextPosition::positionWithOffset(5).get()), NSException);
}

// A position prints as its index, a sign for the affinity (- backward, + otherwise) and the
// generation after a slash. The end never has its affinity set, so 9+/2 also shows the default
// sign.
TEST(YJEFTextRange, DescriptionsShowIndexAffinityAndGeneration) {
    Ref<YJEFTextPosition> start = YJEFTextPosition::initWithIndex(5);
    start->setAffinity(UITextStorageDirectionBackward);
    start->setGeneration(2);
    Ref<YJEFTextPosition> end = YJEFTextPosition::initWithIndex(9);
    end->setGeneration(2);
    EXPECT_EQ(start->description()->UTF8String(), std::string("5-/2"));
    Ref<YJEFTextRange> range = YJEFTextRange::initWithStart_end(start.get(), end.get());
    EXPECT_EQ(range->description()->UTF8String(), std::string("5-/2..9+/2"));
    EXPECT_EQ(range->range().location, 5u);
    EXPECT_EQ(range->range().length, 4u);
    // Both ends must be positions of the expected class; a string raises when the range is built.
    EXPECT_THROW(YJEFTextRange::initWithStart_end(start.get(), NS("9")), NSException);
}

// The empty range sits at 4 and the other runs from 2 to 5. Both ends count as included, so 2 and
// 5 are in while 1 and 6 are out, and the empty range still includes its single position 4.
TEST(YJEFTextRange, EndsAreIncludedAndAnEmptyRangeSharesItsPosition) {
    Ref<YJEFTextRange> empty = YJEFTextRange::initWithRange_generation(NSMakeRange(4, 0), 3);
    EXPECT_EQ(empty->start(), empty->end());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(empty->start()->generation(), 3u);
    Ref<YJEFTextRange> range = YJEFTextRange::initWithRange_generation(NSMakeRange(2, 3), 1);
    EXPECT_FALSE(range->isEmpty());
    EXPECT_EQ(range->end()->generation(), 1u);
    const struct {
        NSUInteger index;
        bool inEmpty, inRange;
    } cases[] = {{1, false, false}, {2, false, true}, {4, true, true}, {5, false, true}, {6, false, false}};
    for (const auto& c : cases) {
        Ref<YJEFTextPosition> position = YJEFTextPosition::initWithIndex(c.index);
        EXPECT_EQ(empty->includesPosition(position.get()), c.inEmpty) << c.index;
        EXPECT_EQ(range->includesPosition(position.get()), c.inRange) << c.index;
    }
    // A position already inside returns the very same range, with no new object.
    EXPECT_EQ(range->rangeIncludingPosition(YJEFTextPosition::initWithIndex(3).get()).get(), range.get());
    // When the range grows, the outer position brings its own generation and the end that stays
    // keeps its old one: reaching to 0 gives 0+/0 at the start and leaves 5+/1 at the end.
    EXPECT_EQ(range->rangeIncludingPosition(YJEFTextPosition::initWithIndex(0).get())->description()->UTF8String(),
              std::string("0+/0..5+/1"));
    EXPECT_EQ(range->rangeIncludingPosition(YJEFTextPosition::initWithIndex(8).get())->description()->UTF8String(),
              std::string("2+/1..8+/0"));
}

// An editor of plain attributed text whose tokenizer is the platform's over that text.
class TestEditor : public NSObject, public UITextInput, public YJEFTextSpanEditor {
public:
    explicit TestEditor(NSString* text) : text(make<NSMutableAttributedString>(text)) {}
    Ref<NSMutableAttributedString> text;
    std::vector<std::pair<NSRange, Ref<NSObject>>> sets;
    // NSNotFound means nothing has been set yet, so a test can tell a setter that did nothing from
    // one that wrote at index 0.
    NSRange lastSetRange{NSNotFound, 0};

    NSObject* spanEditorObject() override { return this; }
    Ref<NSObject> attribute_inRange(NSString* name, YJEFTextRange* range) override {
        // This must come before the clamp below, because length() - 1 is unsigned and would wrap
        // round for an empty text.
        if (text->length() == 0)
            return nullptr;
        // A range that starts at the end of the text reads the last character: in a text of 9,
        // location 9 becomes 8.
        const NSUInteger at = std::min(range->range().location, text->length() - 1);
        return text->attributesAtIndex_effectiveRange(at, nullptr)->objectForKey(name);
    }
    void setValue_forAttribute_inRange(NSObject* value, NSString* name, YJEFTextRange* range) override {
        // Recorded before the null check, so a call with no range leaves NSNotFound here and
        // changes no text.
        lastSetRange = range ? range->range() : NSMakeRange(NSNotFound, 0);
        if (range)
            setAttribute_value_inRange(text.get(), name, value, range->range());
    }
    // Both bases declare tokenizer(). The qualified call picks the platform's; an unqualified one
    // would call this override again without end.
    UITextInputStringTokenizer* tokenizer() override { return UITextInput::tokenizer(); }

    NSString* textInputText() const override {
        // The caller gets a bare pointer, so the string is held in a member, mutable because this
        // method is const. Each call replaces the string held before.
        plainText = text->string();
        return plainText.get();
    }
    mutable Ref<NSString> plainText;
    NSRange selectedRange() const override { return NSMakeRange(0, 0); }
    void setSelectedRange(NSRange) override {}
    bool replaceCharactersFromInput(NSRange, NSString*) override { return false; }
    CGRect caretRectForPosition(UITextPosition*) override { return CGRectZero; }
    Ref<UITextPosition> closestPositionToPoint(CGPoint) override { return nullptr; }
    UIView* textInputView() override { return nullptr; }
    bool hasText() override { return text->length() > 0; }
    void insertText(NSString*) override {}
    void deleteBackward() override {}
};

// Equality ignores the generation but depends on which object is asked. A span wants another span
// over the same editor, while a plain range compares only the indexes, so span against range is
// false and range against span is true. That makes equal hashes necessary only for equal indexes.
TEST(YJEFTextSpan, EqualityAsksForTheAskersClassAndHashesFollowIt) {
    auto one = make<TestEditor>(NS("some text"));
    auto two = make<TestEditor>(NS("some text"));
    Ref<YJEFTextSpan> span = YJEFTextSpan::initWithRange_generation_editor(NSMakeRange(1, 3), 0, one.get());
    Ref<YJEFTextSpan> same = YJEFTextSpan::initWithRange_generation_editor(NSMakeRange(1, 3), 4, one.get());
    Ref<YJEFTextSpan> otherFrame = YJEFTextSpan::initWithRange_generation_editor(NSMakeRange(1, 3), 0, two.get());
    Ref<YJEFTextRange> plainRange = YJEFTextRange::initWithRange_generation(NSMakeRange(1, 3), 0);
    EXPECT_TRUE(span->isEqual(same.get()));
    EXPECT_EQ(span->hash(), same->hash());
    EXPECT_FALSE(span->isEqual(otherFrame.get()));
    EXPECT_FALSE(span->isEqual(plainRange.get()));
    EXPECT_TRUE(plainRange->isEqual(span.get()));
    EXPECT_FALSE(plainRange->isEqual(nullptr));
    EXPECT_FALSE(plainRange->isEqualToRange(nullptr));
    EXPECT_EQ(plainRange->hash(), YJEFTextRange::initWithRange_generation(NSMakeRange(1, 3), 9)->hash());
    // Location and length swapped must hash differently, which a simple sum of the two would fail.
    EXPECT_NE(plainRange->hash(), YJEFTextRange::initWithRange_generation(NSMakeRange(3, 1), 0)->hash());
    // Widening a span has to yield a span with the same editor, not a plain range, or the result
    // could no longer read or set attributes.
    Ref<YJEFTextRange> widened = span->rangeIncludingPosition(YJEFTextPosition::initWithIndex(0).get());
    EXPECT_TRUE(cast<YJEFTextSpan>(widened.get()));
    EXPECT_EQ(cast<YJEFTextSpan>(widened.get())->frame(), one.get());
}

TEST(YJEFTextSpan, ColoursFontsAndLinesReadAndSetThroughTheFrame) {
    auto editor = make<TestEditor>(NS("some text"));
    Ref<YJEFTextSpan> span = YJEFTextSpan::initWithRange_generation_editor(NSMakeRange(0, 4), 0, editor.get());
    EXPECT_FALSE(span->colorForInspectorSlice(nullptr));
    EXPECT_FALSE(span->fontDescriptorForInspectorSlice(nullptr));
    EXPECT_EQ(span->fontSizeForInspectorSlice(nullptr), 0);
    // A size can only be applied to an existing font. With none in the text the call must not
    // reach the editor at all, which the untouched lastSetRange shows.
    span->setFontSize_fromInspectorSlice(20, nullptr);
    EXPECT_FALSE(editor->text->attributesAtIndex_effectiveRange(0, nullptr)->objectForKey(kCTFontAttributeName))
        << "no font, no change";
    EXPECT_EQ(editor->lastSetRange.location, NSUInteger(NSNotFound));
    EXPECT_EQ(span->preferenceKeyForInspectorSlice(nullptr), nullptr);

    Ref<HVColor> red = HVColor::colorWithCGColor(UIColor::colorWithRed_green_blue_alpha(1, 0, 0, 1)->CGColor());
    span->setColor_fromInspectorSlice(red.get(), nullptr);
    EXPECT_TRUE(span->colorForInspectorSlice(nullptr)->isEqual(red.get()));
    EXPECT_EQ(editor->lastSetRange.length, 4u);

    Ref<CTFont> font = CTFontCreateWithName(NS("Helvetica"), 14, nullptr);
    span->setFontDescriptor_fromInspectorSlice(WJFontDescriptor::initWithFont(font.get()).get(), nullptr);
    EXPECT_EQ(span->fontSizeForInspectorSlice(nullptr), 14);
    EXPECT_EQ(span->fontDescriptorForInspectorSlice(nullptr)->font()->size(), 14);
    // Now that the span has a font of 14 points, the same call that did nothing before takes
    // effect.
    span->setFontSize_fromInspectorSlice(20, nullptr);
    EXPECT_EQ(span->fontSizeForInspectorSlice(nullptr), 20);

    EXPECT_EQ(span->underlineStyleForInspectorSlice(nullptr), 0);
    span->setUnderlineStyle_fromInspectorSlice(kCTUnderlineStyleDouble, nullptr);
    EXPECT_EQ(span->underlineStyleForInspectorSlice(nullptr), kCTUnderlineStyleDouble);
    span->setStrikethroughStyle_fromInspectorSlice(1, nullptr);
    EXPECT_EQ(span->strikethroughStyleForInspectorSlice(nullptr), 1);
    EXPECT_TRUE(editor->text->attributesAtIndex_effectiveRange(0, nullptr)->objectForKey(WJStrikethroughStyleAttributeName));
    // The span covers indexes 0 to 3 of "some text", so index 5, inside the second word, must stay
    // without an underline.
    EXPECT_FALSE(editor->text->attributesAtIndex_effectiveRange(5, nullptr)->objectForKey(kCTUnderlineStyleAttributeName))
        << "outside the span";
}

// Paragraph styles are widened to whole paragraphs, newline included. The text splits into 0 to 9,
// 9 to 18 and 18 to 23.
TEST(YJEFTextSpan, ParagraphStylesCoverWholeParagraphs) {
    auto editor = make<TestEditor>(NS("one para\ntwo para\nthree"));
    EXPECT_EQ(YJEFTextSpan::initWithRange_generation_editor(NSMakeRange(1, 1), 0, editor.get())
                  ->paragraphStyleForInspectorSlice(nullptr)
                  .get(),
              WJParagraphStyle::defaultParagraphStyle());
    Ref<WJMutableParagraphStyle> centred = make<WJMutableParagraphStyle>();
    centred->setAlignment(kCTTextAlignmentCenter);
    // A span of {4, 8} ends at 12, inside the second paragraph, so both are set: {0, 18}. One of
    // {2, 7} ends exactly at 9, where the second paragraph starts, and must not draw it in.
    const struct {
        const char* name;
        NSRange span;
        NSRange set;
    } cases[] = {
        {"inside one paragraph", {1, 2}, {0, 9}},
        {"from one paragraph into the next", {4, 8}, {0, 18}},
        {"ending at the next paragraph's start", {2, 7}, {0, 9}},
        {"in the last paragraph", {20, 1}, {18, 5}},
    };
    // The cases share one editor, so earlier styles stay in the text; the recorded range is what
    // tells each case's own effect apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<YJEFTextSpan> span = YJEFTextSpan::initWithRange_generation_editor(c.span, 0, editor.get());
        span->setParagraphStyle_fromInspectorSlice(centred.get(), nullptr);
        EXPECT_EQ(editor->lastSetRange.location, c.set.location);
        EXPECT_EQ(editor->lastSetRange.length, c.set.length);
        EXPECT_EQ(span->paragraphStyleForInspectorSlice(nullptr)->alignment(), kCTTextAlignmentCenter);
    }
}

// An empty text has no paragraph to widen to, yet the setter must still reach the editor. Since
// lastSetRange starts at NSNotFound, a location of 0 proves that it did.
TEST(YJEFTextSpan, WithNoParagraphFoundTheStyleGoesOverTheSpanItself) {
    auto editor = make<TestEditor>(NS(""));
    Ref<YJEFTextSpan> span = YJEFTextSpan::initWithRange_generation_editor(NSMakeRange(0, 0), 0, editor.get());
    span->setParagraphStyle_fromInspectorSlice(WJParagraphStyle::defaultParagraphStyle(), nullptr);
    EXPECT_EQ(editor->lastSetRange.location, 0u);
    EXPECT_EQ(editor->lastSetRange.length, 0u);
}

}  // namespace
