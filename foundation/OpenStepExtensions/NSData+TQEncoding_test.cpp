/*
 * Checks the text coders against fixed examples and, for hexadecimal, Base64 and Ascii85, against
 * what Python answers for the same bytes. The fixed cases pin down the edges: empty and null
 * input, short last groups, skipped characters and the exact wording of errors. The sample byte
 * strings feed both the ASCII26 round trip and the comparisons with Python, whose input is written
 * by a separate hexadecimal routine so that a mistake in the tested one cannot hide itself.
 */
#include "foundation/OpenStepExtensions/NSData+TQEncoding.h"

#include <gtest/gtest.h>

#include <random>

#include "foundation/Base/TQErrors.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"

namespace {

Ref<NSData> bytes(std::vector<uint8_t> values) { return make<NSData>(std::move(values)); }

// The length comes from strlen, so data with a zero byte inside has to be built with bytes
// instead.
Ref<NSData> bytesOf(const char* text) { return NSData::dataWithBytes_length(text, NSUInteger(strlen(text))); }

Ref<NSString> string(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

// A null string becomes "(null)", which keeps it distinct from an empty one in comparisons.
std::string text(NSString* string) { return string ? string->UTF8String() : std::string("(null)"); }

// Hexadecimal written independently of the code under test, for the oracle's input.
std::string plainHex(const std::vector<uint8_t>& values) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : values) {
        hex += digits[b >> 4];
        hex += digits[b & 0xF];
    }
    return hex;
}

// Byte strings of every length up to 40 and a few long ones, with runs of zeros among them.
std::vector<std::vector<uint8_t>> sampleByteStrings() {
    // A fixed seed keeps the samples the same from run to run, so a failure can be repeated.
    std::mt19937 random(20120517);
    std::vector<std::vector<uint8_t>> samples;
    // Lengths 0 to 13 leave each possible remainder for groups of three and of four bytes. 57, 58
    // and 59 do the same for groups of three in longer data.
    for (size_t length : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 31, 40, 57, 58, 59, 200, 1001}) {
        std::vector<uint8_t> sample(length);
        for (uint8_t& b : sample)
            b = uint8_t(random());
        samples.push_back(sample);
    }
    // The added samples aim at Ascii85 and ASCII26 groups: one group of zeros, zero groups before
    // a short one, the largest 32-bit value before a single byte, and a lone zero byte after a
    // full group, which must not be shortened to "z".
    samples.push_back({0, 0, 0, 0});
    samples.push_back({0, 0, 0, 0, 0, 0, 0, 0, 1});
    samples.push_back({0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    samples.push_back({1, 0, 0, 0, 0});
    return samples;
}

// The exception's name and reason when the call raises, else "no exception".
template <class F>
std::string raised(F call) {
    // Only NSException is turned into text. A C++ exception of another type passes through and
    // fails the test by itself.
    try {
        call();
    } catch (const NSException& exception) {
        return text(exception.name()) + ": " + text(exception.reason());
    }
    return "no exception";
}

}  // namespace

TEST(NSDataTQEncoding, HexadecimalWriting) {
    Ref<NSData> data = bytes({0x00, 0xAB});
    EXPECT_EQ(text(unadornedLowercaseHexString(data)), "00ab");
    EXPECT_EQ(text(lowercaseHexString(data)), "0x00ab");
    // Only the one character counted by the length is taken as the prefix.
    EXPECT_EQ(text(lowercaseHexStringWithPrefix_length(data, u"<", 1)), "<00ab");
    EXPECT_EQ(text(unadornedLowercaseHexString(NSData::data())), "");
    // Empty data still gets its prefix, whereas null data gives a null string.
    EXPECT_EQ(text(lowercaseHexString(NSData::data())), "0x");
    EXPECT_FALSE(lowercaseHexString(nullptr));
}

TEST(NSDataTQEncoding, HexadecimalReading) {
    struct Case {
        const char* text;
        std::vector<uint8_t> expected;
    };
    // The odd counts are the telling cases: "0xABC" must split as 0A BC and not AB 0C, and "7"
    // must be the byte 07.
    const Case cases[] = {
        {"0xABC", {0x0A, 0xBC}}, {"0X0a", {0x0A}}, {"ff00", {0xFF, 0x00}}, {"7", {0x07}},
        {"", {}},                {"0x", {}},       {"0", {0x00}},
    };
    for (const Case& c : cases) {
        Ref<NSError> error;
        Ref<NSData> data = NSData_TQEncoding::dataWithHexString_error(string(c.text), &error);
        ASSERT_TRUE(data) << c.text;
        EXPECT_EQ(data->byteVector(), c.expected) << c.text;
        // A successful call must leave the caller's error unset.
        EXPECT_FALSE(error);
    }
}

