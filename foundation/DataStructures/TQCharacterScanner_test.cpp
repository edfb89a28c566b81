/*
 * Checks the scanner over two kinds of source: string scanners, and a ChunkedScanner that loads a
 * few units at a time and can reload from any position. Most tests perform an operation and then
 * look at the location, the remaining text and the mark count, since an operation that gives up
 * must undo its moves and release its marks. Errors are compared by their exact reason through
 * raisedReason.
 */
#include "foundation/DataStructures/TQCharacterScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/DataStructures/TQCharacterSet.h"
#include "foundation/DataStructures/TQStringScanner.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSCharacterSet.h"

namespace {

Ref<TQStringScanner> scannerOver(const char* text) {
    return make<TQStringScanner>(NSString::stringWithUTF8String(text));
}

// Null gets a text of its own, so a missing token does not compare equal to an empty one.
std::string utf8(NSString* string) { return string ? string->UTF8String() : "<null>"; }

// Takes what is left in the current buffer and moves to its end, so it has to be the last look at
// a scanner.
std::string rest(TQCharacterScanner* scanner) { return utf8(scanner->readRemainingBufferedCharacters()); }

// Checks the exception's name here and leaves its reason to the caller. When nothing is raised,
// the placeholder text makes the caller's comparison fail.
template <class Operation>
std::string raisedReason(Operation operation) {
    try {
        operation();
    } catch (const NSException& exception) {
        EXPECT_TRUE(exception.name()->isEqualToString(TQCharacterConversionException));
        return exception.reason()->UTF8String();
    }
    return "<no exception>";
}

// Hands its text out a few units at a time and reloads from any position on a rewind, as a
// scanner over a file or a network stream does.
class ChunkedScanner : public TQCharacterScanner {
public:
    // The chunk must be at least 1, since a load of 0 units counts as the end.
    ChunkedScanner(const char16_t* text, size_t chunk) : _text(text), _chunk(chunk) {}

    // The next chunk starts at the absolute end of the current buffer, wherever the last rewind
    // placed it.
    bool fetchMoreData() override { return loadFrom(inputStringPosition + static_cast<size_t>(scanEnd - inputBuffer)); }
    // setScanLocation has already stored the wanted position and emptied the buffer, so loading
    // from there puts the location on the chunk's first unit.
    void _rewindCharacterSource() override {
        ++rewinds;
        loadFrom(inputStringPosition);
    }

    int rewinds = 0;

private:
    // At or past the end of the text the length is 0 and the array null, which makes the base
    // empty its buffer and answer false.
    bool loadFrom(size_t position) {
        size_t length = position < _text.size() ? std::min(_chunk, _text.size() - position) : 0;
        // Allocated with new[] because the scanner takes ownership and frees it with delete[].
        auto* units = length ? new unichar[length] : nullptr;
        // The inner min keeps the iterator within the text even when position lies beyond it.
        std::copy_n(_text.begin() + static_cast<std::ptrdiff_t>(std::min(position, _text.size())), length, units);
        return fetchMoreDataFromCharacters_length_offset_freeWhenDone(units, NSUIntegerFromSize(length),
                                                                      NSUIntegerFromSize(position), true);
    }

    std::u16string _text;
    size_t _chunk;
};

}  // namespace

TEST(TQCharacterScanner, ReadsToTheEndAndStaysThere) {
    auto scanner = scannerOver("abc");
    EXPECT_EQ(scanner->readCharacter(), u'a');
    EXPECT_EQ(scanner->readCharacter(), u'b');
    EXPECT_EQ(scanner->peekCharacter(), u'c');
    EXPECT_EQ(scanner->readCharacter(), u'c');
    EXPECT_EQ(scanner->readCharacter(), 0);
    EXPECT_EQ(scanner->peekCharacter(), 0);
    // Skipping at the end must not move past it; the location below is still 3.
    scanner->skipPeekedCharacter();
    EXPECT_EQ(scanner->scanLocation(), 3u);
    EXPECT_EQ(scanner->scanLocation_, scanner->scanEnd);
}

