#include "foundation/RegularExpressions/TQRegularExpression.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "foundation/DataStructures/TQStringScanner.h"
#include "foundation/RegularExpressions/TQRegularExpressionMatch.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "platform/Foundation/NSException.h"

namespace {

Ref<NSString> string(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

std::string text(NSString* string) { return string ? string->UTF8String() : std::string("(null)"); }

Ref<TQRegularExpression> expression(const char* pattern) { return TQRegularExpression::initWithString(string(pattern)); }

// "start-end" of the first match (end exclusive), or "none".
std::string firstMatch(const char* pattern, const std::u16string& subject) {
    Ref<TQRegularExpression> compiled = expression(pattern);
    if (!compiled)
        return "no expression";
    Ref<TQRegularExpressionMatch> match = compiled->matchInString(make<NSString>(subject));
    if (!match)
        return "none";
    NSRange range = match->matchRange();
    return std::to_string(range.location) + "-" + std::to_string(NSMaxRange(range));
}

struct FirstMatchCase {
    const char* pattern;
    std::u16string subject;
    const char* expected;
};

void expectFirstMatches(std::initializer_list<FirstMatchCase> cases) {
    for (const FirstMatchCase& c : cases)
        EXPECT_EQ(firstMatch(c.pattern, c.subject), c.expected) << c.pattern;
}

}  // namespace

TEST(TQRegularExpression, RefusesMalformedPatterns) {
    const char* refused[] = {
        "",        "()",     "*a",        "a**",       "a+*",   "a???",  "a*??", "[abc", "[z-a]", "ab\\",
        "((((((((((( a)))))))))))", "(a*)*", "(a*)+", "(|a)*", "a)",   "(a",    "a|*",  "(?:a)", "^*",
        "$+",
    };
    for (const char* pattern : refused)
        EXPECT_FALSE(expression(pattern)) << pattern;
    EXPECT_FALSE(TQRegularExpression::initWithCharacters(nullptr));
    EXPECT_FALSE(TQRegularExpression::initWithString(nullptr));

    const char* accepted[] = {"a??", "(a*)?", "((((((((((a))))))))))", "[]]", "a|", "|", "x{2}", "\\b", "(|a)"};
    for (const char* pattern : accepted)
        EXPECT_TRUE(expression(pattern)) << pattern;

    // The group limit: 4095 groups compile, one more does not.
    std::string groups;
    for (int i = 0; i < 4095; ++i)
        groups += "(a)";
    Ref<TQRegularExpression> many = expression(groups.c_str());
    ASSERT_TRUE(many);
    EXPECT_EQ(many->subexpressionCount(), 4095u);
    EXPECT_FALSE(expression((groups + "(a)").c_str()));
    // Program size: a long alternation passes 65536 words.
    std::string alternatives = "a";
    for (int i = 0; i < 22000; ++i)
        alternatives += "|a";
    EXPECT_FALSE(expression(alternatives.c_str()));
}

TEST(TQRegularExpression, GroupsBeyondTheStateWordsFieldKeepTheirNumbers) {
    std::string pattern;
    for (int i = 0; i < 2100; ++i)
        pattern += "(" + std::string(1, char('a' + i % 3)) + ")";
    std::u16string subject;
    for (int i = 0; i < 2100; ++i)
        subject += char16_t(u'a' + i % 3);
    Ref<TQRegularExpressionMatch> match = expression(pattern.c_str())->matchInString(make<NSString>(subject));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->rangeOfSubexpressionAtIndex(2046), NSMakeRange(2046, 1));
    EXPECT_EQ(match->rangeOfSubexpressionAtIndex(2047), NSMakeRange(2047, 1));
    EXPECT_EQ(match->rangeOfSubexpressionAtIndex(2099), NSMakeRange(2099, 1));
}

