/*
 * Exercises both forms from both sides: values written and read back, values that must be refused,
 * and damaged bytes or XML that must end in an error. The helpers expectRoundTrip and
 * expectRefused also ask propertyList_isValidForFormat, so the check beforehand and the writer
 * have to agree. Binary lists of a chosen shape are assembled byte by byte in binaryList, which
 * lets the tests set depth and sharing exactly. The last test draws lists from RandomPropertyList
 * and lets xmlCanHold predict whether the XML form has to take or refuse them.
 */
#include "platform/Foundation/NSPropertyListSerialization.h"

#include <gtest/gtest.h>

#include <bit>
#include <unicode/utf16.h>

#include <cmath>
#include <random>

#include "platform/Foundation/Foundation.h"

namespace {

Ref<NSData> bytesOf(std::string_view text) { return NSData::dataWithBytes_length(text.data(), NSUIntegerFromSize(text.size())); }

Ref<NSArray> numbers(int count) {
    auto array = NSMutableArray::array();
    for (int i = 1; i <= count; ++i)
        array->addObject(NSNumber::numberWithInt(i));
    return array;
}

// Holds sizes at the edges of the binary form: 255 fits one byte, 65536 needs four, 4294967296
// needs eight, and 2^64 - 1 lies beyond signed 64-bit integers. The 20 bytes, the 16 numbers and
// the long string need a separate count after their marker, while the empty collections have
// nothing after it.
Ref<NSDictionary> everyKind() {
    std::vector<uint8_t> bytes(20);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 13);
    return NSDictionary::dictionaryWithPairs({
        {NS("ascii"), NS("hello <&> world")},
        {NS("unicode"), NSString::stringWithUTF8String("Cr\xC3\xA8me \xF0\x9F\x98\x80")},
        {NS("long"), NS("a string longer than fifteen characters")},
        {NS("zero"), NSNumber::numberWithInt(0)},
        {NS("byte"), NSNumber::numberWithInt(255)},
        {NS("word"), NSNumber::numberWithInt(65536)},
        {NS("big"), NSNumber::numberWithLongLong(4294967296LL)},
        {NS("negative"), NSNumber::numberWithInt(-5)},
        {NS("huge"), NSNumber::numberWithUnsignedLongLong(18446744073709551615ULL)},
        {NS("yes"), NSNumber::numberWithBool(true)},
        {NS("no"), NSNumber::numberWithBool(false)},
        {NS("real"), NSNumber::numberWithDouble(1.5)},
        {NS("date"), NSDate::dateWithTimeIntervalSinceReferenceDate(86400)},
        {NS("data"), make<NSData>(bytes)},
        {NS("emptyData"), NSData::data()},
        {NS("list"), numbers(16)},
        {NS("emptyList"), NSArray::array()},
        {NS("emptyDictionary"), NSDictionary::dictionary()},
    });
}

// Equal values, and booleans, integers and reals still of their kinds.
void expectSameKinds(NSObject* expected, NSObject* actual) {
    ASSERT_TRUE(actual);
    EXPECT_TRUE(expected->isEqual(actual)) << expected->description()->UTF8String() << " vs "
                                           << actual->description()->UTF8String();
    // Equality of values is not enough here, since the kinds have to survive as well. Only
    // dictionaries are walked further, so members of an array are compared by isEqual above and
    // not by kind.
    if (auto* number = cast<NSNumber>(expected)) {
        ASSERT_TRUE(cast<NSNumber>(actual));
        EXPECT_EQ(number->isBoolean(), cast<NSNumber>(actual)->isBoolean());
        EXPECT_EQ(number->isFloatingPoint(), cast<NSNumber>(actual)->isFloatingPoint());
    } else if (auto* dictionary = cast<NSDictionary>(expected)) {
        for (const auto& entry : *dictionary)
            expectSameKinds(entry.value, cast<NSDictionary>(actual)->objectForKey(entry.key));
    }
}

}  // namespace