// Covers a string scanner over empty text, the base class with no source, and a string scanner
// over null, which must behave alike.
TEST(TQCharacterScanner, EveryReaderAnswersTheEndOfEmptyInput) {
    for (Ref<TQCharacterScanner> scanner : {Ref<TQCharacterScanner>(scannerOver("")), make<TQCharacterScanner>(),
                                            Ref<TQCharacterScanner>(make<TQStringScanner>(nullptr))}) {
        EXPECT_EQ(scanner->peekCharacter(), 0);
        EXPECT_EQ(scanner->readCharacter(), 0);
        EXPECT_FALSE(scanner->scanUpToCharacter(u'a'));
        EXPECT_FALSE(scanner->scanUpToString(NS("a")));
        EXPECT_FALSE(scanner->scanUpToCharacterInSet(NSCharacterSet::whitespaceCharacterSet()));
        // An empty target is found at once, even where there is no text.
        EXPECT_TRUE(scanner->scanUpToString(NS("")));
        EXPECT_FALSE(scanner->readLine());
        EXPECT_FALSE(scanner->readCharacterCount(1));
        // Asking for no units succeeds with an empty string, while asking for one above gives
        // null.
        EXPECT_EQ(utf8(scanner->readCharacterCount(0)), "");
        EXPECT_FALSE(scanner->readTokenFragmentWithDelimiterCharacter(u','));
        EXPECT_FALSE(scanner->readFullTokenWithDelimiterCharacter(u','));
        EXPECT_FALSE(scanner->readFullTokenWithDelimiterTQCharacterSet(TQCharacterSet::whitespaceTQCharacterSet()));
        EXPECT_EQ(utf8(scanner->readFullTokenUpToString(NS("x"))), "");
        EXPECT_TRUE(scanner->scanString_peek(NS(""), false));
        EXPECT_FALSE(scanner->scanString_peek(NS("a"), false));
        // A value the scan would not produce, to show that failure leaves the number unwritten.
        double number = 7;
        EXPECT_FALSE(scanner->scanDouble_maximumLength_exponentLength(&number, 20, 3));
        EXPECT_EQ(number, 7);
        EXPECT_EQ(scanner->scanHexadecimalNumberMaximumDigits(8), 0u);
        EXPECT_EQ(scanner->scanIntegerMaximumDigits(8), 0);
        EXPECT_EQ(utf8(scanner->readRemainingBufferedCharacters()), "");
        // After so many failed operations the location has not moved and no mark is left behind.
        EXPECT_EQ(scanner->scanLocation(), 0u);
        EXPECT_EQ(scanner->rewindMarkCount, 0u);
    }
}

TEST(TQCharacterScanner, RewindMarksBoundBackwardMoves) {
    auto scanner = scannerOver("abcdef");
    scanner->setRewindMark();
    scanner->readCharacter();
    scanner->readCharacter();
    scanner->rewindToMark();
    EXPECT_EQ(scanner->scanLocation(), 0u);
    // The rewind above used up the single mark, so a second one has nothing to return to.
    EXPECT_EQ(raisedReason([&] { scanner->rewindToMark(); }), "Attempt to use nonexistent rewind mark");
    // Discarding without a mark is accepted and must not raise.
    scanner->discardRewindMark();

    const std::string backwards =
        "You are only allowed to set the new scan location to be between the most recent rewind mark and EOF, "
        "or the current position and EOF if there are no rewind marks.";
    scanner->setScanLocation(3);
    EXPECT_EQ(raisedReason([&] { scanner->setScanLocation(2); }), backwards);
    // From 3 this aims at -1, which lies outside the buffer and below zero.
    EXPECT_EQ(raisedReason([&] { scanner->skipCharacters(-4); }), backwards);

    scanner = scannerOver("abcdef");
    scanner->setScanLocation(2);
    scanner->setRewindMark();
    scanner->setScanLocation(5);
    // Location 1 lies before the mark at 2, while the mark's own position is accepted next.
    EXPECT_EQ(raisedReason([&] { scanner->setScanLocation(1); }), backwards);
    scanner->setScanLocation(2);
    EXPECT_EQ(scanner->peekCharacter(), u'c');
    // Moving to the mark with setScanLocation does not use it up, and forward moves remain free.
    scanner->setScanLocation(4);
    EXPECT_EQ(scanner->peekCharacter(), u'e');
}

TEST(TQCharacterScanner, MovingAStringScannerPastItsEndRaisesAndLeavesNoText) {
    auto scanner = scannerOver("abc");
    // Location 3 is the end of the text and still inside the buffer's range; 4 is the first place
    // outside.
    scanner->setScanLocation(3);
    EXPECT_EQ(raisedReason([&] { scanner->setScanLocation(4); }), "Attempt to rewind a nonrewindable stream");
    // The buffer is released before the hook raises, so the scanner stays usable but empty.
    EXPECT_EQ(scanner->inputBuffer, nullptr);
    EXPECT_EQ(scanner->peekCharacter(), 0);
}