TEST(TQRegularExpression, ListsItsProgram) {
    EXPECT_EQ(text(expression("ab|c")->description()),
              " 0:Branch(3)\n 1:ExactlyString(6)ab\n 3:Branch(6)\n 4:ExactlyString(6)c\n 6:End(0)\n\n");
    EXPECT_EQ(text(expression("a*")->description()),
              " 0:Branch(4)\n 1:ZeroOrMore(Greedy)(4)\n 2:ExactlyString(0)a\n 4:End(0)\n\n");
    EXPECT_EQ(text(expression("a*bc")->description()),
              " 0:Branch(6)\n 1:ZeroOrMore(Greedy)(4)\n 2:ExactlyString(0)a\n 4:ExactlyString(6)bc\n 6:End(0)\n"
              "must have \"bc\"\n");
    EXPECT_EQ(text(expression("x(y)+?")->description()),
              " 0:Branch(12)\n 1:ExactlyString(3)x\n 3:Open#0(4)\n 4:Branch(7)\n 5:ExactlyString(7)y\n 7:Close#0(8)\n"
              " 8:ReverseBranch(10)\n 9:Back(3)\n10:ReverseBranch(11)\n11:Nothing(12)\n12:End(0)\n"
              "Starts with 'x' \n");
    EXPECT_EQ(text(expression("^a")->description()),
              " 0:Branch(4)\n 1:StartOfLine(2)\n 2:ExactlyString(4)a\n 4:End(0)\nStarts with '\n' anchored \n");
}

TEST(TQRegularExpression, PrefixesAndPatternString) {
    Ref<TQRegularExpression> prefixed = expression("abc.*");
    EXPECT_EQ(text(prefixed->prefixString()), "abc");
    EXPECT_TRUE(prefixed->isPrefixOnly());
    EXPECT_FALSE(expression("abc")->isPrefixOnly());
    EXPECT_FALSE(expression("[a]bc.*")->prefixString());
    EXPECT_FALSE(expression("ab|ab.*")->prefixString());
    EXPECT_EQ(text(expression("ab*")->prefixString()), "a");
    EXPECT_EQ(text(prefixed->patternString()), "abc.*");
    EXPECT_FALSE(TQRegularExpression::initWithCharacters(u"abc")->patternString());
    // A 0 character ends the pattern.
    Ref<TQRegularExpression> cut = TQRegularExpression::initWithString(make<NSString>(std::u16string(u"ab\0[", 4)));
    ASSERT_TRUE(cut);
    EXPECT_EQ(text(cut->prefixString()), "ab");
    EXPECT_EQ(text(cast<NSString>(prefixed->debugDictionary()->objectForKey(NS("patternString")))), "abc.*");
}

TEST(TQRegularExpression, MatchesTheSyntax) {
    expectFirstMatches({
        {"b+", u"abbbc", "1-4"},
        {"b+?", u"abbbc", "1-2"},
        {"a.*c", u"xabcbc", "1-6"},
        {"a.*?c", u"xabcbc", "1-4"},
        {"colou?r", u"the color", "4-9"},
        {"(ab)+", u"xababa", "1-5"},
        {"(ab)+?", u"xababa", "1-3"},
        {"(a|ab)c", u"abc", "0-3"},
        {"a|b|c", u"xxc", "2-3"},
        {"[][-]+", u"a[]-b", "1-4"},   // "]" first, "[" second, "-" last
        {"[a\\]+", u"x\\a", "1-3"},    // a backslash inside a set is a member
        {"[^a-c]+", u"abcxyzab", "3-6"},
        {"\\d+", u"ab 123", "3-6"},
        {"\\D+", u"12ab3", "2-4"},
        {"\\w+", u"  foo_1!", "2-7"},
        {"\\W", u"ab c", "2-3"},
        {"\\s+", u"a \t\r\nb", "1-5"},
        {"\\S+", u" ab ", "1-3"},
        {"\\.\\*", u"a.*", "1-3"},
        {"\\b", u"abc", "1-2"},        // a backslash before b is the letter b
        {"x{2}", u"xx{2}", "1-5"},     // braces are ordinary characters
        {"a-]", u"a-]", "0-3"},
        {"x*?y", u"y", "0-1"},         // a lazy repetition of an absent character
        {"ab*c", u"ac abbc", "0-2"},
        {"q", u"abc", "none"},
        {"a?", u"", "none"},           // no attempt at the end of the input
        {"$", u"abc", "none"},
        {"^$", u"", "0-0"},            // the anchored search does try there
        {"^(\\d*)$", u"", "0-0"},
    });
}

