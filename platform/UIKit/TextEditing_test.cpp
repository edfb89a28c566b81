// Edits and caret moves on text whose characters take more than one UTF-16 unit: each lands on
// a whole character, whatever range or position is handed in.
#include <gtest/gtest.h>

#include <string>

#include "platform/UIKit/TextBoundaries.h"
#include "platform/UIKit/TextEditCommands.h"
#include "platform/UIKit/UITextInputStringTokenizer.h"

namespace {

// The least text input: a string and a selection, edits applied as asked.
class PlainTextInput : public NSObject, public UITextInput {
public:
    // Starts empty rather than unset, so edits and queries work before a test gives it text.
    Ref<NSString> text = NS("");
    NSRange selection{};
    NSString* textInputText() const override { return text.get(); }
    NSRange selectedRange() const override { return selection; }
    // Widening here means a stored selection never splits a character: a caret at 2 in "a", a face
    // and "b" is kept as 1.
    void setSelectedRange(NSRange range) override { selection = wholeCharacterRange(range); }
    bool replaceCharactersFromInput(NSRange range, NSString* replacement) override {
        // Widened before the edit, so a range that touches half a surrogate pair replaces the
        // whole pair.
        range = wholeCharacterRange(range);
        std::u16string characters(text->characters());
        characters.replace(range.location, range.length, replacement->characters());
        text = NSString::stringWithUTF16(characters);
        // The caret lands after the new text: one unit put in at 2 leaves it at 3.
        selection = NSMakeRange(range.location + replacement->length(), 0);
        return true;
    }
    // Made-up geometry of one row with ten points to a UTF-16 unit, so offset 3 stands at x 30.
    // closestPositionToPoint divides by the same ten, and x 35 gives 3 again.
    CGRect caretRectForPosition(UITextPosition* position) override {
        return CGRectMake(CGFloat(position->offset()) * 10, 0, 2, 20);
    }
    Ref<UITextPosition> closestPositionToPoint(CGPoint point) override {
        return UITextPosition::positionWithOffset(static_cast<NSInteger>(point.x / 10));
    }
    UIView* textInputView() override { return nullptr; }
    bool hasText() override { return text->length() > 0; }
    // The qualified name is needed because this member hides the shared function of the same name.
    void insertText(NSString* typed) override { vorn_uikit::insertText(this, typed); }
    void deleteBackward() override { vorn_uikit::deleteBackward(this); }
};

// Samples are written as UTF-8 bytes, but offsets count UTF-16 units: the combining é is three
// bytes and two units.
Ref<NSString> utf8(const char* text) { return NSString::stringWithUTF8String(text); }
// Null becomes a readable word, so a failed lookup shows up as a mismatch instead of a crash.
std::string utf8Of(NSString* text) { return text ? text->UTF8String() : "(null)"; }

// é as e and a combining accent, a face outside the basic plane, a family joined with ZWJs, a flag.
constexpr const char* Combining = "e\xcc\x81";
// Four bytes, two units: a surrogate pair.
constexpr const char* Face = "\xf0\x9f\x98\x80";
// Two units for each of the two people and one for the joiner, five in all.
constexpr const char* Family = "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7";
// Two regional indicators of two units each, four in all.
constexpr const char* Flag = "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7";

// Each row puts the caret somewhere, deletes once and compares what is left. The joined family
// goes in one step, the second of two flags goes without touching the first, and an empty text
// stays empty.
TEST(TextEditing, DeletingBackwardTakesAWholeCharacterWhereverTheCaretWasPut) {
    const struct {
        std::string text;
        // In UTF-16 units, and allowed to lie past the end: 99 in "abc" is brought back to 3, so
        // the c is deleted.
        NSUInteger caret;
        std::string after;
    } cases[] = {
        {std::string("a") + Combining, 3, "a"},
        {std::string("a") + Face, 3, "a"},
        // A caret put between the halves of a pair is taken back to the pair's start.
        {std::string("a") + Face + "b", 2, std::string(Face) + "b"},
        {std::string("x") + Family, 6, "x"},
        {std::string(Flag) + Flag, 8, Flag},
        {"abc", 99, "ab"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        // A new input for each row, so no selection or anchor carries over.
        auto input = make<PlainTextInput>();
        input->text = utf8(c.text.c_str());
        input->setSelectedRange(NSMakeRange(c.caret, 0));
        input->deleteBackward();
        EXPECT_EQ(utf8Of(input->text.get()), c.after) << c.text << " at " << c.caret;
    }
}

// The boundaries are 0, 1, 6, 7 and 9. The carets show each step crossing a whole character, and
// later moves show which end of the selection travels.
TEST(TextEditing, ArrowsStepOverWholeCharactersAndShiftExtendsFromTheAnchor) {
    auto input = make<PlainTextInput>();
    input->text = utf8((std::string("a") + Family + "b" + Combining).c_str());  // a, 5 units, b, 2 units
    input->setSelectedRange(NSMakeRange(0, 0));
    std::vector<NSUInteger> carets;
    for (int i = 0; i < 5; ++i) {
        vorn_uikit::moveSelection(input.get(), "Right", false);
        carets.push_back(input->selection.location);
    }
    // The fifth press finds nothing to the right and stays at the end, 9.
    EXPECT_EQ(carets, (std::vector<NSUInteger>{1, 6, 7, 9, 9}));
    vorn_uikit::moveSelection(input.get(), "Left", true);
    vorn_uikit::moveSelection(input.get(), "Left", true);
    // The first Left anchors at 9 and moves the other end to 7; the second takes it to 6, over the
    // b.
    EXPECT_EQ(input->selection, NSMakeRange(6, 3));
    vorn_uikit::moveSelection(input.get(), "Right", true);
    // Right moves the same end back from 6 to 7, so the selection shrinks and the anchor stays at
    // 9.
    EXPECT_EQ(input->selection, NSMakeRange(7, 2));
    vorn_uikit::moveSelection(input.get(), "Left", false);
    // A plain Left collapses to the selection's left edge, 7, without stepping on to 6.
    EXPECT_EQ(input->selection, NSMakeRange(7, 0));
    vorn_uikit::moveSelection(input.get(), "Home", true);
    // The selection was a bare caret, so Home takes 7 as the new anchor and selects back to 0.
    EXPECT_EQ(input->selection, NSMakeRange(0, 7));
}

// The face fills units 2 and 3 of six. Ranges that begin or end at 3 cut it in half and must come
// back as the whole face, while 50 to 60 lies past the end and gives nothing.
TEST(TextEditing, RangesFromTheInputSystemAreClampedAndWidenedToWholeCharacters) {
    auto input = make<PlainTextInput>();
    input->text = utf8((std::string("ab") + Face + "cd").c_str());  // a b [2 3] c d
    const struct {
        NSInteger start, end;
        const char* text;
    } cases[] = {
        {0, 2, "ab"}, {3, 4, Face}, {2, 3, Face}, {4, 100, "cd"}, {50, 60, ""}, {-5, 1, "a"},
    };
    for (const auto& c : cases) {
        // A negative start is raised to 0 here, before the range is made; an end past the text is
        // left for the input to clamp.
        Ref<UITextRange> range = make<UITextRange>(std::max<NSInteger>(0, c.start), c.end);
        EXPECT_EQ(utf8Of(input->textInRange(range.get()).get()), c.text) << c.start << "-" << c.end;
    }
    // An empty range inside the pair moves to the pair's start and stays empty, so the X goes in
    // before the face and nothing is removed.
    input->replaceRange_withText(make<UITextRange>(3, 3).get(), NS("X"));
    EXPECT_EQ(utf8Of(input->text.get()), "abX" + std::string(Face) + "cd");
    // Stepping past either end gives no position instead of the nearest valid one; moveSelection
    // relies on this to find the edge.
    EXPECT_FALSE(input->positionFromPosition_offset(input->endOfDocument().get(), 1));
    EXPECT_FALSE(input->positionFromPosition_offset(input->beginningOfDocument().get(), -1));
}

TEST(TextEditing, MarkedTextIsReplacedByTheNextCompositionAndCommittedByInsertedText) {
    auto input = make<PlainTextInput>();
    input->text = NS("ab");
    input->setSelectedRange(NSMakeRange(1, 0));
    // Nothing is marked yet, so the k goes in at the caret. The second call replaces it, leaving
    // one marked unit at 1.
    input->setMarkedText_selectedRange(utf8("k"), NSMakeRange(1, 0));
    input->setMarkedText_selectedRange(utf8("\xe3\x81\x8b"), NSMakeRange(1, 0));  // か
    EXPECT_EQ(utf8Of(input->text.get()), "a\xe3\x81\x8b" "b");
    ASSERT_TRUE(input->markedTextRange());
    EXPECT_EQ(input->markedTextRange()->nsRange(), NSMakeRange(1, 1));
    // Typed text takes the place of the marked unit and ends the composition, so the caret is at 2
    // and nothing is marked.
    input->insertText(utf8("\xe5\x8a\xa0"));  // 加 replaces the composition
    EXPECT_EQ(utf8Of(input->text.get()), "a\xe5\x8a\xa0" "b");
    EXPECT_FALSE(input->markedTextRange());
    EXPECT_EQ(input->selection, NSMakeRange(2, 0));
}

// Offsets used below: Hello is 0-5, world 7-12, the line break is at 13, Next begins at 14 and the
// text ends at 23.
TEST(TextEditing, TheTokenizerFindsWordsParagraphsAndTheDocument) {
    auto input = make<PlainTextInput>();
    input->text = NS("Hello, world.\nNext line");
    UITextInputStringTokenizer* tokenizer = input->tokenizer();
    auto at = [](NSInteger offset) { return UITextPosition::positionWithOffset(offset); };
    // Gives the range as "start-end", or "none", so a failure shows both ends at once.
    auto range = [&](NSInteger offset, UITextGranularity granularity, UITextDirection direction) {
        Ref<UITextRange> found =
            tokenizer->rangeEnclosingPosition_withGranularity_inDirection(at(offset).get(), granularity, direction);
        return found ? std::to_string(found->start()->offset()) + "-" + std::to_string(found->end()->offset()) : "none";
    };
    EXPECT_EQ(range(2, UITextGranularityWord, UITextStorageDirectionForward), "0-5");
    // Offset 5 is the edge between Hello and the comma, so the direction decides: backward finds
    // the word, forward finds punctuation and no word.
    EXPECT_EQ(range(5, UITextGranularityWord, UITextStorageDirectionBackward), "0-5");
    EXPECT_EQ(range(5, UITextGranularityWord, UITextStorageDirectionForward), "none");
    EXPECT_EQ(range(16, UITextGranularityParagraph, UITextStorageDirectionForward), "14-23");
    // The line takes in its line break at 13, so it ends where the next one starts.
    EXPECT_EQ(range(3, UITextGranularityLine, UITextStorageDirectionForward), "0-14");
    EXPECT_EQ(range(3, UITextGranularityDocument, UITextStorageDirectionForward), "0-23");
    // Going forward, the end of a word counts as a boundary; going backward from the same place it
    // does not.
    EXPECT_TRUE(tokenizer->isPosition_atBoundary_inDirection(at(5).get(), UITextGranularityWord,
                                                             UITextStorageDirectionForward));
    EXPECT_FALSE(tokenizer->isPosition_atBoundary_inDirection(at(5).get(), UITextGranularityWord,
                                                              UITextStorageDirectionBackward));
    Ref<UITextPosition> next = tokenizer->positionFromPosition_toBoundary_inDirection(
        at(5).get(), UITextGranularityWord, UITextStorageDirectionForward);
    // From 5 the next boundary forward is the end of world, 12, and not its start at 7.
    EXPECT_EQ(next->offset(), 12);
    // At the end of the text there is no further boundary, which is what lets a loop over
    // boundaries stop.
    EXPECT_FALSE(tokenizer->positionFromPosition_toBoundary_inDirection(at(23).get(), UITextGranularityCharacter,
                                                                        UITextStorageDirectionForward));
}

}  // namespace