TEST(NSPropertyListSerialization, BothFormsRoundTripEveryKind) {
    Ref<NSDictionary> plist = everyKind();
    for (NSPropertyListFormat format : {NSPropertyListBinaryFormat_v1_0, NSPropertyListXMLFormat_v1_0}) {
        Ref<NSError> error;
        Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(plist, format, 0, &error);
        ASSERT_TRUE(data) << error->description()->UTF8String();
        // Starts at 0, which is neither form, so the check below passes only if the reader sets
        // it.
        NSPropertyListFormat found{};
        id back = NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, &found, &error);
        ASSERT_TRUE(back) << error->description()->UTF8String();
        EXPECT_EQ(found, format);
        expectSameKinds(plist, back);
    }
}

TEST(NSPropertyListSerialization, RefusesWhatIsNotAPropertyList) {
    // An array that holds itself has no finite written form; the writer must notice the cycle
    // instead of following it forever.
    auto selfContaining = NSMutableArray::array();
    selfContaining->addObject(selfContaining);
    id invalid[] = {
        nullptr,
        NSNull::null(),
        NSArray::arrayWithObject(make<NSObject>()),
        NSDictionary::dictionaryWithPairs({{NSNumber::numberWithInt(1), NS("number key")}}),
        selfContaining,
    };
    for (const id& value : invalid) {
        EXPECT_FALSE(NSPropertyListSerialization::propertyList_isValidForFormat(value, NSPropertyListBinaryFormat_v1_0));
        Ref<NSError> error;
        EXPECT_FALSE(NSPropertyListSerialization::dataWithPropertyList_format_options_error(
            value, NSPropertyListBinaryFormat_v1_0, 0, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), NSPropertyListWriteInvalidError);
    }
    selfContaining->removeAllObjects();  // breaks the cycle of counted references

    Ref<NSError> error;
    EXPECT_FALSE(NSPropertyListSerialization::dataWithPropertyList_format_options_error(
        NS("bell \a"), NSPropertyListXMLFormat_v1_0, 0, &error));
}

// The 48 bytes of the valid list: header at 0 to 7; at 8 the array marker 0xA2 with references at
// 9 and 10; at 11 the string marker 0x52 with its text at 12 and 13; at 14 and 15 the offsets 8
// and 11; from 16 the trailer. In the trailer, byte 6 is the offset width, byte 7 the reference
// width, and bytes 8, 16 and 24 start the big-endian object count, top object and table position,
// here 2, 0 and 14.
TEST(NSPropertyListSerialization, HostileBinaryInputGivesErrors) {
    // A valid list to damage: an array of "ab" twice (both references to one string object).
    std::string valid("bplist00\xA2\x01\x01\x52" "ab"
                      "\x08\x0B"
                      "\x00\x00\x00\x00\x00\x00\x01\x01"
                      "\x00\x00\x00\x00\x00\x00\x00\x02"
                      "\x00\x00\x00\x00\x00\x00\x00\x00"
                      "\x00\x00\x00\x00\x00\x00\x00\x0E",
                      8 + 6 + 2 + 32);
    Ref<NSError> error;
    id array = NSPropertyListSerialization::propertyListWithData_options_format_error(bytesOf(valid), 0, nullptr, &error);
    ASSERT_TRUE(array);
    EXPECT_EQ(cast<NSArray>(array)->objectAtIndex(0), cast<NSArray>(array)->objectAtIndex(1));

    // Starts from a fresh copy of valid, so changes do not add up between cases. Positions count
    // from the start of the list and must lie within its 48 bytes.
    auto damaged = [&](std::initializer_list<std::pair<size_t, char>> changes) {
        std::string copy = valid;
        for (auto [at, byte] : changes)
            copy[at] = byte;
        return copy;
    };
    const size_t trailer = valid.size() - 32;
    // Some cases rely on neighbouring bytes. Three objects would need offsets at 14 to 16, but 16
    // is already trailer. The marker 0x12 asks for a four-byte integer with two bytes left before
    // the offset table. In the last case 0xD1 turns the references into one key and one value,
    // both naming object 1, which 0x10 makes an integer.
    std::string cases[] = {
        valid.substr(0, 30),                         // truncated
        damaged({{trailer + 6, 0}}),                 // offset width 0
        damaged({{trailer + 7, 9}}),                 // reference width 9
        damaged({{trailer + 15, 3}}),                // more objects than the offset table holds
        damaged({{trailer + 23, 2}}),                // top object out of range
        damaged({{trailer + 31, 0x7F}}),             // offset table beyond the end
        damaged({{14, 0x03}}),                       // first offset points into the header
        damaged({{14, 0x0E}}),                       // first offset points at the offset table
        damaged({{9, 0x00}}),                        // the array holds itself
        damaged({{9, 0x05}}),                        // reference to a missing object
        damaged({{11, 0x5F}}),                       // string with a malformed count
        damaged({{11, 0x12}}),                       // integer wider than the bytes left
        damaged({{11, 0x80}}),                       // an unsupported kind
        damaged({{12, '\xC3'}}),                     // ASCII string with a byte beyond ASCII
        damaged({{8, '\xD1'}, {11, 0x10}}),          // a dictionary whose key is not a string
    };
    for (const std::string& bytes : cases) {
        Ref<NSError> caseError;
        EXPECT_FALSE(NSPropertyListSerialization::propertyListWithData_options_format_error(bytesOf(bytes), 0, nullptr,
                                                                                           &caseError));
        ASSERT_TRUE(caseError);
        EXPECT_EQ(caseError->code(), NSPropertyListReadCorruptError);
    }
}

