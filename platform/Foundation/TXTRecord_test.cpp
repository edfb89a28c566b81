/*
 * Checks both directions of the TXT record format: a dictionary goes out as length-prefixed
 * key=value entries and comes back with the same values. The writer answers null for a dictionary
 * it cannot encode, while the reader is given malformed bytes and is expected to keep the entries
 * that are still usable. Values are compared as byte strings, since they may hold NULs and equals
 * signs.
 */
#include "platform/Foundation/TXTRecord.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSString.h"

namespace {

// The length comes from the view, so NUL bytes survive only when the caller passes a std::string
// built with an explicit size.
Ref<NSData> bytes(std::string_view text) { return NSData::dataWithBytes_length(text.data(), NSUIntegerFromSize(text.size())); }

// An absent key gives "(none)", which keeps it apart from a key present with an empty value.
std::string valueOf(NSDictionary* dictionary, const char* key) {
    auto* value = cast<NSData>(dictionary->objectForKey(NSString::stringWithUTF8String(key)));
    return value ? std::string(value->view()) : "(none)";
}

}  // namespace

TEST(TXTRecord, WritesLengthPrefixedPairsAndReadsThemBack) {
    Ref<NSData> record = TXTRecordDataFromDictionary(NSDictionary::dictionaryWithPairs(
        {{NS("changed"), NS("283996800.000000")}, {NS("raw"), bytes(std::string("a\0=b", 4))}}));
    ASSERT_TRUE(record);
    // The first entry is 8 + 16 = 24 bytes (0x18), the second 4 + 4 = 8; with two length bytes
    // that makes 34.
    EXPECT_EQ(std::string(record->view()), std::string("\x18" "changed=283996800.000000" "\x08" "raw=a\0=b", 34));
    Ref<NSDictionary> read = TXTRecordDictionaryFromData(record);
    EXPECT_EQ(read->count(), 2u);
    EXPECT_EQ(valueOf(read, "changed"), "283996800.000000");
    EXPECT_EQ(valueOf(read, "raw"), std::string("a\0=b", 4));

    // No pairs still make a record of one zero byte, which reads back as no entries.
    EXPECT_EQ(std::string(TXTRecordDataFromDictionary(NSDictionary::dictionary())->view()), std::string("\0", 1));
    EXPECT_EQ(TXTRecordDictionaryFromData(bytes(std::string("\0", 1)))->count(), 0u);
}

TEST(TXTRecord, RefusesWhatARecordCannotHold) {
    // 250 key bytes, "=" and 4 value bytes make 255, the most one length byte can count; one more
    // x is refused.
    std::string long254(250, 'x');
    EXPECT_TRUE(TXTRecordDataFromDictionary(NSDictionary::dictionaryWithObject_forKey(
        NSString::stringWithUTF8String(long254), NS("abcd"))));
    EXPECT_FALSE(TXTRecordDataFromDictionary(NSDictionary::dictionaryWithObject_forKey(
        NSString::stringWithUTF8String(long254 + "x"), NS("abcd"))));
    for (NSString* key : {NS(""), NS("a=b"), NS("caf\u00e9"), NS("tab\t")})
        EXPECT_FALSE(TXTRecordDataFromDictionary(NSDictionary::dictionaryWithObject_forKey(NS("v"), key)))
            << key->UTF8String();
    EXPECT_FALSE(TXTRecordDataFromDictionary(NSDictionary::dictionaryWithObject_forKey(NSNumber::numberWithInt(1), NS("n"))));
}

TEST(TXTRecord, ReadsRecordsFromTheNetworkDefensively) {
    struct Case {
        std::string record;
        std::string expected;  // key=value pairs joined by ";"
    };
    // In turn: no "=" gives an empty value, the first duplicate wins, an empty key is skipped, a
    // length of 9 with 2 bytes left adds nothing, a control character voids the key, and only the
    // first "=" splits.
    const Case cases[] = {
        {std::string("\x04" "flag" "\x03" "a=1", 9), "flag=;a=1"},
        {std::string("\x03" "a=1" "\x03" "a=2", 8), "a=1"},
        {std::string("\x02" "=x" "\x03" "b=2", 7), "b=2"},
        {std::string("\x03" "a=1" "\x09" "b=", 7), "a=1"},
        {std::string("\x03" "\x01=1" "\x03" "c==", 8), "c=="},
        {std::string(), ""},
    };
    for (const Case& c : cases) {
        Ref<NSDictionary> read = TXTRecordDictionaryFromData(bytes(c.record));
        std::string joined;
        Ref<NSArray> keys = read->allKeys();
        for (NSUInteger i = 0; i < keys->count(); ++i) {
            std::string key = cast<NSString>(keys->objectAtIndex(i))->UTF8String();
            joined += (i ? ";" : "") + key + "=" + valueOf(read, key.c_str());
        }
        EXPECT_EQ(joined, c.expected);
    }
}