TEST(NSDataTQEncoding, HexadecimalReadingNamesTheBadCharacter) {
    // An error set beforehand shows that the failing call keeps it as the underlying error of the
    // new one.
    Ref<NSError> error = NSError::errorWithDomain_code_userInfo(NS("earlier"), 1, nullptr);
    EXPECT_FALSE(NSData_TQEncoding::initWithHexString_error(NS("12 34"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(text(error->domain()), "com.tarvelworks.framework.TarvelFoundation.ErrorDomain");
    EXPECT_EQ(error->code(), 12);
    EXPECT_EQ(text(error->localizedDescription()), "The character ' ' (0x20) is not a valid hexadecimal digit.");
    auto* underlying = cast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey));
    ASSERT_TRUE(underlying);
    EXPECT_EQ(text(underlying->domain()), "earlier");

    error = nullptr;
    // The two UTF-8 bytes form one character, U+00E9, so the message must name that character and
    // not one of its bytes. It also shows that the digits are checked after the prefix has been
    // removed.
    EXPECT_FALSE(NSData_TQEncoding::initWithHexString_error(string("0x\xC3\xA9"), &error));
    EXPECT_EQ(text(error->localizedDescription()), "The character '\xC3\xA9' (0xe9) is not a valid hexadecimal digit.");
    EXPECT_FALSE(NSData_TQEncoding::initWithHexString_error(NS("g"), nullptr));  // no error wanted
}

TEST(NSDataTQEncoding, Base64Writing) {
    EXPECT_EQ(text(base64String(bytesOf("A"))), "QQ==");
    EXPECT_EQ(text(base64String(bytesOf("AB"))), "QUI=");
    EXPECT_EQ(text(base64String(bytesOf("ABC"))), "QUJD");
    EXPECT_EQ(text(base64String(NSData::data())), "");
    // 58 bytes are 19 full groups and one byte over, so 20 * 4 = 80 characters. That exceeds the
    // 76 at which MIME encoders break lines, and the check below makes sure that no break appears.
    Ref<NSString> long58 = base64String(bytes(std::vector<uint8_t>(58, 0xFB)));
    EXPECT_EQ(long58->length(), 80u);
    EXPECT_EQ(long58->rangeOfString(NS("\n")).location, NSUInteger(NSNotFound));
}

TEST(NSDataTQEncoding, Base64ReadingSkipsWhatIsNotInTheAlphabet) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // "-" and "_" are digits in the URL variant of Base64, but here they are skipped like blanks.
    // In "QQ=x=" the group is "QQ=x": its third character is padding, so decoding ends after one
    // byte and the "x" has no effect.
    const Case cases[] = {
        {"QUJD", "ABC"},
        {"QU JD\n", "ABC"},
        {"Q-U_J\tD", "ABC"},
        {"QUI=", "AB"},
        {"QQ==", "A"},
        {"QQ==QUJD", "A"},
        {"QQ=x=", "A"},
        {"====", ""},
        {"", ""},
        {"   \r\n", ""},
        // Characters outside ASCII are skipped like any other character outside the alphabet,
        // so one stray character cannot empty a whole attachment.
        {"QU\xC2\xA0JD", "ABC"},
        {"\xE2\x80\x8BQUJD\xF0\x9F\x98\x80", "ABC"},
    };
    for (const Case& c : cases) {
        Ref<NSData> data = NSData_TQEncoding::dataWithBase64String(string(c.text));
        ASSERT_TRUE(data) << c.text;
        EXPECT_EQ(std::string(data->view()), c.expected) << c.text;
    }
}

TEST(NSDataTQEncoding, Base64ReadingRaisesWhenAGroupIsCutShort) {
    // The number of significant characters decides, not their kind: 2, 3, 1, 5 and 6 are not
    // multiples of four. In the last text the accented letter is skipped, which leaves "QU" as an
    // unfinished group. Groups decoded before the cut do not prevent the exception.
    for (const char* cut : {"QQ", "QQ=", "=", "QUJDQ", "QUJD\xC3\xA9QU"})
        EXPECT_EQ(raised([&] { (void)NSData_TQEncoding::initWithBase64String(string(cut)); }),
                  "Base64Error: Premature end of Base64 string")
            << cut;
}