TEST(TQCharacterScanner, ANinthRewindMarkRaises) {
    auto scanner = scannerOver("abc");
    for (int i = 0; i < 8; ++i)
        scanner->setRewindMark();
    // The limit is tested before the mark is stored, so the count remains 8 after the exception.
    EXPECT_EQ(raisedReason([&] { scanner->setRewindMark(); }), "Attempt to set more than eight rewind marks");
    EXPECT_EQ(scanner->rewindMarkCount, 8u);
}

TEST(TQCharacterScanner, ReadsLinesEndedByCRLFOrCRLF) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // A CR LF pair ends one line, while two CRs or two LFs enclose an empty one. An ending at the
    // very end of the text adds no further line, so "x\r\ry\r" has three.
    for (const Case& c : std::vector<Case>{{"a\r\nb\n\nc", {"a", "b", "", "c"}},
                                           {"x\r\ry\r", {"x", "", "y"}},
                                           {"\n", {""}},
                                           {"only", {"only"}}}) {
        auto scanner = scannerOver(c.text);
        for (const std::string& line : c.lines)
            EXPECT_EQ(utf8(scanner->readLine()), line) << c.text;
        EXPECT_FALSE(scanner->readLine()) << c.text;
    }
}

TEST(TQCharacterScanner, ScansDecimalNumbersWithinTheirLengths) {
    struct Case {
        const char* text;
        NSUInteger maximumLength, exponentLength;
        bool found;
        double value;
        const char* rest;
    };
    // The limits cut in different places: "1.5" with 2 units takes "1." and leaves "5", an
    // exponent length of 0 leaves "e5" unread, and a length of 2 turns "6e12345" into 6e12
    // followed by "345". A second point ends the number.
    for (const Case& c : std::vector<Case>{
             {"-12.50e+2x", 20, 3, true, -1250, "x"},
             {"1e", 20, 3, true, 1, "e"},
             {".x", 20, 3, false, 0, ".x"},
             {"+7e-1", 20, 3, true, 0.7, ""},
             {"1.5", 2, 3, true, 1, "5"},
             {"2e5", 20, 0, true, 2, "e5"},
             {"25e3", 3, 3, true, 25, "e3"},
             {"3e+x", 20, 3, true, 3, "e+x"},
             {"6e12345", 20, 2, true, 6e12, "345"},
             {"1.2.3", 20, 3, true, 1.2, ".3"},
             {"-", 20, 3, false, 0, "-"},
         }) {
        auto scanner = scannerOver(c.text);
        // Stands for an unwritten result, and is compared exactly below when no number is found.
        double number = -99;
        EXPECT_EQ(scanner->scanDouble_maximumLength_exponentLength(&number, c.maximumLength, c.exponentLength), c.found)
            << c.text;
        // Scaling by a power of ten may round, so found values are compared with a small
        // tolerance.
        if (c.found)
            EXPECT_DOUBLE_EQ(number, c.value) << c.text;
        else
            EXPECT_EQ(number, -99) << c.text;
        // Whether or not an exponent was tried and given back, both marks must be released.
        EXPECT_EQ(scanner->rewindMarkCount, 0u) << c.text;
        EXPECT_EQ(rest(scanner), c.rest) << c.text;
    }
}

TEST(TQCharacterScanner, ScansIntegersOfBoundedDigits) {
    auto scanner = scannerOver("1aF9z");
    EXPECT_EQ(scanner->scanHexadecimalNumberMaximumDigits(8), 0x1AF9u);
    EXPECT_EQ(rest(scanner), "z");
    scanner = scannerOver("ffff");
    // Stops after two of the four digits; the limit of 0 that follows reads nothing and stays at
    // 2.
    EXPECT_EQ(scanner->scanHexadecimalNumberMaximumDigits(2), 0xFFu);
    EXPECT_EQ(scanner->scanHexadecimalNumberMaximumDigits(0), 0u);
    EXPECT_EQ(scanner->scanLocation(), 2u);
    scanner = scannerOver("4294967297");
    // The text is 2^32 + 1, which wraps to 1.
    EXPECT_EQ(scanner->scanUnsignedIntegerMaximumDigits(10), 1u);
    scanner = scannerOver("-42123");
    // The sign does not use up one of the two digits, so 42 is read and "123" remains.
    EXPECT_EQ(scanner->scanIntegerMaximumDigits(2), -42);
    EXPECT_EQ(rest(scanner), "123");
    scanner = scannerOver("+7");
    EXPECT_EQ(scanner->scanIntegerMaximumDigits(5), 7);
}