TEST(TQRegularExpression, LineEndsAndAnchors) {
    expectFirstMatches({
        {"ab$", u"ab\ncd", "0-3"},        // the line end is part of the match
        {"ab$", u"ab", "0-2"},
        {"ab$", u"ab\r\ncd", "0-4"},
        {"[.,;]$", u"one. two", "none"},
        {"[.,;]$", u"end.", "3-4"},
        {"[.,;]$", u"end.\nmore", "3-5"},
        {"^$", u"a\n", "2-2"},            // after a final line feed, the empty range at the end
        {"a.b", u"a\r\nb", "0-4"},        // "." takes CR LF as one character
        {"a[\r]b", u"a\r\nb", "0-4"},
        {"a[^x]b", u"a\r\nb", "0-4"},
        {"^b", u"a\nb", "2-3"},
        {"^b", u"a\rb", "none"},          // only a line feed starts a line for the anchored search
        {"(^b)", u"a\rb", "2-3"},         // inside a group the anchor sees the carriage return
        {"(^b)", u"a\nb", "2-3"},
        {"[\n]", u"\r\n", "none"},        // no attempt inside a CR LF pair
        {"x\\n^y", u"x\ny", "none"},      // an ExactlyString leaves the line-start flag alone
        {"x$^y", u"x\ny", "0-3"},
    });
}

TEST(TQRegularExpression, MatchObjectsReportGroupsAndWalkOn) {
    Ref<TQRegularExpression> date = expression("(\\d+)-(\\d+)(-(\\d+))?");
    Ref<TQRegularExpressionMatch> match = date->matchInString(NS("on 12-5 and 3-4-2021"));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->matchRange(), NSMakeRange(3, 4));
    EXPECT_EQ(text(match->matchString()), "12-5");
    EXPECT_EQ(text(match->subexpressionAtIndex(0)), "12");
    EXPECT_EQ(text(match->subexpressionAtIndex(1)), "5");
    EXPECT_FALSE(match->subexpressionAtIndex(2));
    EXPECT_EQ(match->rangeOfSubexpressionAtIndex(3), NSMakeRange(UINT32_MAX, UINT32_MAX));
    EXPECT_EQ(text(match->description()), "Match:3-6(3-4,6-6,4294967295-4294967293,4294967295-4294967293)");

    Ref<TQRegularExpressionMatch> next = match->nextMatch();
    ASSERT_TRUE(next);
    EXPECT_EQ(text(next->matchString()), "3-4-2021");
    EXPECT_EQ(text(next->subexpressionAtIndex(3)), "2021");
    // The first match's text can still be read after the scanner moved on.
    EXPECT_EQ(text(match->subexpressionAtIndex(0)), "12");
    EXPECT_FALSE(next->nextMatch());

    Ref<TQRegularExpressionMatch> walking = expression("o")->matchInString(NS("foo bo"));
    std::vector<NSUInteger> found{walking->matchRange().location};
    while (walking->findNextMatch())
        found.push_back(walking->matchRange().location);
    EXPECT_EQ(found, (std::vector<NSUInteger>{1, 2, 5}));
    EXPECT_EQ(text(walking->description()), "Match:5-5 ");

    EXPECT_THROW(match->subexpressionAtIndex(4), NSException);
}

TEST(TQRegularExpression, EmptyMatchesRepeatUntilTheCallerStepsPast) {
    Ref<TQRegularExpressionMatch> match = expression("x*")->matchInString(NS("ab"));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->matchRange(), NSMakeRange(0, 0));
    EXPECT_TRUE(match->findNextMatch());
    EXPECT_EQ(match->matchRange(), NSMakeRange(0, 0));
}