TEST(NSPropertyListSerialization, HostileXMLInputGivesErrors) {
    // Near misses as well as nonsense: 99999999999999999999 is larger than 2^64 - 1, month 13 does
    // not exist, and two values stand where one may. The entity cases cover a reference to an
    // outside file, growth by nesting, where b becomes 100 letters, and growth in an attribute.
    // The last case declares no entity at all, so a declaration inside the DOCTYPE is expected to
    // be refused by itself.
    const char* cases[] = {
        "",
        "not xml",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><integer>99999999999999999999</integer></plist>",
        "<plist><date>2001-13-01T00:00:00Z</date></plist>",
        "<plist><data>@@@@</data></plist>",
        "<plist><unknown/></plist>",
        "<plist><true/><false/></plist>",
        "<other><true/></other>",
        "<plist><array>text<true/></array></plist>",
        "<!DOCTYPE plist [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]><plist><string>&secret;</string></plist>",
        ("<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<plist><string>&b;</string></plist>"),
        // Expanded in an attribute value whatever the options say: a billion characters.
        ("<!DOCTYPE plist [<!ENTITY l0 \"lollollol\"><!ENTITY l1 \"&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;\">"
         "<!ENTITY l2 \"&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;\"><!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\">"
         "<!ENTITY l4 \"&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;\"><!ENTITY l5 \"&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;\">"
         "<!ENTITY l6 \"&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;\"><!ENTITY l7 \"&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;\">"
         "<!ENTITY l8 \"&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;\"><!ENTITY l9 \"&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;\">]>"
         "<plist version=\"&l9;\"><dict><key>HostID</key><string>h</string></dict></plist>"),
        "<!DOCTYPE plist [<!ATTLIST plist extra CDATA \"x\">]><plist><true/></plist>",
    };
    for (const char* text : cases) {
        Ref<NSError> error;
        EXPECT_FALSE(NSPropertyListSerialization::propertyListWithData_options_format_error(bytesOf(text), 0, nullptr, &error))
            << text;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
    }
}

TEST(NSPropertyListSerialization, ReadsXMLWithCommentsHexIntegersAndWrappedData) {
    // Expected results: AAEC decodes to 0, 1, 2 and Aw== to 3, with the tabs and line feeds
    // between them skipped; the escaped ampersand and the CDATA section join into one string; 0x1F
    // is 31; and the date is 60 seconds after the start of 2001.
    const char* text =
        "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<!-- note -->\n<dict>\n"
        "\t<key>hex</key><integer>0x1F</integer>\n"
        "\t<key>data</key><data>\n\tAAEC\n\tAw==\n\t</data>\n"
        "\t<key>text</key><string>a &amp; b<![CDATA[ <c>]]></string>\n"
        "\t<key>when</key><date>2001-01-01T00:01:00Z</date>\n"
        "</dict>\n</plist>\n";
    Ref<NSError> error;
    id read = NSPropertyListSerialization::propertyListWithData_options_format_error(bytesOf(text), 0, nullptr, &error);
    auto* plist = cast<NSDictionary>(read);
    ASSERT_TRUE(plist);
    EXPECT_TRUE(plist->objectForKey(NS("hex"))->isEqual(NSNumber::numberWithInt(31)));
    const uint8_t expected[] = {0, 1, 2, 3};
    EXPECT_TRUE(plist->objectForKey(NS("data"))->isEqual(NSData::dataWithBytes_length(expected, 4)));
    EXPECT_TRUE(plist->objectForKey(NS("text"))->isEqual(NS("a & b <c>")));
    EXPECT_TRUE(plist->objectForKey(NS("when"))->isEqual(NSDate::dateWithTimeIntervalSinceReferenceDate(60)));
}

