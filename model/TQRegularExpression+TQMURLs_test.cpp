/*
 * Checks the scanner and the expression against each other and against fixed results. Two helpers
 * walk a string, one with the scanner and one with the expression, and return the matched texts in
 * order, so that a test can compare the lists directly. Hand-picked strings pin down single rules,
 * generated ones look for disagreements, and megabyte lines go to the scanner alone. The remaining
 * tests cover the URL to store and the quick check before a search.
 */
#include "model/TQRegularExpression+TQMURLs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/RegularExpressions/TQRegularExpressionMatch.h"

namespace {

std::string text(NSString* string) { return string ? string->UTF8String() : "<none>"; }

Ref<NSString> string(std::string_view utf8) { return NSString::stringWithUTF8String(utf8); }

// Every match along the string, each search starting where the previous match ended.
std::vector<std::string> scannedMatches(NSString* string) {
    std::vector<std::string> matches;
    // One scanner serves the whole walk, so what it remembers from earlier searches is tested too.
    TQMURLScanner scanner(string, NSMakeRange(0, string->length()));
    for (NSRange match = scanner.nextMatchFromLocation(0); match.location != NSNotFound;
         match = scanner.nextMatchFromLocation(NSMaxRange(match)))
        matches.push_back(text(string->substringWithRange(match)));
    return matches;
}

std::vector<std::string> expressionMatches(NSString* string) {
    std::vector<std::string> matches;
    TQRegularExpression* expression = TQRegularExpression_TQMURLs::urlRegularExpression();
    // The range reaches to the end of the string each time, so only its start moves. An empty
    // string skips the loop.
    for (NSUInteger location = 0; location < string->length();) {
        Ref<TQRegularExpressionMatch> match =
            expression->matchInString_range(string, NSMakeRange(location, string->length() - location));
        if (!match)
            break;
        matches.push_back(text(match->matchString()));
        location = NSMaxRange(match->matchRange());
    }
    return matches;
}

}  // namespace

TEST(TQMURLRecognition, FindsTheLeftmostMatchAsTheExpressionOrdersItsPatterns) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"see <http://a.org/x y> and <news:comp.lang>", {"http://a.org/x", "<news:comp.lang>"}},
        {"go to http://example.com/a?b=c#d, now", {"http://example.com/a?b=c#d,"}},
        {"mailto:joe@example.org and message:<abc@def>", {"mailto:joe@example.org", "message:<abc@def>"}},
        {"www.example.com. wwww.x.y www.a.b:80/p?q#f x", {"www.example.com", "www.x.y", "www.a.b:80/p?q#f"}},
        {"ftp.gnu.org/pub/x.tar:21 ftp. ftp.a", {"ftp.gnu.org/pub/x.tar", "ftp.a"}},
        {"mail john.doe+x@mail-1.example.com. now", {"john.doe+x@mail-1.example.com."}},
        {"no@ no@x no@x. a@-b.c", {}},
        {"x_y://z", {"y://z"}},
        {"mailto:<a> mailto:", {"mailto:<a>"}},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(scannedMatches(string(input)), expected) << input;
        EXPECT_EQ(expressionMatches(string(input)), expected) << input;
    }
}

TEST(TQMURLRecognition, AgreesWithTheExpressionOnGeneratedText) {
    // Short strings over the characters the patterns turn on, so every pattern is often near a match.
    const std::u16string alphabet = u"aw.f:/@<>m-_ 9tpse:/.\u00e9?#w";
    // A fixed seed gives the same strings on every run, so a failure can be repeated.
    std::mt19937 random(23);
    for (int round = 0; round < 4000; ++round) {
        std::u16string characters;
        size_t length = random() % 24;
        for (size_t i = 0; i < length; ++i)
            characters += alphabet[random() % alphabet.size()];
        // Whole words are inserted because random single characters seldom form them. Adding 1 to
        // the size allows a word at the very end and avoids a division by zero when the string is
        // empty.
        for (std::u16string_view word : {u"www", u"ftp", u"mailto:", u"http://"})
            if (random() % 4 == 0)
                characters.insert(random() % (characters.size() + 1), word);
        Ref<NSString> input = NSString::stringWithUTF16(characters);
        ASSERT_EQ(scannedMatches(input), expressionMatches(input)) << text(input);
    }
}

TEST(TQMURLRecognition, FindsURLsAtTheEndOfAMegabyteLine) {
    // Runs that every start position shares: a backtracking search gives up on these long before
    // it reaches the URL.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(1 << 20, 'a'), "http://x.org/"},
        {[] {
             std::string line;
             // Each "<a:" opens a bracket whose body runs on to the space without meeting a ">".
             while (line.size() < (1 << 20))
                 line += "<a:";
             return line;
         }(),
         "www.x.y"},
        {[] {
             std::string line;
             // The label after each "@" ends at the next "@" or at the space, never at a ".", so
             // no address is found.
             while (line.size() < (1 << 20))
                 line += "a@b";
             return line;
         }(),
         "ftp.x.y"},
    };
    for (const auto& [filler, url] : cases) {
        // The space ends the filler's runs, so the URL is matched on its own.
        Ref<NSString> line = string(filler + " " + url);
        NSRange found = TQMRangeOfURLInRange(line, NSMakeRange(0, line->length()));
        ASSERT_NE(found.location, NSNotFound) << url;
        EXPECT_EQ(text(line->substringWithRange(found)), url);
    }
}

TEST(TQMURLRecognition, URLStringsFromRecognizedText) {
    const std::pair<const char*, const char*> cases[] = {
        {"www.example.com.", "http://www.example.com/"},
        {"www.example.com/a/b", "http://www.example.com/a/b"},
        {"<http://example.com/a.>", "http://example.com/a."},
        {"http://example.com", "http://example.com/"},
        {"HTTPS://example.com;", "HTTPS://example.com/"},
        {"http://example.com/x,", "http://example.com/x"},
        {"news://server", "news://server"},
        {"ftp.gnu.org", "ftp://ftp.gnu.org/"},
        {"joe@example.org,", "mailto:joe@example.org"},
        {"mailto:joe@example.org", "mailto:joe@example.org"},
        {"plain words", "<none>"},
    };
    for (const auto& [recognized, url] : cases)
        EXPECT_EQ(text(TQRegularExpression_TQMURLs::urlStringFromString(string(recognized))), url) << recognized;
}

TEST(TQMURLRecognition, ThePreCheckLooksForTheCharactersEveryMatchNeeds) {
    // "a:/" lacks the second slash and "ww.x" the third "w", so neither counts.
    const std::pair<const char*, bool> cases[] = {
        {"a@b", true}, {"www.x", true}, {"ftp.x", true}, {"http://x", true},
        {"news:x", false}, {"x.y", false}, {"a:/", false}, {"ww.x", false}, {"", false},
    };
    for (const auto& [input, expected] : cases) {
        Ref<NSString> s = string(input);
        EXPECT_EQ(TQRegularExpression_TQMURLs::mightMatchURLRegularExpression_range(s, NSMakeRange(0, s->length())),
                  expected)
            << input;
    }
    // The range limits where the characters are looked for, not what precedes a ".".
    Ref<NSString> s = string("www.x a@b");
    // The range covers just ".x", and the "www" before it still counts.
    EXPECT_TRUE(TQRegularExpression_TQMURLs::mightMatchURLRegularExpression_range(s, NSMakeRange(3, 2)));
    // The range covers "x a": the "." lies before it and the "@" after it.
    EXPECT_FALSE(TQRegularExpression_TQMURLs::mightMatchURLRegularExpression_range(s, NSMakeRange(4, 3)));
}
