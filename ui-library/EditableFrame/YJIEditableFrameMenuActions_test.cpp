/*
 * Drives an editable frame's menu commands and checks the text, selection and pasteboard they
 * leave behind. A test sets its text with `edit` or `setAttributedText`, places a range as
 * location and length, runs one action and reads the state back. The pasteboard is shared between
 * actions, so text put there in one step is still there for the next. The later tests go past the
 * commands to which of them the menu offers, the spans that restyle attribute runs, and the
 * accessibility elements made from laid-out lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/CoreText/CoreText.h"
#include "platform/UIKit/UIAccessibility.h"
#include "ui-library/EditableFrame/TestSupport/EditableFrameTrace.h"
#include "ui-library/EditableFrame/TestSupport/EditingFrameFixture.h"
#include "ui-library/EditableFrame/YJEFTextSpan.h"

namespace {

using vorn_test::utf8;
using yji_test::attributes;
using yji_test::helvetica;

class YJIEditableFrameMenuActionsTest : public vorn_test::EditingFrameFixture {
protected:
    std::string text() { return utf8(frame->textStorage()->string().get()); }
    std::string pasteboardText() { return utf8(UIPasteboard::generalPasteboard()->string().get()); }
};

TEST_F(YJIEditableFrameMenuActionsTest, CopyCutAndDeleteWorkOnTheSelectionAndAnEmptyOneCopiesNothing) {
    edit(u"hello world");
    // Seeded so that a copy that does nothing can be told from one that empties the pasteboard.
    UIPasteboard::generalPasteboard()->setString(NS("kept"));
    select(3, 0);
    frame->copy_(nullptr);
    EXPECT_EQ(pasteboardText(), "kept") << "a caret leaves what was copied before";
    select(6, 5);
    frame->copy_(nullptr);
    EXPECT_EQ(pasteboardText(), "world");
    select(0, 6);
    // Created just before the cut, after the edits and copies, so the first and last events are
    // those of the cut. What happens between the two is left open.
    vorn_test::EditableFrameTrace trace(frame.get());
    frame->cut_(nullptr);
    EXPECT_EQ(pasteboardText(), "hello ");
    EXPECT_EQ(text(), "world");
    EXPECT_EQ(trace.events.front(), "textWillChange");
    EXPECT_EQ(trace.events.back(), "textDidChange");
    select(0, 0);
    frame->delete_(nullptr);
    EXPECT_EQ(text(), "world") << "deleting a caret deletes nothing";
}

// Claims rich text for any pasteboard and hands back whatever the test stored in `rich`, without
// looking at the pasteboard itself.
class RichPaste : public YJIEditableFrameDelegate {
public:
    bool answersReadAttributedString() const override { return true; }
    Ref<NSAttributedString> readAttributedStringFromPasteboard_forTextView(UIPasteboard*, YJIEditableFrame*) override {
        return rich;
    }
    Ref<NSAttributedString> rich;
};

TEST_F(YJIEditableFrameMenuActionsTest, PastingTakesTheDelegatesRichTextFirstAndClipsTheTarget) {
    edit(u"x");
    Ref<CTFont> big = helvetica(30);
    frame->setTypingAttributes(attributes({{kCTFontAttributeName, big.get()}}).get());
    UIPasteboard::generalPasteboard()->setString(NS("abc"));
    frame->paste_(nullptr);
    EXPECT_EQ(text(), "xabc");
    EXPECT_EQ(frame->selectedRange(), NSMakeRange(4, 0));
    // Index 2 is the "b" of "xabc", a pasted character, so its font shows that a plain string
    // takes the typing attributes.
    EXPECT_EQ(frame->textStorage()->attributesAtIndex_effectiveRange(2, nullptr)->objectForKey(kCTFontAttributeName),
              big.get())
        << "in the typing attributes";

    RichPaste delegate;
    // The pasteboard still holds "abc", so both sources are available and the result shows which
    // one wins.
    delegate.rich = make<NSAttributedString>(NS("RICH"), attributes({{kCTFontAttributeName, big.get()}}).get());
    frame->setDelegate(&delegate);
    // Covers "abc" in "xabc". Four characters replace it from index 1, which puts the caret at 5.
    select(1, 3);
    frame->paste_(nullptr);
    EXPECT_EQ(text(), "xRICH") << "the rich text wins over the plain string";
    EXPECT_EQ(frame->selectedRange(), NSMakeRange(5, 0));

    // A selection reaching past the end of a text that shrank from outside.
    frame->textStorage()->replaceCharactersInRange_withString(NSMakeRange(0, 5), NS("ab"));
    // The range ends at 5 but the text is now "ab", so the target shrinks to the single "b" at
    // index 1 and "aRICH" results.
    frame->setSelectedTextRange(YJEFTextRange::initWithRange_generation(NSMakeRange(1, 4), frame->generation()).get());
    frame->paste_(nullptr);
    EXPECT_EQ(text(), "aRICH") << "the target is cut to the text";
    // The delegate is a local that dies before the fixture's frame, so the frame has to let go of
    // it first.
    frame->setDelegate(nullptr);
}

TEST_F(YJIEditableFrameMenuActionsTest, SelectTakesTheWordsAroundTheSelectionOrACharacterNextToACaret) {
    edit(u"one two  three");
    // In "one two  three" the words start at 0, 4 and 9. The range 1+5 ends inside "two" and grows
    // to both whole words, 0 to 7. The caret at 8 touches no word, so it takes the space before
    // it, at 7.
    struct Case {
        const char* what;
        NSRange from;
        NSRange to;
    } cases[] = {
        {"a caret in a word", {5, 0}, {4, 3}},
        {"a range across words", {1, 5}, {0, 7}},
        {"a caret between two spaces", {8, 0}, {7, 1}},
    };
    for (const Case& c : cases) {
        select(c.from.location, c.from.length);
        frame->select_(nullptr);
        EXPECT_EQ(frame->selectedRange(), c.to) << c.what;
    }
    edit(u"  x");
    select(0, 0);
    frame->select_(nullptr);
    EXPECT_EQ(frame->selectedRange(), NSMakeRange(0, 1)) << "at the start: the character after the caret";
}

TEST_F(YJIEditableFrameMenuActionsTest, TheMainMenuOffersWhatTheSelectionAllows) {
    edit(u"abc");
    // Copy and delete need a non-empty selection, while `select:` needs a caret. `selectAll:` is
    // refused once all three characters are selected, and `paste:` depends on the pasteboard.
    struct Case {
        NSRange selection;
        bool pasteboardHasText;
        const char* action;
        bool offered;
    } cases[] = {
        {{0, 0}, false, "copy:", false},  {{0, 1}, false, "copy:", true},     {{0, 1}, false, "delete:", true},
        {{0, 0}, false, "select:", true}, {{0, 1}, false, "select:", false},  {{0, 3}, false, "selectAll:", false},
        {{1, 1}, false, "selectAll:", true}, {{0, 0}, false, "paste:", false}, {{0, 0}, true, "paste:", true},
    };
    for (const Case& c : cases) {
        // Runs before each row so that the row's own flag decides whether there is text to paste.
        clearShared();
        if (c.pasteboardHasText)
            UIPasteboard::generalPasteboard()->setString(NS("p"));
        select(c.selection.location, c.selection.length);
        EXPECT_EQ(frame->canPerformMainMenuAction_withSender(c.action, nullptr), c.offered)
            << c.action << " " << c.selection.location << "+" << c.selection.length;
    }
}

TEST_F(YJIEditableFrameMenuActionsTest, SpansFollowTheAttributeRunsAndChangeEachRun) {
    Ref<NSMutableAttributedString> text = yji_test::plain(u"plain ");
    text->appendAttributedString(
        make<NSAttributedString>(NS("bold"), attributes({{kCTFontAttributeName, helvetica(20).get()}}).get()).get());
    text->appendAttributedString(yji_test::plain(u" plain").get());
    frame->setAttributedText(text.get());
    ASSERT_TRUE(frame->becomeFirstResponder());
    // The runs cover 0 to 6, 6 to 10 and 10 to 16. A selection from 2 to 14 cuts the outer two,
    // giving 2+4, 6+4 and 10+4.
    select(2, 12);
    Ref<NSArray> spans = frame->inspectableTextSpans();
    ASSERT_EQ(spans->count(), 3u);
    const NSRange expected[] = {{2, 4}, {6, 4}, {10, 4}};
    Ref<UIColor> red = UIColor::redColor();
    // The spans are fetched once, so the later ranges must still hold after earlier spans have
    // been recoloured.
    for (NSUInteger i = 0; i < 3; ++i) {
        auto* span = cast<YJEFTextSpan>(spans->objectAtIndex(i));
        EXPECT_EQ(span->range(), expected[i]);
        span->frame()->setValue_forAttribute_inRange(red->CGColor(), kCTForegroundColorAttributeName, span);
    }
    // One index from each span, the last being the final selected character.
    for (NSUInteger index : {2u, 7u, 13u})
        EXPECT_EQ(frame->textStorage()->attributesAtIndex_effectiveRange(index, nullptr)->objectForKey(
                      kCTForegroundColorAttributeName),
                  red->CGColor());

    select(3, 0);
    spans = frame->inspectableTextSpans();
    ASSERT_EQ(spans->count(), 1u);
    EXPECT_EQ(cast<YJEFTextSpan>(spans->objectAtIndex(0))->range(), NSMakeRange(3, 0)) << "the caret's span";
    frame->setSelectedTextRange(nullptr);
    // Without a selection the result is a null array, not an empty one.
    EXPECT_FALSE(frame->inspectableTextSpans());
}

TEST_F(YJIEditableFrameMenuActionsTest, LinesBecomeElementsOnlyWhenAskedAndFollowTheText) {
    edit(u"first\nsecond\n");
    EXPECT_FALSE(frame->isAccessibilityElement());
    EXPECT_EQ(frame->accessibilityElementCount(), 0) << "off at creation";
    frame->setLinesAreIndividuallyAccessible(true);
    ASSERT_EQ(frame->accessibilityElementCount(), 2) << "the added newline's empty line gives none";
    auto* first = cast<UIAccessibilityElement>(frame->accessibilityElementAtIndex(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(utf8(first->accessibilityValue().get()), "first\n");
    EXPECT_TRUE(first->accessibilityTraits() & UIAccessibilityTraitStaticText);
    EXPECT_EQ(first->accessibilityContainer(), frame.get());
    EXPECT_EQ(frame->indexOfAccessibilityElement(first), 0);
    // In window coordinates, the second line below the first, both about the frame's top.
    const CGRect line = first->accessibilityFrame();
    const CGRect next = cast<UIAccessibilityElement>(frame->accessibilityElementAtIndex(1))->accessibilityFrame();
    EXPECT_EQ(line.origin.x, 20);
    EXPECT_NEAR(line.origin.y, 40, 5);
    EXPECT_NEAR(next.origin.y, CGRectGetMaxY(line), 1);
    EXPECT_GT(line.size.width, 0);

    frame->setAttributedText(yji_test::plain(u"only").get());
    // Layout runs before the count, as the elements stand for laid-out lines. The setting made
    // earlier survives the change of text.
    frame->layoutIfNeeded();
    ASSERT_EQ(frame->accessibilityElementCount(), 1);
    // The value ends in a newline that the text set above does not have: the frame adds it.
    EXPECT_EQ(utf8(cast<UIAccessibilityElement>(frame->accessibilityElementAtIndex(0))->accessibilityValue().get()),
              "only\n");
}

}  // namespace