namespace {

Ref<NSData> write(NSObject* plist, NSPropertyListFormat format, Ref<NSError>* error = nullptr) {
    return NSPropertyListSerialization::dataWithPropertyList_format_options_error(plist, format, 0, error);
}

id read(NSData* data, Ref<NSError>* error = nullptr) {
    return NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, nullptr, error);
}

// Writing in the form fails with the writing error, and the form says so beforehand.
void expectRefused(NSObject* plist, NSPropertyListFormat format) {
    EXPECT_FALSE(NSPropertyListSerialization::propertyList_isValidForFormat(plist, format)) << format;
    Ref<NSError> error;
    EXPECT_FALSE(write(plist, format, &error)) << format;
    ASSERT_TRUE(error) << format;
    EXPECT_EQ(error->code(), NSPropertyListWriteInvalidError);
}

// Written in the form, the value reads back equal.
void expectRoundTrip(NSObject* plist, NSPropertyListFormat format) {
    EXPECT_TRUE(NSPropertyListSerialization::propertyList_isValidForFormat(plist, format)) << format;
    Ref<NSError> error;
    Ref<NSData> data = write(plist, format, &error);
    ASSERT_TRUE(data) << format << ": " << error->description()->UTF8String();
    id back = read(data, &error);
    ASSERT_TRUE(back) << format << ": " << error->description()->UTF8String();
    EXPECT_TRUE(plist->isEqual(back)) << format << ": " << plist->description()->UTF8String() << " came back as "
                                      << back->description()->UTF8String();
}

// Arrays nested so that the innermost holds the leaf at the given depth.
Ref<NSArray> nested(unsigned depth, NSObject* leaf) {
    // Wraps from the inside out: depth 2 gives [[leaf]]. With depth 0 the leaf itself is returned,
    // or null when it is not an array.
    id value = leaf;
    for (unsigned i = 0; i < depth; ++i)
        value = id(NSArray::arrayWithObject(value));
    return cast<NSArray>(value);
}

// A binary list given by the references each object holds: an object without references is
// the value true, any other an array of the objects it names (fewer than 15). Object 0 is the
// top; references and offsets are written in two and four bytes.
Ref<NSData> binaryList(const std::vector<std::vector<uint16_t>>& objects) {
    std::string bytes = "bplist00";
    auto bigEndian = [&bytes](uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i)
            bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    std::vector<size_t> offsets;
    for (const std::vector<uint16_t>& references : objects) {
        offsets.push_back(bytes.size());
        // 0x09 is the marker for true, and 0xA0 with the count in its low four bits the marker for
        // an array. A count of 15 would give 0xAF, which announces a separate count, hence the
        // limit of 14 references.
        bytes.push_back(static_cast<char>(references.empty() ? 0x09 : 0xA0 | references.size()));
        for (uint16_t reference : references)
            bigEndian(reference, 2);
    }
    size_t table = bytes.size();
    for (size_t offset : offsets)
        bigEndian(offset, 4);
    // The trailer has to be exactly 32 bytes, since it is found from the end: 6 zero bytes, offset
    // width 4, reference width 2, then the object count, top object 0 and the table position in 8
    // bytes each.
    bytes.append(6, '\0');
    bytes.push_back(4);
    bytes.push_back(2);
    bigEndian(objects.size(), 8);
    bigEndian(0, 8);
    bigEndian(table, 8);
    return bytesOf(bytes);
}

