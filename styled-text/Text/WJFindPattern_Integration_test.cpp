// Python's re as an independent judge of whole words: a match counts where no letter stands
// before or after it ([^\W\d_], which reads whole code points), found forwards and backwards,
// with and without case, over text in several scripts.
#include <gtest/gtest.h>

#include <sstream>

#include "foundation/TestSupport/PythonOracle.h"
#include "styled-text/Text/WJFindPattern.h"

namespace {

// Every start, in UTF-16 units, of a whole-word match in the text, ascending.
const char* const WholeWordScript = R"PY(
import re, sys
def units(text, index):
    return sum(2 if ord(c) > 0xFFFF else 1 for c in text[:index])
for line in sys.stdin:
    text, pattern, fold = line.split()
    text, pattern = bytes.fromhex(text).decode('utf-8'), bytes.fromhex(pattern).decode('utf-8')
    flags = re.IGNORECASE if fold == 'i' else 0
    found = re.finditer(r'(?=(?<![^\W\d_])' + re.escape(pattern) + r'(?![^\W\d_]))', text, flags)
    print(' '.join(str(units(text, m.start())) for m in found) or '-')
)PY";

std::string matchesOf(NSString* text, NSString* pattern, bool ignoreCase, bool backwards) {
    auto find = make<WJFindPattern>(pattern, ignoreCase, true, backwards);
    std::vector<NSUInteger> starts;
    NSRange range = NSMakeRange(0, text->length());
    NSRange match;
    while (find->findInRange_ofString_foundRange(range, text, &match)) {
        starts.push_back(match.location);
        range = backwards ? NSMakeRange(0, match.location)
                          : NSMakeRange(NSMaxRange(match), text->length() - NSMaxRange(match));
    }
    if (backwards)
        std::reverse(starts.begin(), starts.end());
    std::ostringstream out;
    for (size_t i = 0; i < starts.size(); ++i)
        out << (i ? " " : "") << starts[i];
    return starts.empty() ? "-" : out.str();
}

}  // namespace

TEST(WJFindPattern_Integration, WholeWordsAsPythonFindsThem) {
    const char* corpus =
        "The cat sat; CAT_1 cats Cat9 concat (cat) \xf0\x9d\x90\x80" "cat cat\xf0\x9f\x98\x80 "
        "\xd0\x9a\xd0\xbe\xd1\x82 \xd0\xba\xd0\xbe\xd1\x82\xd1\x8b \xd0\xba\xd0\xbe\xd1\x82, "
        "\xce\xb3\xce\xac\xcf\x84\xce\xb1 \xce\x93\xce\x86\xce\xa4\xce\x91 "
        "\xe7\x8c\xab cat\xe7\x8c\xab \xe7\x8c\xab\xe7\x8c\xab "
        "\xf0\x90\x90\x80\xf0\x90\x90\x87 \xf0\x90\x90\xa8\xf0\x90\x90\xaf"
        "\xf0\x90\x90\xa8\xf0\x90\x90\xaf \xf0\x90\x90\xa8\xf0\x90\x90\xaf, "
        "\xd9\x82\xd8\xb7\xd8\xa9 \xd8\xa7\xd9\x84\xd9\x82\xd8\xb7\xd8\xa9 cat.";
    const char* patterns[] = {
        "cat",
        "Cat",
        "\xd0\xba\xd0\xbe\xd1\x82",                                   // Cyrillic
        "\xce\xb3\xce\xac\xcf\x84\xce\xb1",                           // Greek
        "\xe7\x8c\xab",                                               // Han, no case
        "\xf0\x90\x90\xa8\xf0\x90\x90\xaf",                           // Deseret, outside the basic plane
        "\xd9\x82\xd8\xb7\xd8\xa9",                                   // Arabic
        "sat; CAT",
    };
    Ref<NSString> text = NSString::stringWithUTF8String(corpus);
    std::vector<std::string> lines;
    std::vector<std::string> ours;
    for (const char* pattern : patterns) {
        for (bool ignoreCase : {false, true}) {
            lines.push_back(vorn_test::hexOf(corpus) + " " + vorn_test::hexOf(pattern) + " " + (ignoreCase ? "i" : "c"));
            Ref<NSString> find = NSString::stringWithUTF8String(pattern);
            const std::string forwards = matchesOf(text, find, ignoreCase, false);
            EXPECT_EQ(matchesOf(text, find, ignoreCase, true), forwards) << pattern;
            ours.push_back(forwards);
        }
    }
    std::vector<std::string> answers = vorn_test::runPython(WholeWordScript, lines);
    ASSERT_EQ(answers.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(ours[i], answers[i]) << patterns[i / 2] << (i % 2 ? " ignoring case" : "");
    // The table finds something in each script, so that agreeing on nothing proves nothing.
    for (const std::string& answer : answers)
        EXPECT_NE(answer, "-");
}