TEST(TQCharacterScanner, MatchesStringsWithAndWithoutPeeking) {
    auto scanner = scannerOver("abc");
    EXPECT_TRUE(scanner->scanString_peek(NS("ab"), true));
    EXPECT_EQ(scanner->scanLocation(), 0u);
    // One string differs at its third unit and the other outlasts the input; in both cases the
    // units already matched are given back.
    EXPECT_FALSE(scanner->scanString_peek(NS("abd"), false));
    EXPECT_FALSE(scanner->scanString_peek(NS("abcd"), false));
    EXPECT_EQ(scanner->scanLocation(), 0u);
    EXPECT_TRUE(scanner->scanString_peek(NS("ab"), false));
    EXPECT_EQ(scanner->scanLocation(), 2u);
    EXPECT_EQ(scanner->rewindMarkCount, 0u);

    scanner = scannerOver("aBc");
    EXPECT_FALSE(scanner->scanString_peek(NS("AB"), false));
    // Each unit may match in either case, so "Ab" fits "aB" although neither its lower-case nor
    // its upper-case form equals it.
    EXPECT_TRUE(scanner->scanStringCaseInsensitive_peek(NS("Ab"), false));
    EXPECT_EQ(rest(scanner), "c");
}

TEST(TQCharacterScanner, SearchesForStrings) {
    auto scanner = scannerOver("xxabxabc");
    // The candidate at 2 fails on its third unit, and the search goes on to the match at 5.
    EXPECT_TRUE(scanner->scanUpToString(NS("abc")));
    EXPECT_EQ(scanner->scanLocation(), 5u);
    EXPECT_FALSE(scanner->scanUpToString(NS("abd")));
    // An unsuccessful search ends at the end of the text, not where it started.
    EXPECT_EQ(scanner->scanLocation(), 8u);

    scanner = scannerOver("xyAaBc");
    // The "A" at 2 is followed by another "a", so the search must restart at 3 and not after the
    // units it compared.
    EXPECT_TRUE(scanner->scanUpToStringCaseInsensitive(NS("abC")));
    EXPECT_EQ(scanner->scanLocation(), 3u);
    EXPECT_TRUE(scanner->scanUpToString(NS("")));
    EXPECT_EQ(scanner->scanLocation(), 3u);

    scanner = scannerOver("key: value");
    EXPECT_EQ(utf8(scanner->readFullTokenUpToString(NS(": "))), "key");
    EXPECT_EQ(scanner->peekCharacter(), u':');
    // The search and the measuring around it each set a mark; none may remain.
    EXPECT_EQ(scanner->rewindMarkCount, 0u);
    EXPECT_TRUE(scanner->scanUpToCharacterInSet(NSCharacterSet::whitespaceCharacterSet()));
    EXPECT_EQ(scanner->scanLocation(), 4u);
}

TEST(TQCharacterScanner, ReadsTokensUpToDelimiters) {
    auto scanner = scannerOver(" HeLLo, World");
    auto whitespace = TQCharacterSet::whitespaceTQCharacterSet();
    // At a delimiter the set-based readers give null, while the single-character reader below
    // gives the empty string.
    EXPECT_FALSE(scanner->readFullTokenWithDelimiterTQCharacterSet(whitespace));
    EXPECT_FALSE(scanner->readTokenFragmentWithDelimiterTQCharacterSet(whitespace));
    EXPECT_EQ(utf8(scanner->readFullTokenWithDelimiterCharacter(u' ')), "");
    scanner->skipPeekedCharacter();
    EXPECT_EQ(utf8(scanner->readFullTokenWithDelimiterCharacter_forceLowercase(u',', true)), "hello");
    EXPECT_EQ(utf8(scanner->readTokenFragmentWithDelimiterCharacter(u',')), "");
    // Passes the comma and the space to reach "World".
    scanner->skipCharacters(2);
    EXPECT_EQ(utf8(scanner->readFullTokenWithDelimiterTQCharacterSet_forceLowercase(whitespace, true)), "world");

    scanner = scannerOver("abc123def");
    // Letters are first the members to read and then the delimiters to stop at, which splits the
    // text at 3 and 6.
    EXPECT_EQ(utf8(scanner->readFullTokenOfSet(NSCharacterSet::letterCharacterSet())), "abc");
    EXPECT_EQ(utf8(scanner->readFullTokenWithDelimiters_forceLowercase(NSCharacterSet::letterCharacterSet(), false)),
              "123");
    EXPECT_EQ(utf8(scanner->readCharacterCount(3)), "def");
    EXPECT_FALSE(scanner->readCharacterCount(1));

    scanner = scannerOver("ab");
    // The two units there are consumed although the read fails.
    EXPECT_FALSE(scanner->readCharacterCount(3));
    EXPECT_EQ(scanner->scanLocation(), 2u);
}