TEST(NSDataTQEncoding, Ascii85) {
    EXPECT_EQ(text(ascii85String(bytes({0, 0, 0, 0}))), "z");
    // One zero byte needs two characters, so that reading can tell it from the four bytes of "z".
    EXPECT_EQ(text(ascii85String(bytes({0}))), "!!");
    EXPECT_EQ(text(ascii85String(bytes({0, 0, 0, 0, 0, 0, 0, 0}))), "zz");
    EXPECT_EQ(text(ascii85String(NSData::data())), "");

    EXPECT_EQ(NSData_TQEncoding::initWithASCII85String(NS("zz"))->length(), 8u);
    EXPECT_EQ(NSData_TQEncoding::initWithASCII85String(NS("!!"))->byteVector(), std::vector<uint8_t>{0});
    EXPECT_EQ(NSData_TQEncoding::initWithASCII85String(NS("z!"))->length(), 4u);  // a lone final digit gives nothing

    struct Bad {
        const char* text;
        const char* report;
    };
    // The reports print the character in octal with a leading 0: the blank is 32 or 040, "~" is
    // 126 or 0176, and U+00E9 is 233 or 0351. Blanks and the closing "~>" are thus refused, not
    // skipped. "uuuuu" spells 85^5 - 1 = 4437053124, more than the 4294967295 that fits.
    const Bad bad[] = {
        {"!z", "ASCII85Error: ASCII85: z inside ascii85 5-tuple"},
        {"!! ", "ASCII85Error: ASCII85: bad character in ascii85 string: 040"},
        {"~>", "ASCII85Error: ASCII85: bad character in ascii85 string: 0176"},
        {"!\xC3\xA9", "ASCII85Error: ASCII85: bad character in ascii85 string: 0351"},
        {"uuuuu", "ASCII85Error: ASCII85: ascii85 5-tuple exceeds 32 bits"},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(raised([&] { (void)NSData_TQEncoding::initWithASCII85String(string(b.text)); }), b.report) << b.text;
}

TEST(NSDataTQEncoding, Ascii26) {
    // 255 = 9 * 26 + 21, and counting from "A" as 0 gives "J" and "V".
    EXPECT_EQ(text(ascii26String(bytes({0xFF}))), "JV");
    EXPECT_EQ(text(ascii26String(bytes({0xFF, 0xFF, 0xFF, 0xFF}))), "NXMRLXV");  // 4294967295 in base 26
    // The four zero bytes take seven letters and the last two bytes four more, "AAJY", which makes
    // eleven.
    EXPECT_EQ(text(ascii26String(bytes({0, 0, 0, 0, 1, 2}))), "AAAAAAAAAJY");  // 0x0102 = 9 * 26 + 24
    for (const char* form : {"JV", "jv", "J-V", "-j-V-"})
        EXPECT_EQ(NSData_TQEncoding::initWithASCII26String(string(form))->byteVector(), std::vector<uint8_t>{0xFF})
            << form;
    // Dashes do not count as letters, so no group is begun and the result is empty instead of an
    // error.
    EXPECT_EQ(NSData_TQEncoding::initWithASCII26String(NS("--"))->length(), 0u);

    for (const auto& sample : sampleByteStrings()) {
        Ref<NSData> data = bytes(sample);
        EXPECT_TRUE(NSData_TQEncoding::initWithASCII26String(ascii26String(data))->isEqualToData(data))
            << plainHex(sample);
    }

    // Three letters cannot be a short group, which has two per byte. The number in the message is
    // the count of letters left over.
    EXPECT_EQ(raised([] { (void)NSData_TQEncoding::initWithASCII26String(NS("JVA")); }),
              "IllegalBase26String: Malformed base26 string -- last block is 3 long");
    EXPECT_EQ(raised([] { (void)NSData_TQEncoding::initWithASCII26String(NS("J V")); }),
              "ASCII26Error: ASCII26: bad character in ascii26 string: 040");
    // The accented capital is U+00C9, octal 0311; only the ASCII letters are digits.
    EXPECT_EQ(raised([] { (void)NSData_TQEncoding::initWithASCII26String(string("J\xC3\x89")); }),
              "ASCII26Error: ASCII26: bad character in ascii26 string: 0311");
}

TEST(NSDataTQEncoding, ByteEscapingFollowsTheMapping) {
    TQQuotedPrintableMapping mapping{};
    for (int b = 0; b < 256; ++b)
        mapping.characterTypes[b] = (isalnum(b) || b == '.') ? 0 : 1;
    // The single entries are set after the loop, which would otherwise overwrite them with class 0
    // or 1.
    mapping.characterTypes[static_cast<unsigned char>(' ')] = 2;
    mapping.characterTypes[0xE9] = 0;  // copied as the Latin-1 character
    mapping.translations[0] = u'%';
    mapping.translations[1] = 0x122B;  // only the low byte, "+", is written

    Ref<NSData> data = bytes({'a', ' ', 'b', '/', 'c', 0xE9, 0x00, '.'});
    // Eight bytes, two of them escaped ("/" and 0x00), give 8 + 2 * 2 = 12 characters.
    EXPECT_EQ(lengthOfQuotedPrintableStringWithMapping(data, &mapping), 12u);
    // A hint of 0 leaves the size to the escaper, 1 is too small and 100 too large; the text must
    // be the same each time.
    for (NSUInteger hint : {0u, 1u, 100u}) {
        Ref<NSString> escaped = quotedPrintableStringWithMapping_lengthHint(data, &mapping, hint);
        EXPECT_EQ(text(escaped), "a+b%2Fc\xC3\xA9%00.");
        EXPECT_EQ(escaped->length(), 12u);
    }
    EXPECT_EQ(text(quotedPrintableStringWithMapping_lengthHint(NSData::data(), &mapping, 0)), "");
    EXPECT_EQ(lengthOfQuotedPrintableStringWithMapping(NSData::data(), &mapping), 0u);
}

TEST(Base64_Integration, HexadecimalAndBase64MatchPython) {
    // Lines "encode <bytes>" answer Python's hexadecimal and Base64 texts; lines "decode <text>"
    // answer the bytes Python reads from loose Base64 text. Both arguments travel as hex.
    std::vector<std::vector<uint8_t>> samples = sampleByteStrings();
    const char* looseTexts[] = {"QUJD", "QU JD\n", "Q-U_J\tD", "QUI=", "QQ==", "QQ==QUJD", "====",
                                "aGVs\r\nbG8g\r\nd29y\r\nbGQ=", "  AAEC AwQF BgcI CQ==  "};
    // The encode lines come first and the decode lines after them, so the answer to loose text i
    // is found at samples.size() + i.
    std::vector<std::string> lines;
    for (const auto& sample : samples)
        lines.push_back("encode " + plainHex(sample));
    for (const char* loose : looseTexts)
        lines.push_back("decode " + plainHex(std::vector<uint8_t>(loose, loose + strlen(loose))));
    // The script prints "-" for an empty result, which keeps a visible field on the line. The
    // added [''] supplies the missing argument when a sample has no bytes, because the line then
    // holds only the operation.
    std::vector<std::string> python = vorn_test::runPython(
        "import sys, base64, binascii\n"
        "for line in sys.stdin:\n"
        "    operation, argument = (line.split() + [''])[:2]\n"
        "    data = bytes.fromhex(argument)\n"
        "    if operation == 'encode':\n"
        "        print(binascii.hexlify(data).decode(), base64.b64encode(data).decode() or '-')\n"
        "    else:\n"
        "        print(base64.b64decode(data).hex() or '-')\n",
        lines);
    // A fatal check, since the loops below index the answers and would run past the end if some
    // were missing.
    ASSERT_EQ(python.size(), samples.size() + std::size(looseTexts));
    for (size_t i = 0; i < samples.size(); ++i) {
        Ref<NSData> data = bytes(samples[i]);
        std::string hex = text(unadornedLowercaseHexString(data));
        std::string base64 = text(base64String(data));
        EXPECT_EQ(hex + " " + (base64.empty() ? "-" : base64), python[i]);
        // And back, from what Python wrote.
        std::string pythonBase64 = python[i].substr(python[i].find(' ') + 1);
        EXPECT_TRUE(NSData_TQEncoding::initWithHexString_error(string(python[i].substr(0, hex.size()).c_str()), nullptr)
                        ->isEqualToData(data));
        // "-" stands for an empty result here and is not Base64 that Python wrote, so it is not
        // decoded.
        if (pythonBase64 != "-") {
            EXPECT_TRUE(NSData_TQEncoding::initWithBase64String(string(pythonBase64.c_str()))->isEqualToData(data));
        }
    }
    for (size_t i = 0; i < std::size(looseTexts); ++i) {
        std::string ours = plainHex(NSData_TQEncoding::initWithBase64String(string(looseTexts[i]))->byteVector());
        EXPECT_EQ(ours.empty() ? "-" : ours, python[samples.size() + i]) << looseTexts[i];
    }
}

TEST(Ascii85_Integration, MatchesPython) {
    std::vector<std::vector<uint8_t>> samples = sampleByteStrings();
    std::vector<std::string> lines;
    for (const auto& sample : samples)
        lines.push_back(plainHex(sample));
    // By default a85encode shortens zero groups to "z" and adds no delimiters or line breaks,
    // which matches the form ascii85String writes.
    std::vector<std::string> python = vorn_test::runPython(
        "import sys, base64\n"
        "for line in sys.stdin:\n"
        "    print(base64.a85encode(bytes.fromhex(line.strip())).decode() or '-')\n",
        lines);
    ASSERT_EQ(python.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        Ref<NSData> data = bytes(samples[i]);
        std::string ours = text(ascii85String(data));
        EXPECT_EQ(ours.empty() ? "-" : ours, python[i]);
        // "-" is itself a valid Ascii85 digit, but it cannot be mistaken for real output, because
        // one byte already takes two characters and a group of zeros is written as "z".
        if (python[i] != "-") {
            EXPECT_TRUE(NSData_TQEncoding::initWithASCII85String(string(python[i].c_str()))->isEqualToData(data))
                << python[i];
        }
    }
}
