/*
 * Runs one table of inputs through both the name and the note cleaning and compares the exact
 * UTF-16 units. Each result is then passed through the XML quoting, which has to leave it
 * unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/XML/TQXMLQuoting.h"
#include "model/TQMOutsideText.h"

namespace {

using namespace std::string_literals;

std::u16string charactersOf(const Ref<NSString>& text) { return std::u16string(text->characters()); }

TEST(TQMOutsideText, KeepsOnlyWhatATransactionCarriesAndBalancedDirectionalControls) {
    // The string literal suffix keeps the full length of each text, without which the embedded
    // null in "controls" would end it. Name and note differ in two rows, those with line breaks:
    // the override across a break keeps its closer in a name, where the break is a space, but
    // loses both controls in a note.
    const struct {
        const char* what;
        std::u16string text, name, note;
    } cases[] = {
        {"plain", u"Milk, eggs"s, u"Milk, eggs"s, u"Milk, eggs"s},
        {"controls", u"Mi\0lk\a\x1b[31m"s, u"Milk[31m"s, u"Milk[31m"s},
        {"tabs and line breaks", u"a\tb\nc\r\nd\re"s, u"a b c d e"s, u"a\tb\nc\nd\ne"s},
        {"lone surrogates and non-characters", u"\xD83D x \xDE00 \xFFFE\xFFFF"s, u"\uFFFD x \uFFFD \uFFFD\uFFFD"s,
         u"\uFFFD x \uFFFD \uFFFD\uFFFD"s},
        {"a pair of surrogates", u"\xD83D\xDE00"s, u"\xD83D\xDE00"s, u"\xD83D\xDE00"s},
        {"an override left open", u"Pay \u202Eyaw"s, u"Pay yaw"s, u"Pay yaw"s},
        {"a closed override and isolate", u"\u202Eabc\u202C \u2067def\u2069"s, u"\u202Eabc\u202C \u2067def\u2069"s,
         u"\u202Eabc\u202C \u2067def\u2069"s},
        {"closers without openers", u"\u202Ca\u2069"s, u"a"s, u"a"s},
        {"an isolate closing an embedding inside it", u"\u2068\u202Bx\u2069\u202C"s, u"\u2068x\u2069"s, u"\u2068x\u2069"s},
        {"an override across a line break", u"\u202Ea\n\u202Cb"s, u"\u202Ea \u202Cb"s, u"a\nb"s},
        {"marks need no partner", u"\u200Fa\u200E"s, u"\u200Fa\u200E"s, u"\u200Fa\u200E"s},
    };
    for (const auto& c : cases) {
        Ref<NSString> text = NSString::stringWithUTF16(c.text);
        Ref<NSString> name = TQMNameFromOutsideText(text);
        Ref<NSString> note = TQMNoteFromOutsideText(text);
        EXPECT_EQ(charactersOf(name), c.name) << c.what;
        EXPECT_EQ(charactersOf(note), c.note) << c.what;
        // What the transaction writes reads back as the same text.
        for (const Ref<NSString>& kept : {name, note}) {
            // No row contains a character that XML has to escape, so any difference here comes
            // from a character the transaction cannot hold.
            Ref<NSString> quoted = TQXMLCreateQuotedString(kept, TQXMLBasicQuotingMask, nullptr, kCFStringEncodingUTF8);
            EXPECT_EQ(charactersOf(quoted), charactersOf(kept)) << c.what;
        }
    }
    EXPECT_EQ(TQMNameFromOutsideText(nullptr), nullptr);
}

}  // namespace