// Object 0 holds object 1 and a chain of `chain` arrays, both ending in object 1: a chain of
// `height` arrays around true. The shared chain thus sits at depth 1 and at depth chain + 1.
std::vector<std::vector<uint16_t>> sharedChain(uint16_t height, uint16_t chain) {
    // Object 0, then the shared arrays, the leaf and the long chain. For height 20 and chain 490
    // that is 512 objects: the shared arrays are 1 to 20, the leaf is 21 and the long chain is 22
    // to 511. The chain must be at least 1, or object 0 would refer past the end, and all indexes
    // have to fit 16 bits.
    std::vector<std::vector<uint16_t>> objects(2u + height + chain);
    uint16_t sharedStart = 1, leaf = static_cast<uint16_t>(1 + height), chainStart = static_cast<uint16_t>(leaf + 1);
    objects[0] = {sharedStart, chainStart};
    for (uint16_t i = sharedStart; i < leaf; ++i)
        objects[i] = {static_cast<uint16_t>(i + 1)};
    for (uint16_t i = chainStart; i < objects.size(); ++i)
        objects[i] = {static_cast<uint16_t>(i + 1 < objects.size() ? i + 1 : sharedStart)};
    return objects;
}

}  // namespace

TEST(NSPropertyListSerialization, XMLFormRefusesDatesItCannotReadBack) {
    // Unix times moved to the 2001 reference date: -62135596800 - 978307200 = -63113904000 for the
    // first second, and 252423993599 for the last.
    const double firstSecondOfYear1 = -62135596800.0 - NSTimeIntervalSince1970;
    const double lastSecondOfYear9999 = 253402300799.0 - NSTimeIntervalSince1970;
    for (double seconds : {firstSecondOfYear1, lastSecondOfYear9999, 0.0}) {
        Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(seconds);
        expectRoundTrip(NSArray::arrayWithObject(date), NSPropertyListXMLFormat_v1_0);
    }
    for (double seconds : {firstSecondOfYear1 - 1, lastSecondOfYear9999 + 1, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        Ref<NSArray> plist = NSArray::arrayWithObject(NSDate::dateWithTimeIntervalSinceReferenceDate(seconds));
        expectRefused(plist, NSPropertyListXMLFormat_v1_0);
        // The binary form holds any date.
        id back = read(write(plist, NSPropertyListBinaryFormat_v1_0));
        ASSERT_TRUE(back) << seconds;
        double read = cast<NSDate>(cast<NSArray>(back)->objectAtIndex(0))->timeIntervalSinceReferenceDate();
        // Compares bit patterns because not a number is unequal to itself under ==.
        EXPECT_EQ(std::bit_cast<uint64_t>(read), std::bit_cast<uint64_t>(seconds));
    }
}

TEST(NSPropertyListSerialization, CarriageReturnsSurviveTheXMLForm) {
    // Keys that differ only in a carriage return against a line feed stay two keys.
    Ref<NSDictionary> plist = NSDictionary::dictionaryWithPairs({
        {NS("a\rb"), NS("return")},
        {NS("a\nb"), NS("line feed")},
        {NS("a\r\nb"), NS("both\r\n\rend\r")},
    });
    // An XML reader turns a raw carriage return, alone or before a line feed, into one line feed.
    // Written raw, all three keys would come back as the same key, and the entries would collapse.
    Ref<NSData> data = write(plist, NSPropertyListXMLFormat_v1_0);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->view().find('\r'), std::string_view::npos);
    expectRoundTrip(plist, NSPropertyListXMLFormat_v1_0);
}

