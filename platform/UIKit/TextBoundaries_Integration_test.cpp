// The tokenizer's character and word units against ICU's own break iterators as Python's binding
// to ICU reports them, on text that is bidirectional, CJK, emoji sequences and combining marks.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UITextInputStringTokenizer.h"

namespace {

// For each line of hex UTF-8 text: "chars" and the character boundaries after 0, then "words" and
// each word's start-end (segments whose rule status is not "none"), offsets in UTF-16 units.
const char* const IcuOracle = R"python(
import sys
sys.path.append('/usr/lib/python3/dist-packages')
from icu import BreakIterator, Locale, UnicodeString
for line in sys.stdin:
    text = UnicodeString(bytes.fromhex(line.strip()).decode('utf-8'))
    chars = BreakIterator.createCharacterInstance(Locale.getRoot())
    chars.setText(text)
    print('chars ' + ' '.join(str(b) for b in chars if b > 0))
    words = BreakIterator.createWordInstance(Locale.getRoot())
    words.setText(text)
    found, start = [], 0
    for end in words:
        if end > 0 and words.getRuleStatus() >= 100:
            found.append('%d-%d' % (start, end))
        start = end
    print('words ' + ' '.join(found))
)python";

// The least text input the tokenizer needs: a string.
class FixedTextInput : public NSObject, public UITextInput {
public:
    // Has no starting value, so tokenized assigns it before it asks for the tokenizer; hasText
    // reads through it too.
    Ref<NSString> text;
    NSString* textInputText() const override { return text.get(); }
    // Selection, editing and geometry are stubs, since tokenized passes its positions in
    // explicitly and reads back only offsets.
    NSRange selectedRange() const override { return {}; }
    void setSelectedRange(NSRange) override {}
    bool replaceCharactersFromInput(NSRange, NSString*) override { return false; }
    CGRect caretRectForPosition(UITextPosition*) override { return CGRectZero; }
    Ref<UITextPosition> closestPositionToPoint(CGPoint) override { return beginningOfDocument(); }
    UIView* textInputView() override { return nullptr; }
    bool hasText() override { return text->length() > 0; }
    void insertText(NSString*) override {}
    void deleteBackward() override {}
};

// Two lowercase digits a byte, so 0xd7 becomes "d7". Hex keeps each sample on one plain ASCII
// line, and the script's bytes.fromhex turns it back into the same bytes.
std::string hexOf(const std::string& text) {
    std::ostringstream out;
    // Unsigned, because a byte such as 0xd7 held in a signed char is negative and c >> 4 would
    // index before the digits.
    for (unsigned char c : text)
        out << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
    return out.str();
}

// The same two lines from the tokenizer.
std::vector<std::string> tokenized(const std::string& utf8) {
    auto input = make<FixedTextInput>();
    input->text = NSString::stringWithUTF8String(utf8);
    UITextInputStringTokenizer* tokenizer = input->tokenizer();
    // Each number is added with a space before it, which matches the script's label, space and
    // joined list when there is at least one item. A sample therefore needs at least one word.
    std::string chars = "chars", words = "words";
    Ref<UITextPosition> at = input->beginningOfDocument();
    // Starts at 0, which is not listed, just as the script drops b > 0 failures, and ends when no
    // boundary is left. Text of é, t, é, space and an a with two marks, spelled with combining
    // marks, should give 2 3 5 6 9.
    while ((at = tokenizer->positionFromPosition_toBoundary_inDirection(at.get(), UITextGranularityCharacter,
                                                                        UITextStorageDirectionForward)))
        chars += " " + std::to_string(at->offset());
    // No word ends at -1, so the first one found is kept.
    NSInteger lastEnd = -1;
    // Asks at each UTF-16 unit, so a word is found once for each unit in it: in "plain words"
    // offsets 0 to 4 all give 0-5.
    for (NSInteger offset = 0; offset < NSInteger(input->text->length()); ++offset) {
        Ref<UITextRange> word = tokenizer->rangeEnclosingPosition_withGranularity_inDirection(
            UITextPosition::positionWithOffset(offset).get(), UITextGranularityWord, UITextStorageDirectionForward);
        // Spaces and punctuation give no range, as the script skips them by rule status. Comparing
        // ends is enough to drop repeats because words do not overlap.
        if (word && word->end()->offset() != lastEnd) {
            words += " " + std::to_string(word->start()->offset()) + "-" + std::to_string(word->end()->offset());
            lastEnd = word->end()->offset();
        }
    }
    return {chars, words};
}

// Runs the script once over the whole list, then compares the answers text by text in the same
// order.
TEST(TextBoundaries_Integration, CharactersAndWordsAreThoseOfIcusBreakIterators) {
    const std::vector<std::string> texts = {
        "plain words, and punctuation!",
        "abc \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d def 123",                   // Hebrew between Latin
        "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 world",                   // Arabic
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87\xe7\xab\xa0",  // Japanese
        "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7 family \xf0\x9f\x87\xab\xf0\x9f\x87\xb7",
        "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd ok",                              // a skin tone
        "e\xcc\x81te\xcc\x81 a\xcc\x8a\xcc\x81",                            // combining marks
        "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87 \xe0\xb8\xa0\xe0\xb8\xb2\xe0\xb8\xa9\xe0\xb8\xb2\xe0\xb9\x84\xe0\xb8\x97\xe0\xb8\xa2",
        "\xf0\x9d\x90\x80\xf0\x9d\x90\x81 x",                               // letters outside the basic plane
    };
    vorn_test::TemporaryFolder folder("icu-oracle");
    const std::string script = folder.path("oracle.py"), input = folder.path("input.txt");
    // The unnamed stream closes at the end of the statement, so the script is on disk before
    // Python starts.
    std::ofstream(script) << IcuOracle;
    {
        // The inner block closes this stream before the command runs; otherwise lines still in its
        // buffer could be missing from Python's input.
        std::ofstream lines(input);
        for (const auto& text : texts)
            lines << hexOf(text) << '\n';
    }
    std::istringstream oracle(vorn_test::commandOutput("/usr/bin/python3 " + script + " < " + input));
    for (const auto& text : texts) {
        // Fresh strings for each text: if the output runs short they stay empty, which cannot
        // equal lines that begin with their labels, so the test fails.
        std::string chars, words;
        std::getline(oracle, chars);
        std::getline(oracle, words);
        EXPECT_EQ(tokenized(text), (std::vector<std::string>{chars, words})) << text;
    }
}

}  // namespace
