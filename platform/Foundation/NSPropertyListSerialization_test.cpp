#include "platform/Foundation/NSPropertyListSerialization.h"

#include <gtest/gtest.h>


#include "platform/Foundation/Foundation.h"

namespace {

Ref<NSData> bytesOf(std::string_view text) { return NSData::dataWithBytes_length(text.data(), NSUIntegerFromSize(text.size())); }

Ref<NSArray> numbers(int count) {
    auto array = NSMutableArray::array();
    for (int i = 1; i <= count; ++i)
        array->addObject(NSNumber::numberWithInt(i));
    return array;
}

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
        NSPropertyListFormat found{};
        id back = NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, &found, &error);
        ASSERT_TRUE(back) << error->description()->UTF8String();
        EXPECT_EQ(found, format);
        expectSameKinds(plist, back);
    }
}

TEST(NSPropertyListSerialization, RefusesWhatIsNotAPropertyList) {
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

    auto damaged = [&](std::initializer_list<std::pair<size_t, char>> changes) {
        std::string copy = valid;
        for (auto [at, byte] : changes)
            copy[at] = byte;
        return copy;
    };
    const size_t trailer = valid.size() - 32;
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