TEST(TQRegularExpression, MatchesWithinARange) {
    Ref<TQRegularExpression> word = expression("[a-z]+");
    Ref<TQRegularExpressionMatch> inside = word->matchInString_range(NS("ab cd ef"), NSMakeRange(3, 5));
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->matchRange(), NSMakeRange(3, 2));
    EXPECT_EQ(text(inside->matchString()), "cd");
    // The first match from the location runs past the range's end: nothing, though "c" fits.
    EXPECT_FALSE(word->matchInString_range(NS("ab cd ef"), NSMakeRange(3, 1)));
    // A search from inside a line knows whether a line starts there.
    EXPECT_TRUE(expression("^cd")->matchInString_range(NS("ab\ncd"), NSMakeRange(3, 2)));
    EXPECT_FALSE(expression("^b")->matchInString_range(NS("ab"), NSMakeRange(1, 1)));
    EXPECT_THROW(word->matchInString_range(NS("ab"), NSMakeRange(1, 5)), NSException);
}

TEST(TQRegularExpression, HasMatchAgreesWithMatching) {
    const char* patterns[] = {"a*bcd", "x+yz", "^q", "(\\d+)$", "[ab]c", "zz*top"};
    std::u16string longText(9000, u'-');
    longText += u"xxyz 12\nq";
    const std::u16string subjects[] = {u"", u"bcd", u"xbcd", u"xyz", u"abc", u"1\n2", longText, u"ztop zzztop"};
    for (const char* pattern : patterns) {
        Ref<TQRegularExpression> compiled = expression(pattern);
        for (const std::u16string& subject : subjects) {
            auto string = make<NSString>(subject);
            EXPECT_EQ(compiled->hasMatchInString(string), compiled->matchInString(string) != nullptr) << pattern;
        }
    }
    auto scanner = make<TQStringScanner>(NS("no digits 7"));
    EXPECT_TRUE(expression("\\d")->hasMatchInScanner(scanner));
    EXPECT_EQ(scanner->scanLocation(), 11u);
    EXPECT_EQ(scanner->rewindMarkCount, 0);
}

// The matcher keeps its choices off the machine stack and gives up after a bounded number of
// steps, so neither a long subject nor a pathological pattern can take the process down.
TEST(TQRegularExpression, PathologicalPatternsEndCleanly) {
    EXPECT_FALSE(expression("(a*)*b"));  // a repetition of what may be empty is refused outright
    std::string nested(100000, '(');
    nested += "a" + std::string(100000, ')');
    EXPECT_FALSE(expression(nested.c_str()));

    auto as = make<NSString>(std::u16string(10000, u'a'));
    for (const char* pattern : {"(a+)+b", "(a|aa)*c", "(a|a)+b"}) {
        auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(expression(pattern)->matchInString(as)) << pattern;
        EXPECT_FALSE(expression(pattern)->hasMatchInString(as)) << pattern;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60)) << pattern;
    }

    // Long subjects that need many open choices still match.
    std::u16string pairs;
    for (int i = 0; i < 100000; ++i)
        pairs += u"ab";
    pairs += u"c";
    Ref<TQRegularExpressionMatch> match = expression("(ab)*c")->matchInString(make<NSString>(pairs));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->matchRange(), NSMakeRange(0, 200001));
    EXPECT_EQ(match->rangeOfSubexpressionAtIndex(0), NSMakeRange(199998, 2));
    EXPECT_EQ(firstMatch("(x|y)+?z", std::u16string(50000, u'x') + u"z"), "0-50001");
}

TEST(TQRegularExpression, SharedBetweenThreads) {
    Ref<TQRegularExpression> shared = expression("(\\w+)@(\\w+)");
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                if (Ref<TQRegularExpressionMatch> match = shared->matchInString(NS("mail me at ann@example")))
                    found += text(match->subexpressionAtIndex(1)) == "example";
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(found, 800);
}

namespace {

// Patterns from the part of the syntax that this engine and Python's re share: literals, sets,
// escapes, ".", alternation, groups, greedy and lazy repetitions.
class PatternGenerator {
public:
    explicit PatternGenerator(uint32_t seed) : _random(seed) {}

