/*
 * Checks the conversions in three layers: byte characters, the chunked fast decoder beneath them,
 * and the URL and IRI functions built on both. Most tests run a table of inputs through small
 * helpers that turn results into plain strings or byte vectors. The decode and encode helpers pass
 * no encoding and so depend on the process-wide default, which a test that changes it has to put
 * back. The last test compares generated texts with Python's urllib.
 */
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"

#include <gtest/gtest.h>

#include <random>

#include "foundation/CoreFoundationExtensions/TQByteCharacters.h"
#include "foundation/CoreFoundationExtensions/TQFastStringDecoder.h"
#include "foundation/OpenStepExtensions/NSString+TQConversion.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "platform/Foundation/NSException.h"

namespace {

Ref<NSString> encodingString(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

// Null becomes visible text, so a missing result shows up as a mismatch instead of a crash and
// cannot pass for an empty string.
std::string encodedText(NSString* string) { return string ? string->UTF8String() : std::string("(null)"); }

// Null becomes the bytes DE AD, which no expectation here uses, so a failed conversion is not
// mistaken for empty data.
std::vector<uint8_t> bytesOf(NSData* data) { return data ? data->byteVector() : std::vector<uint8_t>{0xDE, 0xAD}; }

Ref<NSString> decode(const char* utf8) { return NSString_TQURLEncoding::decodeURLString(encodingString(utf8)); }

Ref<NSString> encode(const char* utf8, bool asQuery, bool leaveSlashes, bool leaveColons) {
    return NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(utf8 ? encodingString(utf8) : nullptr,
                                                                                 asQuery, leaveSlashes, leaveColons);
}

// Runs one decoder call and appends what it produced to out. Pass the returned state to the next
// call to continue a split character, or {} to start afresh. The decoder is told capacity, not the
// buffer's real size, which is one unit larger.
TQFastDecoderState decodeChunk(TQFastDecoderState state, CFStringEncoding encoding, std::string_view bytes,
                               std::u16string& out, NSUInteger capacity) {
    std::vector<unichar> buffer(capacity + 1);
    state = TQFastStringDecode(state, encoding, reinterpret_cast<const uint8_t*>(bytes.data()),
                               NSUIntegerFromSize(bytes.size()), buffer.data(), capacity);
    // The count covers this call alone, which is why the buffer is read from its start even when
    // the state came from an earlier call.
    out.append(buffer.data(), state.charactersProduced);
    return state;
}

}  // namespace

TEST(TQByteCharacters, CarryBytesThroughStrings) {
    // A byte character is 0xFA00 plus the byte, so the range runs from U+FA00 to U+FAFF and U+FB00
    // is the first unit outside it.
    EXPECT_EQ(TQByteCharacterFromByte(0xC3), 0xFAC3);
    EXPECT_EQ(TQByteFromByteCharacter(0xFAA9), 0xA9);
    EXPECT_TRUE(TQByteCharacterSet()->characterIsMember(0xFAFF));
    EXPECT_FALSE(TQByteCharacterSet()->characterIsMember(0xFB00));
    EXPECT_FALSE(TQStringHasByteCharacters(nullptr));
    EXPECT_FALSE(TQStringHasByteCharacters(NS("")));
    EXPECT_TRUE(TQStringHasByteCharacters(make<NSString>(u"a\uFA41")));

    // Ordinary runs in the encoding, byte characters as their bytes; a byte-order mark only when
    // the run starts the string.
    auto mixed = make<NSString>(u"\u00E9\uFAFFx");
    EXPECT_EQ(bytesOf(TQCreateDataKeepingByteCharacters(mixed, NSMakeRange(0, 3), kCFStringEncodingUTF8, 0)),
              (std::vector<uint8_t>{0xC3, 0xA9, 0xFF, 'x'}));
    // FF FE is the byte-order mark and E9 00 the first letter; the lone FF is the carried byte,
    // and "x" follows as 78 00 with no second mark.
    EXPECT_EQ(bytesOf(TQCreateDataKeepingByteCharacters(mixed, NSMakeRange(0, 3), kCFStringEncodingUTF16, 0)),
              (std::vector<uint8_t>{0xFF, 0xFE, 0xE9, 0x00, 0xFF, 'x', 0x00}));
    // The accented letter has no ASCII form and a loss byte of 0 allows no substitute, so the
    // whole conversion fails.
    EXPECT_FALSE(TQCreateDataKeepingByteCharacters(mixed, NSMakeRange(0, 3), kCFStringEncodingASCII, 0));
    // With a substitute only the letter is replaced. The carried byte 0xFF stays, although ASCII
    // has no such value, because it bypasses the encoding.
    EXPECT_EQ(bytesOf(TQCreateDataKeepingByteCharacters(mixed, NSMakeRange(0, 3), kCFStringEncodingASCII, '?')),
              (std::vector<uint8_t>{'?', 0xFF, 'x'}));
    EXPECT_EQ(bytesOf(dataUsingCFEncoding(NS("caf\u00E9"), kCFStringEncodingISOLatin1)),
              (std::vector<uint8_t>{'c', 'a', 'f', 0xE9}));
    EXPECT_FALSE(dataUsingCFEncoding(NS("\u20AC"), kCFStringEncodingISOLatin1));
    EXPECT_EQ(bytesOf(dataUsingCFEncoding_allowLossyConversion(NS("\u20AC"), kCFStringEncodingISOLatin1, true)),
              (std::vector<uint8_t>{'?'}));
}

TEST(TQByteCharacters, DecodeFastOrThroughThePlatform) {
    // The same two bytes, C3 A9, are one character in UTF-8 and two in ISO Latin 1, which shows
    // that the encoding is applied to the bytes and not to the units that carry them.
    auto eAcute = make<NSString>(u"\uFAC3\uFAA9");
    EXPECT_EQ(encodedText(TQStringByFastDecodingByteCharacters(eAcute, kCFStringEncodingUTF8)), "\u00E9");
    EXPECT_EQ(encodedText(TQStringByPlatformDecodingByteCharacters(eAcute, kCFStringEncodingUTF8)), "\u00E9");
    EXPECT_EQ(encodedText(TQStringByFastDecodingByteCharacters(eAcute, kCFStringEncodingISOLatin1)), "\u00C3\u00A9");
    // Bytes the deferred encoding cannot place stay byte characters; invalid UTF-8 fails on the
    // platform's strict decoder.
    EXPECT_EQ(TQStringByFastDecodingByteCharacters(make<NSString>(u"a\uFAE9"), TQDeferredCFStringEncoding)->characters(),
              u"a\uFAE9");
    EXPECT_FALSE(TQStringByPlatformDecodingByteCharacters(make<NSString>(u"\uFAFF"), kCFStringEncodingUTF8));
    EXPECT_EQ(TQStringByFastDecodingByteCharacters(NS(""), kCFStringEncodingUTF8)->length(), 0u);
    EXPECT_FALSE(TQStringByFastDecodingByteCharacters(nullptr, kCFStringEncodingUTF8));

    // Longer than one decoding chunk, with a four-byte character across the chunk's end.
    std::u16string units(8191, u'a');
    for (uint8_t b : {0xF0, 0x9F, 0x98, 0x80})
        units.push_back(TQByteCharacterFromByte(b));
    units.append(9000, u'b');
    Ref<NSString> decoded = TQStringByFastDecodingByteCharacters(make<NSString>(units), kCFStringEncodingUTF8);
    EXPECT_EQ(decoded->characters(), std::u16string(8191, u'a') + u"\U0001F600" + std::u16string(9000, u'b'));

    // The lambda turns the exception into its reason. If nothing is thrown it answers null, which
    // encodedText shows as "(null)", so the comparison fails. The message prints the encoding in
    // decimal: 0x0820 is 2080.
    EXPECT_EQ(encodedText([&] {
                  try {
                      TQStringByFastDecodingByteCharacters(make<NSString>(u"\uFA41"), 0x0820);
                  } catch (const NSException& exception) {
                      return Ref<NSString>(exception.reason());
                  }
                  return Ref<NSString>();
              }()),
              "Unsupported character encoding in fast string decoder: 2080 (iso-2022-jp)");
}

TEST(TQFastStringDecoder, SingleByteEncodingsMapOneByteToOneUnit) {
    struct Case {
        CFStringEncoding encoding;
        const char* bytes;
        std::u16string expected;
    };
    // A byte with no character in the encoding becomes U+FFFD, still one unit for one byte. The
    // deferred encoding differs: it keeps such a byte as a byte character, so E9 gives U+FAE9.
    const Case cases[] = {
        {kCFStringEncodingASCII, "a\x80\xFF", u"a\uFFFD\uFFFD"},
        {kCFStringEncodingISOLatin1, "\x80\x9F\xA0\xE9", u"\uFFFD\uFFFD\u00A0\u00E9"},
        {kCFStringEncodingWindowsLatin1, "\x80\x81\x8D\x8F\x90\x9D\x9F\xE9", u"\u20AC\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\u0178\u00E9"},
        {kCFStringEncodingMacRoman, "\x8E\xA5", u"\u00E9\u2022"},
        {kCFStringEncodingKOI8_R, "\xC1\xE1", u"\u0430\u0410"},
        {kCFStringEncodingNextStepLatin, "\xDD\xFE", u"\u00E9\uFFFD"},
        {TQDeferredCFStringEncoding, "A\xE9", u"A\uFAE9"},
    };
    for (const Case& c : cases) {
        std::u16string out;
        TQFastDecoderState state = decodeChunk({}, c.encoding, c.bytes, out, 16);
        EXPECT_EQ(out, c.expected) << c.encoding;
        // Replaced bytes count as consumed too. strlen works as the measure because no case
        // contains a zero byte.
        EXPECT_EQ(state.bytesConsumed, strlen(c.bytes));
    }
    // Only as many bytes as the buffer holds.
    std::u16string out;
    // Six bytes meet room for four units, so decoding stops after "abcd" and bytesConsumed tells
    // the caller where to resume.
    TQFastDecoderState state = decodeChunk({}, kCFStringEncodingISOLatin1, "abcdef", out, 4);
    EXPECT_EQ(out, u"abcd");
    EXPECT_EQ(state.bytesConsumed, 4u);
}

TEST(TQFastStringDecoder, UTF8AcrossChunksAndMalformedInput) {
    struct Case {
        const char* bytes;
        std::u16string expected;
    };
    // A lead byte fixes how many bytes are taken before the result is judged. In E2 82 ( x the
    // lead takes 82 and "(", the three together give one U+FFFD, and "x" is decoded by itself.
    const Case cases[] = {
        {"a\xC3\xA9", u"a\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xC3(", u"\uFFFD"},          // a lead byte takes its follower even when it is no continuation
        {"\xE2\x82(x", u"\uFFFDx"},
        {"\x80\xFE\xFF", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF8\x88\x80\x80\x80", u"\uFFFD"},  // beyond U+10FFFF
        {"\xC0\xAF", u"/"},             // overlong forms are not rejected
        {"\xED\xA0\x80", u"\xD800"},    // nor surrogate values
    };
    for (const Case& c : cases) {
        std::u16string out;
        decodeChunk({}, kCFStringEncodingUTF8, c.bytes, out, 16);
        EXPECT_EQ(out, c.expected) << vorn_test::hexOf(c.bytes);
    }

    // A character split between calls travels in the state.
    std::u16string out;
    // F0 announces three more bytes and only 9F has arrived, so two are still expected. All three
    // input bytes count as consumed, and the caller must not send them again.
    TQFastDecoderState state = decodeChunk({}, kCFStringEncodingUTF8, "a\xF0\x9F", out, 16);
    EXPECT_EQ(state.bytesConsumed, 3u);
    EXPECT_EQ(state.expectedContinuationBytes, 2);
    // Going on from the returned state, 98 80 completes the character before "z" is read.
    state = decodeChunk(state, kCFStringEncodingUTF8, "\x98\x80z", out, 16);
    EXPECT_EQ(out, u"a\U0001F600z");

    // A surrogate pair needs two units of room: decoding stops before the character.
    out.clear();
    // With three units of room, "ab" leaves one. The lead byte is not taken, so bytesConsumed
    // stays at 2 and no continuation is pending; a later call can start at F0 with a new buffer.
    state = decodeChunk({}, kCFStringEncodingUTF8, "ab\xF0\x9F\x98\x80", out, 3);
    EXPECT_EQ(out, u"ab");
    EXPECT_EQ(state.bytesConsumed, 2u);
    EXPECT_EQ(state.expectedContinuationBytes, 0);
}

TEST(NSStringTQURLEncoding, DecodesPercentEscapes) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // Both digit cases are accepted. In "%%41" the first "%" has no digit pair after it and stays,
    // while the second forms "A".
    const Case cases[] = {
        {"a%20b", "a b"},      {"%E2%82%AC", "\u20AC"}, {"%e2%82%ac", "\u20AC"}, {"%zz", "%zz"},
        {"100%", "100%"},      {"%4", "%4"},            {"%FF", "\uFFFD"},       {"a%C3", "a"},
        {"plain", "plain"},    {"%%41", "%A"},          {"caf\u00E9%21", "caf\u00E9!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodedText(decode(c.input)), c.expected) << c.input;
    Ref<NSString> plain = encodingString("no escapes");
    // Compares pointers, not text: without a "%" the very same object is answered.
    EXPECT_EQ(NSString_TQURLEncoding::decodeURLString(plain).get(), plain.get());
    EXPECT_FALSE(NSString_TQURLEncoding::decodeURLString(nullptr));

    // The deferred encoding places 41 as "A" but not E9, which stays a byte character and is
    // written as an escape again. The next case puts an ordinary letter in front of the escapes.
    EXPECT_EQ(encodedText(NSString_TQURLEncoding::decodeURLString_encoding(NS("%41%E9"), TQDeferredCFStringEncoding)), "A%E9");
    EXPECT_EQ(encodedText(NSString_TQURLEncoding::decodeURLString_encoding(NS("x%41%E9"), TQDeferredCFStringEncoding)), "xA%E9");
    EXPECT_EQ(encodedText(NSString_TQURLEncoding::decodeURLString_encoding(NS("caf%E9"), kCFStringEncodingISOLatin1)),
              "caf\u00E9");
    // Text the encoding cannot hold keeps its escapes.
    EXPECT_EQ(encodedText(NSString_TQURLEncoding::decodeURLString_encoding(NS("\u20AC%41"), kCFStringEncodingISOLatin1)),
              "\u20AC%41");
}

// The first expectation holds only if every test that ran earlier in the process left the default
// at UTF-8.
TEST(NSStringTQURLEncoding, DefaultEncodingIsProcessWide) {
    EXPECT_EQ(NSString_TQURLEncoding::urlEncoding(), kCFStringEncodingUTF8);
    NSString_TQURLEncoding::setURLEncoding(kCFStringEncodingISOLatin1);
    EXPECT_EQ(encodedText(decode("caf%E9")), "caf\u00E9");
    EXPECT_EQ(encodedText(encode("caf\u00E9", false, false, false)), "caf%E9");
    // Puts UTF-8 back for the tests that use the default. The checks above are EXPECT, not ASSERT,
    // so a failed one does not skip this step.
    NSString_TQURLEncoding::setURLEncoding(kCFStringEncodingInvalidId);
    EXPECT_EQ(NSString_TQURLEncoding::urlEncoding(), kCFStringEncodingUTF8);
}

TEST(NSStringTQURLEncoding, EncodesThroughTheSelectedTable) {
    struct Case {
        const char* input;
        bool asQuery, leaveSlashes, leaveColons;
        const char* expected;
    };
    // The flags stand in the order query, slashes, colons, which is not the order of the table
    // index. The second row has query and slashes set and so selects table 4 + 1 = 5. A literal
    // "+" has to become "%2B", since a bare one stands for a space in a query.
    const Case cases[] = {
        {"a b/c:d~e", false, false, false, "a%20b%2Fc%3Ad%7Ee"},
        {"a b/c:d~e", true, true, false, "a+b/c%3Ad%7Ee"},
        {"a b/c:d~e", false, false, true, "a%20b%2Fc:d%7Ee"},
        {"a b/c:d~e", true, true, true, "a+b/c:d%7Ee"},
        {"\u00E9", false, false, false, "%C3%A9"},
        {" ", false, false, false, "%20"},
        {"*-.@_Az09+%", false, false, false, "*-.@_Az09%2B%25"},
        {"\U0001F600", true, false, false, "%F0%9F%98%80"},
        {nullptr, false, false, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodedText(encode(c.input, c.asQuery, c.leaveSlashes, c.leaveColons)), c.expected)
            << (c.input ? c.input : "(null)");
    // Latin 1 cannot write the euro sign, so it turns into "?" and then "%3F", while the digit
    // after it stays.
    EXPECT_EQ(encodedText(NSString_TQURLEncoding::encodeURLString_encoding_asQuery_leaveSlashes_leaveColons(
                  NS("\u20AC1"), kCFStringEncodingISOLatin1, false, false, false)),
              "%3F1");
}

TEST(NSStringTQURLEncoding, DataWithHexEscapes) {
    struct Case {
        const char* input;
        const char* escape;
        std::vector<uint8_t> expected;
    };
    // "%4" at the end lacks its second digit and stays as the bytes 25 34. In "x=3D=4" the escape
    // yields "=", which goes straight into the data and is not searched again, so it cannot start
    // another escape.
    const Case cases[] = {
        {"A%42%4", "%", {0x41, 0x42, 0x25, 0x34}},
        {"", "%", {}},
        {"%%41", "%", {'%', 'A'}},
        {"x=3D=4", "=", {'x', '=', '=', '4'}},
        {"\u00E9%FF", "%", {0xC3, 0xA9, 0xFF}},
        {"ab", "", {'a', 'b'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytesOf(dataUsingCFEncoding_allowLossyConversion_hexEscapes(encodingString(c.input), kCFStringEncodingUTF8,
                                                                             false, encodingString(c.escape))),
                  c.expected)
            << c.input;
    // The text before the escape is converted first and fails, so the answer is null and not just
    // the byte 41.
    EXPECT_FALSE(dataUsingCFEncoding_allowLossyConversion_hexEscapes(NS("\u20AC%41"), kCFStringEncodingASCII, false,
                                                                     NS("%")));
    EXPECT_EQ(bytesOf(dataUsingCFEncoding_allowLossyConversion_hexEscapes(NS("\u20AC%41"), kCFStringEncodingASCII,
                                                                         true, NS("%"))),
              (std::vector<uint8_t>{'?', 'A'}));
}

TEST(NSStringTQURLEncoding, EscapesIRIsAsURIs) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // "50%" is unchanged because "%" belongs to the set, so text that is already escaped is not
    // escaped twice. "#" does not belong to it and becomes "%23" here.
    const Case cases[] = {
        {"a b", "a%20b"}, {"\u00E9", "%C3%A9"}, {"50%", "50%"}, {"{x}", "%7Bx%7D"}, {"a\\^|~", "a\\^|~"},
        {"", ""},         {"<\"#>", "%3C%22%23%3E"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodedText(fullyEncodeAsIURI(encodingString(c.input))), c.expected) << c.input;
    // U+FAFF counts as the single byte FF and not as the three bytes of its own UTF-8 form.
    EXPECT_EQ(encodedText(fullyEncodeAsIURI(make<NSString>(u"\uFAFF x"))), "%FF%20x");
    EXPECT_EQ(encodedText(fullyEncodeAsIURIReference(encodingString("a b#c d"))), "a%20b#c%20d");
    // The empty pieces at both ends survive the split, so the leading and trailing "#" are kept.
    EXPECT_EQ(encodedText(fullyEncodeAsIURIReference(encodingString("#x y#"))), "#x%20y#");
}

// Percent decoding and encoding of generated texts, checked against Python's urllib.parse.
TEST(URLEncoding_Integration, MatchesPythonsUrllib) {
    // A fixed seed with the plain remainder below gives the same inputs on every platform; the
    // standard distributions may differ between libraries.
    std::mt19937 random(1123);
    // Pieces can combine into new escapes when joined: "%4" followed by "0" reads as "%40", and
    // "%" before "%41" stays literal.
    const std::vector<std::string> pieces = {"a", "Z", "0", " ", "/", ":", "~", "+", "*", "@", "%", "%4",
                                             "%zz", "%41", "%2f", "%2F", "%20", "%C3%A9", "%e2%82%ac",
                                             "%F0%9F%98%80", "\u00E9", "\u20AC", "\U0001F600", "?", "&", "="};
    std::vector<std::string> inputs;
    for (int i = 0; i < 400; ++i) {
        std::string input;
        // The count is drawn once, from 0 to 8 pieces, so empty inputs occur as well.
        for (size_t n = random() % 9; n > 0; --n)
            input += pieces[random() % pieces.size()];
        inputs.push_back(input);
    }
    std::vector<std::string> lines;
    // Hex keeps each input on one line of ASCII, whatever characters it holds.
    for (const std::string& input : inputs)
        lines.push_back(vorn_test::hexOf(input));
    // For each input the script answers the decoded text and then eight encodings. The flag bits
    // match the table index: 1 leaves slashes, 2 leaves colons, 4 is a query. Python's quote
    // escapes "*" and "@" unless told otherwise and leaves "~" alone, so the first two are added
    // to its safe characters and "~" is replaced afterwards.
    const char* script = R"(
import sys
from urllib.parse import unquote, quote, quote_plus
for line in sys.stdin:
    text = bytes.fromhex(line.strip()).decode('utf-8')
    answers = [unquote(text)]
    for flags in range(8):
        safe = '*@' + ('/' if flags & 1 else '') + (':' if flags & 2 else '')
        quoted = (quote_plus if flags & 4 else quote)(text, safe=safe)
        answers.append(quoted.replace('~', '%7E'))
    print(' '.join(a.encode("utf-8").hex() for a in answers))
)";
    int status = -1;
    std::vector<std::string> python = vorn_test::runPython(script, lines, &status);
    // These two must be ASSERT, since the loop below indexes python by input number.
    ASSERT_EQ(status, 0);
    ASSERT_EQ(python.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        // Builds this library's nine answers in the script's order, hex words separated by single
        // spaces, so that one string comparison covers them all.
        std::string expected = vorn_test::hexOf(encodedText(decode(inputs[i].c_str())));
        for (int flags = 0; flags < 8; ++flags)
            expected += " " + vorn_test::hexOf(encodedText(encode(inputs[i].c_str(), flags & 4, flags & 1, flags & 2)));
        EXPECT_EQ(python[i], expected) << inputs[i];
    }
}
