/*
 * Checks the header words first against fixed tables and then against an independent decoder. The
 * tables pin down when a text stays as it is, is quoted or is encoded, and which charset and
 * transfer encoding get chosen. The integration test joins random pieces of many scripts, encodes
 * them, and has Python decode the words. Both sides are compared as hexadecimal UTF-8, so blanks
 * and odd characters can't get lost on the way.
 */
#include <gtest/gtest.h>

#include <random>

#include "foundation/OpenStepExtensions/NSString+TQExtensions.h"
#include "foundation/TestSupport/PythonOracle.h"

namespace {

Ref<NSString> headerString(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

// Null gets a text of its own, so the tables can expect it like any other result.
std::string wordsText(NSString* string) { return string ? string->UTF8String() : std::string("(null)"); }

}  // namespace

TEST(NSStringTQMailHeaderWords, RFC822Words) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"John Smith", "\"John Smith\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"=?x?=", "\"=?x?=\""},
        {"a.b@c", "\"a.b@c\""},
        {"", "\"\""},
        {"caf\u00E9", "(null)"},
        {"tab\there", "(null)"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(wordsText(asRFC822Word(headerString(input))), expected) << input;
}

TEST(NSStringTQMailHeaderWords, PhrasesAndEncodedWords) {
    Ref<NSString> name = headerString("John Smith");
    // Compares the objects, not just their text: a phrase that needs no change comes back as the
    // receiver itself.
    EXPECT_EQ(asRFC2047Phrase(name).get(), name.get());
    EXPECT_EQ(wordsText(asRFC2047Phrase(headerString("Smith, John"))), "\"Smith, John\"");
    EXPECT_EQ(wordsText(asRFC2047Phrase(headerString("caf\u00E9"))), "=?iso-8859-1?Q?caf=E9?=");
    EXPECT_EQ(wordsText(asRFC2047Phrase(headerString("=?a?="))), "\"=?a?=\"");

    // The words for "abc" and for the Greek letters show both sides of the length rule: Q costs 3
    // against 4 for the first, while the three Greek bytes cost 9 in Q against 4 in base64.
    const std::pair<const char*, const char*> words[] = {
        {"abc", "=?iso-8859-1?Q?abc?="},
        {"a b_c", "=?iso-8859-1?Q?a_b=5Fc?="},
        {"\u03B1\u03B2\u03B3", "=?iso-8859-7?B?4eLj?="},
        {"\u20AC 5", "=?iso-8859-7?B?pCA1?="},        // the first charset that holds the text
        {"\u0142\u00F3d\u017A", "=?iso-8859-2?B?s/NkvA==?="},
        // No single-byte charset: UTF-16 without its byte-order mark, as long as UTF-8 here.
        {"\u4F60\u597D", "=?utf-16le?Q?=60O=7DY?="},
        // Enough Chinese among ASCII for HZ to beat UTF-8 and UTF-16.
        {"\u4F60\u597D\u4F60\u597D\u4F60 abc", "=?hz-gb-2312?B?fntEYzpDRGM6Q0Rjfn0gYWJj?="},
        {"\U0001F600", "=?utf-8?B?8J+YgA==?="},
    };
    for (const auto& [input, expected] : words)
        EXPECT_EQ(wordsText(asRFC2047EncodedWord(headerString(input))), expected) << input;
}

// Encoded words for texts in many scripts, read back by Python's email.header.
TEST(MailHeaderWords_Integration, PythonDecodesTheEncodedWords) {
    // Includes the characters with a meaning in encoded words ("_", "=", "?") and "~", which opens
    // escapes in HZ.
    const std::vector<std::string> pieces = {
        "abc", " ", "_", "=", "?", "caf\u00E9", "\u00FC", "\u0142\u00F3d\u017A", "\u03B1\u03B2\u03B3",
        "\u043F\u0440\u0438\u0432\u0435\u0442", "\u05E9\u05DC\u05D5\u05DD", "\u0E2A\u0E27\u0E31\u0E2A",
        "\u4F60\u597D", "\u3053\u3093\u306B\u3061\u306F", "\u20AC", "\U0001F600", "\u2014", "x~y",
    };
    // The fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 random(1142);
    std::vector<std::string> inputs;
    for (int i = 0; i < 300; ++i) {
        std::string input;
        // Takes 1 to 4 pieces, so no input is empty.
        for (size_t n = 1 + random() % 4; n > 0; --n)
            input += pieces[random() % pieces.size()];
        inputs.push_back(input);
    }
    std::vector<std::string> lines;
    for (const std::string& input : inputs)
        lines.push_back(wordsText(asRFC2047EncodedWord(headerString(input.c_str()))));
    // The one-element unpacking makes the script fail unless the line decodes to exactly one part.
    const char* script = R"(
import sys
from email.header import decode_header
for line in sys.stdin:
    (data, charset), = decode_header(line.strip())
    print(data.decode(charset).encode('utf-8').hex())
)";
    int status = -1;
    std::vector<std::string> python = vorn_test::runPython(script, lines, &status);
    ASSERT_EQ(status, 0);
    // The loop below indexes both lists by the same number, so a missing line must stop the test
    // here.
    ASSERT_EQ(python.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(python[i], vorn_test::hexOf(inputs[i])) << lines[i];
}