TEST(NSPropertyListSerialization, TextXMLCannotCarryIsRefusedByThatFormOnly) {
    // A control character, the two code points at the end of the plane, a lone lead surrogate and
    // a lone trail surrogate. The letter on either side keeps the surrogates from forming a pair.
    const unichar unwritable[][3] = {{u'a', 0x0001, u'b'}, {u'a', 0xFFFE, u'b'}, {u'a', 0xFFFF, u'b'},
                                     {u'a', 0xD800, u'b'}, {u'a', 0xDC00, u'b'}};
    for (const auto& characters : unwritable) {
        Ref<NSString> text = NSString::stringWithCharacters_length(characters, 3);
        for (Ref<NSObject> plist : {Ref<NSObject>(NSArray::arrayWithObject(text)),
                                    Ref<NSObject>(NSDictionary::dictionaryWithPairs({{text, NS("value")}}))}) {
            expectRefused(plist, NSPropertyListXMLFormat_v1_0);
            expectRoundTrip(plist, NSPropertyListBinaryFormat_v1_0);
        }
    }
    // A string longer than the XML library reads without being told to reads back.
    const size_t longest = 10'000'001;
    Ref<NSError> error;
    Ref<NSString> longString =
        cast<NSString>(read(bytesOf("<plist><string>" + std::string(longest, 'x') + "</string></plist>"), &error));
    ASSERT_TRUE(longString) << error->description()->UTF8String();
    EXPECT_EQ(longString->length(), longest);
}