TEST(TQCharacterScanner, RefillsAndRewindsAcrossChunks) {
    // Chunks: "alp" "ha " "bet" "a\r\n" "gam" "ma " "dél" "ta".
    ChunkedScanner scanner(u"alpha beta\r\ngamma délta", 3);
    EXPECT_EQ(utf8(scanner.readFullTokenWithDelimiterTQCharacterSet(TQCharacterSet::whitespaceTQCharacterSet())),
              "alpha");
    scanner.setRewindMark();
    scanner.skipPeekedCharacter();
    // A fragment ends with its chunk, so "beta" comes in two pieces, and readLine then returns the
    // second.
    EXPECT_EQ(utf8(scanner.readTokenFragmentWithDelimiterCharacter(u'\r')), "bet");
    EXPECT_EQ(utf8(scanner.readLine()), "a");
    // The mark at 5 has left the buffer, so this reloads from 5. From here the chunks are " be",
    // "ta\r" and "\nga", and the next readLine meets its CR and LF in different chunks.
    scanner.rewindToMark();
    EXPECT_EQ(scanner.rewinds, 1);
    EXPECT_EQ(scanner.scanLocation(), 5u);
    EXPECT_EQ(utf8(scanner.readLine()), " beta");
    EXPECT_EQ(scanner.scanLocation(), 12u);

    // The first candidate "mm" fails where one chunk ends and the next begins.
    EXPECT_TRUE(scanner.scanUpToString(NS("ma d")));
    EXPECT_EQ(scanner.scanLocation(), 15u);
    // The search loaded the accented letter at 19 and then went back to 15, so it is known but not
    // yet scanned. Reading 5 units moves to 20 and passes it.
    EXPECT_EQ(scanner.firstNonASCIIOffset, 19u);
    EXPECT_FALSE(scanner.hasScannedNonASCII());
    EXPECT_EQ(utf8(scanner.readCharacterCount(5)), "ma d\xC3\xA9");
    EXPECT_TRUE(scanner.hasScannedNonASCII());
    // "ta" matches at 21 and 22 before the input ends, so the scanner has to reload from 21 and
    // carry on to the end at 23.
    EXPECT_FALSE(scanner.scanUpToStringCaseInsensitive(NS("TAX")));
    EXPECT_EQ(scanner.scanLocation(), 23u);
    EXPECT_EQ(scanner.readCharacter(), 0);
    EXPECT_EQ(scanner.rewindMarkCount, 0u);
}

TEST(TQCharacterScanner, DescribesItsBuffer) {
    auto scanner = scannerOver("abc");
    scanner->readCharacter();
    Ref<NSMutableDictionary> dictionary = scanner->debugDictionary();
    EXPECT_EQ(utf8(cast<NSString>(dictionary->objectForKey(NS("inputString")))), "abc");
    EXPECT_EQ(utf8(cast<NSString>(dictionary->objectForKey(NS("inputStringLength")))), "3");
    // One unit was read, so the index within the buffer is 1, while the buffer itself still starts
    // at position 0.
    EXPECT_EQ(utf8(cast<NSString>(dictionary->objectForKey(NS("inputScanLocation")))), "1");
    EXPECT_EQ(utf8(cast<NSString>(dictionary->objectForKey(NS("inputStringPosition")))), "0");
    // A scanner that never loaded text has no buffer to describe and leaves the entry out.
    EXPECT_FALSE(make<TQCharacterScanner>()->debugDictionary()->objectForKey(NS("inputString")));
}