    std::string pattern(int depth = 0) {
        std::string text;
        int alternatives = pick(4) == 0 ? 2 + pick(2) : 1;
        for (int a = 0; a < alternatives; ++a) {
            if (a > 0)
                text += "|";
            for (int pieces = 1 + pick(depth == 0 ? 4 : 3); pieces > 0; --pieces)
                text += atom(depth) + quantifier();
        }
        return text;
    }

    std::string subject() {
        static const char alphabet[] = "abcab1 _";
        std::string text;
        for (int n = pick(11); n > 0; --n)
            text += alphabet[pick(sizeof alphabet - 1)];
        return text;
    }

private:
    int pick(int n) { return int(_random() % uint32_t(n)); }

    std::string atom(int depth) {
        static const char* const atoms[] = {"a", "b", "c", "ab", "[ab]", "[^a]", "[a-c]", "[]a]", "[b-]",
                                            "\\d", "\\w", "\\s", "\\W", ".", "1", " "};
        if (depth < 3 && pick(4) == 0)
            return "(" + pattern(depth + 1) + ")";
        return atoms[pick(std::size(atoms))];
    }

    std::string quantifier() {
        static const char* const quantifiers[] = {"", "", "", "*", "+", "?", "*?", "+?", "??"};
        return quantifiers[pick(std::size(quantifiers))];
    }

    std::mt19937 _random;
};

// The spans Python would report, written the oracle's way: "start end" for the match and for
// each group, "-1 -1" for a group that did not take part, or "none".
std::string spans(TQRegularExpression* compiled, const std::string& subject) {
    Ref<TQRegularExpressionMatch> match = compiled->matchInString(string(subject.c_str()));
    if (!match)
        return "none";
    auto span = [](NSRange range) {
        if (range.location == UINT32_MAX || range.length == UINT32_MAX)
            return std::string("-1 -1");
        return std::to_string(range.location) + " " + std::to_string(NSMaxRange(range));
    };
    std::string answer = span(match->matchRange());
    for (NSUInteger i = 0; i < compiled->subexpressionCount(); ++i)
        answer += " " + span(match->rangeOfSubexpressionAtIndex(i));
    return answer;
}

}  // namespace

// The same first match and the same group spans as Python's re on generated patterns. This
// engine makes no attempt at the end of the input, so the oracle tries each earlier position in
// turn instead of calling search.
TEST(RegularExpression_Integration, MatchesPythonOnTheSharedSyntax) {
    PatternGenerator generator(1128);
    std::vector<std::pair<std::string, std::string>> cases;
    std::vector<Ref<TQRegularExpression>> compiled;
    while (cases.size() < 12000) {
        std::string pattern = generator.pattern();
        Ref<TQRegularExpression> expression = TQRegularExpression::initWithString(string(pattern.c_str()));
        if (!expression)
            continue;  // Python allows repeating what may be empty; this syntax does not
        for (int s = 0; s < 4; ++s) {
            cases.emplace_back(pattern, generator.subject());
            compiled.push_back(expression);
        }
    }
    std::vector<std::string> lines;
    for (const auto& [pattern, subject] : cases)
        lines.push_back(vorn_test::hexOf(pattern) + " " + vorn_test::hexOf(subject));
    const char* script = R"(
import re, sys
for line in sys.stdin:
    pattern, _, subject = line.strip().partition(' ')
    pattern = bytes.fromhex(pattern).decode()
    subject = bytes.fromhex(subject).decode()
    rx = re.compile(pattern, re.DOTALL | re.ASCII)
    for start in range(len(subject)):
        m = rx.match(subject, start)
        if m:
            print(' '.join('%d %d' % m.span(g) for g in range(rx.groups + 1)))
            break
    else:
        print('none')
)";
    int status = -1;
    std::vector<std::string> python = vorn_test::runPython(script, lines, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(python.size(), cases.size());
    int mismatches = 0;
    for (size_t i = 0; i < cases.size() && mismatches < 20; ++i) {
        std::string ours = spans(compiled[i], cases[i].second);
        if (ours != python[i])
            ++mismatches;
        EXPECT_EQ(ours, python[i]) << "pattern /" << cases[i].first << "/ subject \"" << cases[i].second << "\"";
    }
}
