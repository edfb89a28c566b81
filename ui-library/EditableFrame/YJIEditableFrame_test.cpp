/*
 * Checks what editing does to the frame's text, caret, generation number and listeners. A test
 * typically sets the text, attaches an EditableFrameTrace, edits, and compares the recorded event
 * names in order; the trace comes after the setup so that setup events stay out of its list.
 * Typing, calls by the program and direct changes to the storage each produce their own set of
 * events, and the tests pin down those differences. Ranges carry the generation they were made
 * under, so some tests also use ranges that have become stale.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CoreText/CoreText.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/EditableFrame/TestSupport/EditableFrameTrace.h"
#include "ui-library/TextLayout/YJITextLayoutFunctions.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

using yji_test::attributes;
using yji_test::helvetica;
using yji_test::plain;
using vorn_test::EditableFrameTrace;
using vorn_test::utf8;

// Reads the storage and not the laid-out snapshot, so it needs no layout first and shows
// superscripts as their real characters.
std::string textOf(YJIEditableFrame* frame) { return utf8(frame->textStorage()->string().get()); }

// Gives each test an empty frame inside the fixture's window. The frame is not yet first
// responder; tests that need the keyboard ask for that themselves.
class YJIEditableFrameEditing : public vorn_test::ToolkitFixture {
protected:
    YJIEditableFrameEditing() {
        frame = make<YJIEditableFrame>(CGRectMake(0, 0, 300, 200));
        window->addSubview(frame.get());
    }
    Ref<YJIEditableFrame> frame;
};

TEST_F(YJIEditableFrameEditing, TypingFillsDefaultsAndTellsInOrderWhileReplacingTheTextTellsNoObserver) {
    Ref<UIColor> green = UIColor::greenColor();
    frame->setTextColor(green.get());
    // Made after the colour is set, so the first list holds just the events of typing.
    EditableFrameTrace trace(frame.get());
    const uint32_t generation = frame->generation();
    frame->insertText(NS("a"));
    // The delegate is asked before the text changes and the notification comes last. Typing sends
    // no textWillChange or textDidChange, which appear when the program changes the text.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"shouldInsert a", "contentsChanged", "didChangeNotification"}));
    EXPECT_EQ(frame->generation(), generation + 1);
    NSDictionary* typed = frame->textStorage()->attributesAtIndex_effectiveRange(0, nullptr);
    // No font was ever set, so the typed letter gets the global default, while its colour comes
    // from the frame's text colour, stored as a CGColor.
    EXPECT_EQ(typed->objectForKey(kCTFontAttributeName), YJIGlobalDefaultFont());
    EXPECT_EQ(typed->objectForKey(kCTForegroundColorAttributeName), green->CGColor());
    EXPECT_EQ(frame->selectedRange(), NSMakeRange(1, 0));

    trace.events.clear();
    trace.allowInsert = false;
    frame->insertText(NS("b"));
    EXPECT_EQ(trace.events, (std::vector<std::string>{"shouldInsert b"})) << "a refusal is silent";
    EXPECT_EQ(textOf(frame.get()), "a");

    trace.events.clear();
    frame->setAttributedText(plain(u"new text").get());
    // Replacing the text brackets the selection change for the input delegate, but sends neither
    // contentsChanged nor the notification.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"textWillChange", "selectionChanged", "textDidChange"}));
    EXPECT_EQ(frame->selectedRange(), NSMakeRange(8, 0)) << "the caret goes to the end";
}

// The text is "ab" followed by the attachment character at index 2, so the first letter typed
// lands at 3.
TEST_F(YJIEditableFrameEditing, TypingAttributesLastUntilTheCaretMovesAndNeverContinueAnAttachment) {
    Ref<CTFont> big = helvetica(30);
    Ref<NSMutableAttributedString> text = plain(u"ab");
    text->appendAttributedString(
        make<NSAttributedString>(NS("\uFFFC"), attributes({{kCTFontAttributeName, big.get()},
                                                           {WJAttachmentAttributeName, NS("cell")}})
                                                   .get())
            .get());
    frame->setAttributedText(text.get());
    // After the attachment: its font carries on, the attachment does not.
    frame->insertText(NS("x"));
    NSDictionary* typed = frame->textStorage()->attributesAtIndex_effectiveRange(3, nullptr);
    EXPECT_EQ(typed->objectForKey(kCTFontAttributeName), big.get());
    EXPECT_FALSE(typed->objectForKey(WJAttachmentAttributeName));

    Ref<CTFont> small = helvetica(8);
    // The selection is an empty range, so no stored character changes: the font is kept for the
    // next typing, and reading the attribute over the same selection answers it.
    frame->setValue_forAttribute_inRange(small.get(), kCTFontAttributeName, frame->selection());
    EXPECT_EQ(frame->attribute_inRange(kCTFontAttributeName, frame->selection()).get(), small.get());
    frame->insertText(NS("y"));
    EXPECT_EQ(frame->textStorage()->attributesAtIndex_effectiveRange(4, nullptr)->objectForKey(kCTFontAttributeName),
              small.get());
    // Moving the caret forgets them: typing takes the character before the caret.
    frame->setValue_forAttribute_inRange(small.get(), kCTFontAttributeName, frame->selection());
    // The small font set just above is dropped here, and "z" takes its attributes from the "a"
    // before the caret.
    frame->setSelectedRange(NSMakeRange(1, 0));
    frame->insertText(NS("z"));
    // The three bytes in the middle are the attachment character U+FFFC in UTF-8.
    EXPECT_EQ(textOf(frame.get()), "azb\xef\xbf\xbcxy");
    EXPECT_NE(frame->textStorage()->attributesAtIndex_effectiveRange(1, nullptr)->objectForKey(kCTFontAttributeName),
              small.get());
}

// Each case is one visible character of several UTF-16 units after an "a". Removing a single unit
// would leave half a surrogate pair, a dangling joiner or a bare base letter.
TEST_F(YJIEditableFrameEditing, BackspaceRemovesWholeCharacters) {
    const struct {
        const char* name;
        std::u16string text;
        std::u16string left;
    } cases[] = {
        {"surrogate pair", u"a\U0001F600", u"a"},
        {"emoji with modifier", u"a\U0001F44D\U0001F3FD", u"a"},
        {"ZWJ sequence", u"a\U0001F469\u200D\U0001F4BB", u"a"},
        {"flag", u"a\U0001F1EB\U0001F1F7", u"a"},
        {"combining marks", u"ae\u0301\u0323", u"a"},
        {"Hangul syllable from jamo", u"a\u1100\u1161\u11A8", u"a"},
    };
    for (const auto& c : cases) {
        frame->setAttributedText(plain(c.text).get());
        // No caret is set, because replacing the text has already put it at the end.
        frame->deleteBackward();
        EXPECT_TRUE(frame->textStorage()->characters() == c.left) << c.name;
        EXPECT_EQ(frame->selectedRange(), NSMakeRange(1, 0)) << c.name;
    }
}

TEST_F(YJIEditableFrameEditing, BackspaceAtTheStartAsksTheDelegateAndDoesNothing) {
    frame->setAttributedText(plain(u"ab").get());
    frame->setSelectedRange(NSMakeRange(0, 0));
    EditableFrameTrace trace(frame.get());
    const uint32_t generation = frame->generation();
    frame->deleteBackward();
    // The delegate is still asked, with the caret's index 0, but no change event follows and the
    // generation stays as it was.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"shouldDelete 0"}));
    EXPECT_EQ(frame->generation(), generation);
    EXPECT_EQ(textOf(frame.get()), "ab");
}

TEST_F(YJIEditableFrameEditing, MarkedTextSelectsWithinItOrElseAfterIt) {
    const struct {
        // Counted from the start of the marked text, while the expected range is counted from the
        // start of the whole text. With "x" in front, 2 within "ka" becomes 1 + 2 = 3. A selection
        // that does not fit in the two marked characters, like 5, puts the caret after them, also
        // at 3. For the wrapping case, 1 + NSUIntegerMax gives 0, which a plain sum would accept
        // as inside.
        NSRange selected;
        NSRange expected;
    } cases[] = {
        {NSMakeRange(2, 0), NSMakeRange(3, 0)},
        {NSMakeRange(1, 1), NSMakeRange(2, 1)},
        {NSMakeRange(5, 0), NSMakeRange(3, 0)},
        // A length that wraps around when added to the location is not within the text.
        {NSMakeRange(1, NSUIntegerMax), NSMakeRange(3, 0)},
    };
    for (const auto& c : cases) {
        frame->setAttributedText(plain(u"x").get());
        frame->setMarkedText_selectedRange(NS("ka"), c.selected);
        EXPECT_EQ(textOf(frame.get()), "xka");
        EXPECT_EQ(frame->selectedRange(), c.expected) << c.selected.location << "," << c.selected.length;
        ASSERT_TRUE(frame->markedTextRange());
        // The marked range covers just "ka", not the "x" that was there before.
        EXPECT_EQ(frame->markedTextRange()->nsRange(), NSMakeRange(1, 2));
    }
    // The next marked text replaces the marked range; typing commits it.
    frame->setMarkedText_selectedRange(NS("\u304B"), NSMakeRange(1, 0));
    // The typed character takes the place of the marked one, so the text is two characters long
    // and not three.
    frame->insertText(NS("\u52A0"));
    EXPECT_TRUE(frame->textStorage()->characters() == u"x\u52A0");
    EXPECT_FALSE(frame->markedTextRange());
}

TEST_F(YJIEditableFrameEditing, ReturnKeyOtherThanDefaultEndsEditingOnTheNextTurn) {
    frame->setAttributedText(plain(u"ab").get());
    frame->setReturnKeyType(UIReturnKeyDone);
    ASSERT_TRUE(frame->becomeFirstResponder());
    ASSERT_TRUE(frame->isEditing());
    // With a return key other than the default, the newline is a request to finish and is not put
    // in the text.
    frame->insertText(NS("\n"));
    EXPECT_EQ(textOf(frame.get()), "ab");
    EXPECT_TRUE(frame->isEditing()) << "not within the call";
    // Lets the host run its next turn, where the postponed end of editing and the loss of first
    // responder take place.
    host.advance(0.01);
    EXPECT_FALSE(frame->isEditing());
    EXPECT_FALSE(frame->isFirstResponder());
}

// "ab" has one font and "c" a larger one, so the answer at the end of the text shows which
// character was read.
TEST_F(YJIEditableFrameEditing, AttributeChangesClipToTheTextAndReadingAtTheEndAnswersTheLastCharacter) {
    Ref<CTFont> big = helvetica(30);
    frame->setAttributedText(yji_test::text({{u"ab", attributes({{kCTFontAttributeName, helvetica().get()}})},
                                             {u"c", attributes({{kCTFontAttributeName, big.get()}})}})
                                 .get());
    EditableFrameTrace trace(frame.get());
    Ref<UIColor> red = UIColor::redColor();
    // The range 1 to 51 is cut to 1 to 3, so "b" and "c" turn red and nothing is read past the
    // end.
    frame->setValue_forAttribute_inRange(red->CGColor(), kCTForegroundColorAttributeName,
                                         YJEFTextRange::initWithRange_generation(NSMakeRange(1, 50), 1).get());
    // Changing stored attributes tells the input delegate around the change and then the
    // observers, unlike replacing the text, which leaves the observers out. No selectionChanged
    // appears, since the selection stays put.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"textWillChange", "textDidChange", "contentsChanged",
                                                      "didChangeNotification"}));
    EXPECT_EQ(frame->selectedRange(), NSMakeRange(3, 0)) << "the selection is kept";
    EXPECT_EQ(frame->textStorage()->attributesAtIndex_effectiveRange(2, nullptr)->objectForKey(
                  kCTForegroundColorAttributeName),
              red->CGColor());

    Ref<YJEFTextRange> atEnd = YJEFTextRange::initWithRange_generation(NSMakeRange(3, 0), frame->generation());
    // Moves the caret away, so that the empty range at 3 is not the selection, whose typing
    // attributes could answer in place of the stored ones.
    frame->setSelectedRange(NSMakeRange(0, 0));
    EXPECT_EQ(frame->attribute_inRange(kCTFontAttributeName, atEnd.get()).get(), big.get());
    Ref<YJEFTextRange> effective;
    EXPECT_EQ(frame->attribute_atPosition_effectiveRange(kCTFontAttributeName, atEnd->start(), &effective).get(), big.get());
    ASSERT_TRUE(effective);
    // The effective range is the run of the character that was read, "c" at 2, although the
    // position asked about was 3.
    EXPECT_EQ(effective->range(), NSMakeRange(2, 1));
}

TEST_F(YJIEditableFrameEditing, OutsideChangesRaiseTheGenerationAndClipTheSelectionWithOrWithoutASnapshot) {
    for (const bool laidOut : {false, true}) {
        frame->setAttributedText(plain(u"hello world").get());
        if (laidOut)
            frame->layoutIfNeeded();
        // The snapshot exists only once the text has been laid out, which is what separates the
        // two rounds.
        ASSERT_EQ(frame->immutableContent() != nullptr, laidOut);
        EditableFrameTrace trace(frame.get());
        const uint32_t generation = frame->generation();
        // Edits the storage behind the frame's back: "hello world" becomes "he", and the caret at
        // 11 is cut to 2.
        frame->textStorage()->deleteCharactersInRange(NSMakeRange(2, 9));
        EXPECT_EQ(frame->generation(), generation + 1) << laidOut;
        EXPECT_EQ(frame->selectedRange(), NSMakeRange(2, 0)) << laidOut;
        EXPECT_EQ(trace.events.size(), laidOut ? 2u : 0u) << "contents changed and the notification, with a snapshot";
        // Operations with positions made before the change stay within the text.
        Ref<YJEFTextRange> stale = YJEFTextRange::initWithRange_generation(NSMakeRange(1, 10), generation);
        EXPECT_EQ(utf8(frame->textInRange(stale.get()).get()), "e");
        frame->replaceRange_withText(stale.get(), NS("i!"));
        EXPECT_EQ(textOf(frame.get()), "hi!");
        EXPECT_EQ(frame->selectedRange(), NSMakeRange(3, 0));
    }
}

// In the storage "x" is 0, the digits 1 to 3, "y" 4 and "z" 5. The layout shows the three digits
// as one placeholder, so past them a layout index is 2 less than the storage index. Carets, taps
// and edits all speak in storage indexes, and leaving out the translation would place them two
// characters off.
TEST_F(YJIEditableFrameEditing, TypingAfterASuperscriptAddressesWhatIsShown) {
    Ref<NSMutableDictionary> superscript = attributes({{kCTFontAttributeName, helvetica(24).get()},
                                                        {kCTSuperscriptAttributeName, NSNumber::numberWithInt(1).get()}});
    frame->setAttributedText(yji_test::text({{u"x", attributes({{kCTFontAttributeName, helvetica(24).get()}})},
                                             {u"123", superscript},
                                             {u"yz", attributes({{kCTFontAttributeName, helvetica(24).get()}})}})
                                 .get());
    frame->layoutIfNeeded();
    ASSERT_EQ(frame->immutableContent()->length(), 5u) << "the superscript shows as one placeholder";
    // The caret after "y" stands right of the caret after the superscript, and a tap there hits "y".
    Ref<YJEFTextPosition> afterSuperscript = YJEFTextPosition::initWithIndex(4);
    Ref<YJEFTextPosition> afterY = YJEFTextPosition::initWithIndex(5);
    const CGRect caret = frame->caretRectForPosition(afterY.get());
    EXPECT_GT(caret.origin.x, frame->caretRectForPosition(afterSuperscript.get()).origin.x);
    // Taps exactly where the caret after "y" was drawn, so index to point and point back to index
    // have to agree.
    Ref<UITextPosition> tapped = frame->closestPositionToPoint(CGPointMake(caret.origin.x, CGRectGetMidY(caret)));
    EXPECT_EQ(tapped->offset(), 5);
    frame->setSelectedRange(NSMakeRange(5, 0));
    frame->insertText(NS("!"));
    EXPECT_EQ(textOf(frame.get()), "x123y!z");
    frame->layoutIfNeeded();
    // The caret after the "!" must be right of where the caret after "y" stood, which shows that
    // the new layout was translated afresh.
    EXPECT_GT(frame->caretRectForPosition(YJEFTextPosition::initWithIndex(6).get()).origin.x, caret.origin.x);
    frame->deleteBackward();
    EXPECT_EQ(textOf(frame.get()), "x123yz");
}

}  // namespace

namespace {

TEST_F(YJIEditableFrameEditing, HostScriptsTypeKeysAndComposeIntoTheFirstResponder) {
    frame->setAttributedText(plain(u"first line\nsecond").get());
    // The script sends its keys to the first responder, so without this the frame would receive
    // none of them.
    ASSERT_TRUE(frame->becomeFirstResponder());
    EditableFrameTrace trace(frame.get());
    // Typed at the end, one letter taken back, up a line, then a composition committed.
    run("text \"ab\"\nkey Backspace down\nkey Backspace up\nkey Up down\nkey Up up\n"
        "marked \"k\" 1 0\nmarked \"\xe3\x81\x8b\" 1 0\ntext \"\xe5\x8a\xa0\"\nkey Return down\nkey Return up\n");
    // "seconda" is about as wide as "first line": up from its end is the end of the first line.
    EXPECT_EQ(textOf(frame.get()), "first line\xe5\x8a\xa0\n\nseconda");
    // The end of the first line is 10; the committed character moves the caret to 11 and the
    // newline to 12.
    EXPECT_EQ(frame->selectedRange(), NSMakeRange(12, 0));
    EXPECT_FALSE(frame->markedTextRange());
    const std::vector<std::string>& e = trace.events;
    // Moving up changes no text and key releases do nothing further, so neither adds to the count.
    EXPECT_EQ(std::count(e.begin(), e.end(), "didChangeNotification"), 6)
        << "the text typed, a delete, two compositions, the commit and the newline";
    EXPECT_EQ(e.front(), "shouldInsert ab");
    // The number is the caret before the deletion: 17 characters plus the two typed.
    EXPECT_NE(std::find(e.begin(), e.end(), "shouldDelete 19"), e.end());
}

}  // namespace

namespace {

TEST_F(YJIEditableFrameEditing, ANewStorageIsFollowedAndTheOldOneNoLonger) {
    frame->setAttributedText(plain(u"old").get());
    // Holds a reference, so the old storage outlives its replacement and can still be edited
    // below.
    Ref<WJTextStorage_> old = frame->textStorage();
    frame->setTextStorage(old.get());
    EXPECT_EQ(frame->textStorage(), old.get()) << "the same storage again changes nothing";

    Ref<WJTextStorage_> fresh = cast<WJTextStorage_>(WJTextStorage_::classObject()->createInstance());
    fresh->replaceCharactersInRange_withAttributedString(NSMakeRange(0, 0), plain(u"fresh text").get());
    const uint32_t generation = frame->generation();
    frame->setTextStorage(fresh.get());
    EXPECT_EQ(frame->generation(), generation + 1);
    EXPECT_EQ(frame->selectedRange(), NSMakeRange(10, 0));
    // Direct changes to a storage are announced only when a snapshot exists. Without this layout
    // the list would stay empty for the old storage in either case, and its silence would prove
    // nothing.
    frame->layoutIfNeeded();
    EditableFrameTrace trace(frame.get());
    old->replaceCharactersInRange_withString(NSMakeRange(0, 3), NS("ignored"));
    EXPECT_TRUE(trace.events.empty());
    // The same kind of edit on the new storage does arrive, so the silence before it came from the
    // old storage being let go.
    fresh->replaceCharactersInRange_withString(NSMakeRange(0, 5), NS("new"));
    EXPECT_EQ(trace.events, (std::vector<std::string>{"contentsChanged", "didChangeNotification"}));
    EXPECT_EQ(textOf(frame.get()), "new text");
}

// The selected "one" stays in the text: " two" goes in at 3, after the selection, and the caret
// ends at 3 + 4 = 7.
TEST_F(YJIEditableFrameEditing, InsertingAfterTheSelectionKeepsTheInsertedAttributesAndTellsTheInputDelegateAround) {
    frame->setAttributedText(plain(u"one three").get());
    frame->setSelectedRange(NSMakeRange(0, 3));
    Ref<CTFont> big = helvetica(30);
    EditableFrameTrace trace(frame.get());
    trace.allowInsert = false;  // not typed: the delegate is not asked
    frame->insertAfterSelection(
        make<NSAttributedString>(NS(" two"), attributes({{kCTFontAttributeName, big.get()}}).get()).get());
    EXPECT_EQ(textOf(frame.get()), "one two three");
    EXPECT_EQ(frame->selectedRange(), NSMakeRange(7, 0));
    // Index 4 is the "t" of the inserted "two", which keeps its own large font and does not take
    // that of the text before it.
    EXPECT_EQ(frame->textStorage()->attributesAtIndex_effectiveRange(4, nullptr)->objectForKey(kCTFontAttributeName),
              big.get());
    EXPECT_EQ(trace.events.front(), "textWillChange");
    EXPECT_EQ(trace.events.back(), "textDidChange");
}

}  // namespace