TEST(NSPropertyListSerialization, BothFormsReadAndWriteTheSameDepths) {
    const unsigned deepest = 512;
    for (NSPropertyListFormat format : {NSPropertyListBinaryFormat_v1_0, NSPropertyListXMLFormat_v1_0}) {
        // The leaf may stand at depth 512. An empty array there is fine because it has no members,
        // while a dictionary has to stop at 511 so that its value reaches 512 at most.
        expectRoundTrip(nested(deepest, NS("leaf")), format);
        expectRoundTrip(nested(deepest, NSArray::array()), format);
        expectRoundTrip(nested(deepest - 1, NSDictionary::dictionaryWithPairs({{NS("k"), NS("v")}})), format);
        // One level more, or thousands, is refused without recursing through it.
        expectRefused(nested(deepest + 1, NS("leaf")), format);
        expectRefused(nested(deepest, NSDictionary::dictionaryWithPairs({{NS("k"), NS("v")}})), format);
        expectRefused(nested(5'000, NS("leaf")), format);
    }
    std::string tooDeep = "<plist>";
    // Runs from 0 through 512, so there are 513 opening tags and true stands at depth 513. The
    // text is built by hand because the writer refuses such a list.
    for (unsigned i = 0; i <= deepest; ++i)
        tooDeep += "<array>";
    tooDeep += "<true/>";
    for (unsigned i = 0; i <= deepest; ++i)
        tooDeep += "</array>";
    tooDeep += "</plist>";
    Ref<NSError> error;
    EXPECT_FALSE(read(bytesOf(tooDeep), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);

    // A binary list that shares a collection is as deep as the deepest path to it.
    std::vector<std::vector<uint16_t>> chain(deepest + 1);
    // Objects 0 to 511 each hold the next one and object 512 is true, at depth 512. Further down
    // object 512 becomes an array too, which moves true to depth 513.
    for (uint16_t i = 0; i < deepest; ++i)
        chain[i] = {static_cast<uint16_t>(i + 1)};
    EXPECT_TRUE(read(binaryList(chain)));
    chain.back() = {static_cast<uint16_t>(deepest + 1)};
    chain.emplace_back();
    EXPECT_FALSE(read(binaryList(chain)));
    // By the short path true stands at depth 21, by the long one at 1 + 490 + 20 = 511, within the
    // limit. With a chain of 495 the long path gives 516, so a reader that kept the depth of its
    // first visit by the short path would accept too much.
    id shallow = read(binaryList(sharedChain(20, 490)));
    ASSERT_TRUE(shallow);
    expectRoundTrip(shallow, NSPropertyListBinaryFormat_v1_0);
    EXPECT_FALSE(read(binaryList(sharedChain(20, 495)), &error));
    EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
}

TEST(NSPropertyListSerialization, SharedObjectsAreWrittenAndCheckedOnce) {
    // Each level an array holding the next level twice: 2^60 paths to the innermost string.
    auto doubling = [](int levels) {
        id value = NS("leaf");
        // The new array holds value twice, but it is one object, so each level adds one object and
        // doubles the paths. Eight levels spell out to 2^8 = 256 strings, sixty to 2^60.
        for (int i = 0; i < levels; ++i)
            value = id(NSArray::arrayWithObjects({value, value}));
        return value;
    };
    id plist = doubling(60);
    EXPECT_TRUE(NSPropertyListSerialization::propertyList_isValidForFormat(plist, NSPropertyListBinaryFormat_v1_0));
    // With one-byte references and offsets the size is 8 for the header, 60 * 3 for the arrays, 5
    // for the string, 61 for the offsets and 32 for the trailer: 286 bytes, against a bound of
    // 400.
    Ref<NSData> data = write(plist, NSPropertyListBinaryFormat_v1_0);
    ASSERT_TRUE(data);
    // Sixty-one objects, each written once.
    EXPECT_LT(data->length(), 400u);
    Ref<NSArray> back = cast<NSArray>(read(data));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->objectAtIndex(0), back->objectAtIndex(1));
    // A collection may hold one object more often than there are objects.
    id leaf = NS("leaf");
    expectRoundTrip(NSArray::arrayWithObjects({leaf, leaf, leaf, leaf, leaf}), NSPropertyListBinaryFormat_v1_0);
    // Spelled out, the XML form would be far longer than the reader takes: refused up front.
    expectRefused(plist, NSPropertyListXMLFormat_v1_0);
    // A few levels spell out fine.
    expectRoundTrip(doubling(8), NSPropertyListXMLFormat_v1_0);
}

namespace {

// Random property lists: every kind of value, text with the characters that need care in XML,
// collections nested a few levels, and values shared between places; now and then text or a
// date that the XML form cannot hold.
class RandomPropertyList {
public:
    explicit RandomPropertyList(unsigned seed) : _random(seed) {}

    id value(int depth = 0) {
        // One time in eight, once there is something to repeat, hands out an earlier value instead
        // of a new one. The earlier value may be a collection whatever the current depth, so
        // nesting can pass the four levels set below.
        if (!_made.empty() && pick(8) == 0)
            return _made[pick(_made.size())];
        id made;
        // From depth 4 on only the five plain kinds are drawn. At lower depths 5 gives an array
        // and both 6 and 7 a dictionary.
        switch (pick(depth < 4 ? 8 : 5)) {
        case 0: made = id(text()); break;
        case 1: made = id(number()); break;
        case 2: made = id(date()); break;
        case 3: made = id(data()); break;
        case 4: made = id(NSNumber::numberWithBool(pick(2))); break;
        case 5: {
            auto array = NSMutableArray::array();
            for (size_t count = pick(5); count > 0; --count)
                array->addObject(value(depth + 1));
            made = array->copy();
            break;
        }
        default: {
            auto dictionary = NSMutableDictionary::dictionary();
            for (size_t count = pick(5); count > 0; --count)
                dictionary->setObject_forKey(value(depth + 1), text());
            made = dictionary->copy();
            break;
        }
        }
        // Added after its members are complete, so a collection can hold only values finished
        // before it and cycles cannot arise.
        _made.push_back(made);
        return made;
    }

private:
    // Uniform from 0 to count - 1. The count must be at least 1, as 0 would wrap round to the
    // largest size_t.
    size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(_random); }

    Ref<NSString> text() {
        static const std::u16string pieces[] = {u"a", u"Z", u" ", u"\t", u"\n", u"\r", u"&", u"<", u">", u"]]>",
                                                u"\"", u"'", u"\u00e9", u"\u00a0", u"\u2028", u"\ufffd",
                                                u"\U0001F600", u"\u0301"};
        // The lone surrogate is built from its number, as C++ does not allow one as a universal
        // character name.
        static const std::u16string unwritable[] = {u"\u0001", u"\u001f", u"\ufffe", u"\uffff",
                                                    std::u16string(1, char16_t(0xD800))};
        std::u16string characters;
        for (size_t count = pick(8); count > 0; --count)
            characters += pieces[pick(std::size(pieces))];
        // Added at the very end, so nothing can follow the lone lead surrogate and complete a
        // pair.
        if (pick(40) == 0)
            characters += unwritable[pick(std::size(unwritable))];
        return NSString::stringWithUTF16(std::move(characters));
    }

    Ref<NSNumber> number() {
        static const long long integers[] = {0, 1, -1, 255, 256, 65535, 65536, INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN};
        static const double reals[] = {0.0, -0.0, 0.5, -1e300, 1e-300, 3.141592653589793, HUGE_VAL, -HUGE_VAL};
        switch (pick(5)) {
        case 0: return NSNumber::numberWithLongLong(integers[pick(std::size(integers))]);
        case 1: return NSNumber::numberWithLongLong(static_cast<long long>(_random()) - (1ll << 31));
        case 2: return NSNumber::numberWithUnsignedLongLong(UINT64_MAX - pick(1000));
        // A whole number below 2^20 divided by 64 is exact in a float's 24-bit significand, so no
        // rounding blurs the comparison.
        case 3: return NSNumber::numberWithFloat(static_cast<float>(pick(1 << 20)) / 64.0f);
        default: return NSNumber::numberWithDouble(reals[pick(std::size(reals))]);
        }
    }

    // Whole seconds, as the XML form keeps no fractions; now and then beyond the year 9999 or
    // before the year 1.
    Ref<NSDate> date() {
        // 3e11 lies past the year 9999, which ends at 252423993600, and -1e12 before the year 1,
        // which starts at -63113904000.
        if (pick(30) == 0)
            return NSDate::dateWithTimeIntervalSinceReferenceDate(pick(2) ? 3e11 : -1e12);
        // From -2^35 to 2^37 - 2^35 - 1, that is -34359738368 to 103079215103 seconds, roughly the
        // years 912 to 5267, so these dates fit both forms.
        auto seconds = static_cast<double>(static_cast<long long>(pick(1ull << 37)) - (1ll << 35));
        return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds);
    }

    Ref<NSData> data() {
        std::vector<uint8_t> bytes(pick(40));
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(_random());
        return make<NSData>(std::move(bytes));
    }

    std::mt19937_64 _random;
    std::vector<id> _made;
};

// Whether every string holds only characters XML has and every date lies in the years 1 to 9999.
bool xmlCanHold(NSObject* value) {
    // Predicts from the content alone; neither depth nor spelled-out length is looked at, so the
    // generator's lists have to stay within those limits for the prediction to hold.
    if (auto* string = cast<NSString>(value)) {
        std::u16string_view characters = string->characters();
        for (size_t i = 0; i < characters.size(); ++i) {
            char16_t c = characters[i];
            // Steps over the trail half of a proper pair, so U+1F600, stored as D83D DE00, passes.
            // A surrogate that gets to the next test has no partner and is refused there.
            if (U16_IS_LEAD(c) && i + 1 < characters.size() && U16_IS_TRAIL(characters[i + 1]))
                ++i;
            else if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || U16_IS_SURROGATE(c) || c >= 0xFFFE)
                return false;
        }
        return true;
    }
    if (auto* date = cast<NSDate>(value)) {
        double seconds = date->timeIntervalSinceReferenceDate();
        // The upper bound is exclusive and equals the start of the year 10000, so a fraction
        // within the last second of 9999 still counts. Not a number fails both comparisons and
        // gives false.
        return seconds >= -63113904000.0 && seconds < 252423993600.0;
    }
    if (auto* array = cast<NSArray>(value)) {
        for (const id& member : *array) {
            if (!xmlCanHold(member))
                return false;
        }
    } else if (auto* dictionary = cast<NSDictionary>(value)) {
        for (const auto& entry : *dictionary) {
            if (!xmlCanHold(entry.key) || !xmlCanHold(entry.value))
                return false;
        }
    }
    return true;
}

}  // namespace

TEST(NSPropertyListSerialization, RandomValuesRoundTripThroughBothForms) {
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        // Adds the seed to failures reported inside the helpers; each seed starts a new generator,
        // so one failing list can be made again alone.
        SCOPED_TRACE(seed);
        RandomPropertyList random(seed);
        id plist = random.value();
        expectRoundTrip(plist, NSPropertyListBinaryFormat_v1_0);
        if (xmlCanHold(plist))
            expectRoundTrip(plist, NSPropertyListXMLFormat_v1_0);
        else
            expectRefused(plist, NSPropertyListXMLFormat_v1_0);
    }
}
