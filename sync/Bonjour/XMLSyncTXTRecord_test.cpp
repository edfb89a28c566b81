// The TXT coding of sync peers, and what is kept of the tails a peer announces.
#include "sync/Bonjour/XMLSyncTXTRecord.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSNetService.h"
#include "platform/Foundation/NSNumber.h"

namespace {

// Builds record bytes by hand, so tests can hold entries the encoder would not write. Each entry
// is one length byte followed by "key=value": "s" with "x:1" becomes 5 and then "s=x:1". The
// length must fit in that byte, so an entry may have at most 255 bytes.
Ref<NSData> rawRecord(std::initializer_list<std::pair<const char*, std::string>> entries) {
    std::string bytes;
    for (const auto& [key, value] : entries) {
        std::string entry = std::string(key) + "=" + value;
        bytes.push_back(static_cast<char>(entry.size()));
        bytes += entry;
    }
    return NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size()));
}

// A null value reads as "(none)", so a missing entry shows up as a failed comparison instead of a
// crash.
std::string text(NSObject* value) { return value ? value->description()->UTF8String() : "(none)"; }

}  // namespace

// Covers both number sizes that can be encoded and two values that cannot: an eight-byte number
// and an array.
TEST(XMLSyncTXTRecord, EncodesStringsAndSmallNumbersPlainOrTyped) {
    Ref<NSDictionary> values = NSDictionary::dictionaryWithPairs(
        {{NS("s"), NS("srv")},
         {NS("n"), NSNumber::numberWithInt(42)},
         {NS("b"), make<NSNumber>(7LL, 1)},
         {NS("big"), NSNumber::numberWithLongLong(1LL << 40)},
         {NS("d"), NSArray::array()}});
    ::testing::internal::CaptureStderr();
    // Both encodings run while stderr is captured, because the skipped keys show up only in the
    // log.
    Ref<NSData> plain = XMLSyncTXTRecordDataFromDictionary(values, false);
    Ref<NSData> typed = XMLSyncTXTRecordDataFromDictionary(values, true);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Unable to archive key 'big' in TXT record with number of type 8"), std::string::npos) << log;
    EXPECT_NE(log.find("Unable to archive key 'd' in TXT record with value of class"), std::string::npos) << log;

    Ref<NSDictionary> plainBack = XMLSyncDictionaryFromTXTRecordData(plain, false, nullptr);
    ASSERT_TRUE(plainBack);
    // Five values went in; "big" and "d" were left out, so three come back.
    EXPECT_EQ(plainBack->count(), 3u);
    EXPECT_EQ(text(plainBack->objectForKey(NS("n"))), "42");
    EXPECT_EQ(text(plainBack->objectForKey(NS("b"))), "7");

    // The typed record is read without the decoder here, to check the prefixes themselves and not
    // just that encoder and decoder agree.
    Ref<NSDictionary> raw = NSNetService::dictionaryFromTXTRecordData(typed);
    EXPECT_EQ(std::string(cast<NSData>(raw->objectForKey(NS("s")))->view()), "s:srv");
    EXPECT_EQ(std::string(cast<NSData>(raw->objectForKey(NS("b")))->view()), "c:7");
    Ref<NSDictionary> typedBack = XMLSyncDictionaryFromTXTRecordData(typed, true, nullptr);
    ASSERT_TRUE(typedBack);
    EXPECT_EQ(text(typedBack->objectForKey(NS("s"))), "srv");
    EXPECT_EQ(cast<NSNumber>(typedBack->objectForKey(NS("n")))->intValue(), 42);
    // The size matters as well as the value: a number that came back with four bytes would encode
    // as "i:" the next time.
    EXPECT_EQ(cast<NSNumber>(typedBack->objectForKey(NS("b")))->byteSize(), 1);
}

TEST(XMLSyncTXTRecord, RefusesRecordsItCannotReadWithAMessage) {
    std::string oversized;
    // Each pass adds 200 bytes: the length byte, "k=" and 197 letters. The loop stops at 8200, the
    // first multiple of 200 above the limit of 8192, so this case is refused for its length.
    while (oversized.size() <= XMLSyncTXTRecordMaximumLength)
        oversized += std::string(1, char(200)) + "k=" + std::string(197, 'v');
    struct Case {
        const char* name;
        Ref<NSData> data;
        bool typed;
        const char* message;
    };
    Case cases[] = {
        {"empty", NSData::data(), false, "No TXT record data returned."},
        {"too long", NSData::dataWithBytes_length(oversized.data(), NSUIntegerFromSize(oversized.size())), false,
         "Unable to interpret TXT record data."},
        {"not UTF-8", rawRecord({{"s", "\xff\xfe"}}), false, "Unable to interpret data for TXT record entry \"s\"."},
        {"typed too short", rawRecord({{"s", "s"}}), true, "TXT record entry for \"s\" is too short."},
        {"unknown type", rawRecord({{"s", "x:1"}}), true,
         "Unable to handle TXT record entry with type 'x' for key \"s\"."},
    };
    for (const Case& c : cases) {
        // A fresh message for each case keeps the text of an earlier refusal from satisfying a
        // later one.
        Ref<NSString> message;
        EXPECT_FALSE(XMLSyncDictionaryFromTXTRecordData(c.data, c.typed, &message)) << c.name;
        EXPECT_EQ(text(message), c.message) << c.name;
    }
}

TEST(XMLSyncTXTRecord, KeepsOnlyTailsThatAreTransactionIdentifiers) {
    // Besides two good tails, the list holds an empty part, a path, a space, a non-ASCII letter
    // and both sides of the length limit: 65 characters are dropped and 64 are kept.
    Ref<NSSet> tails = XMLSyncTailIdentifiersFromTXTRecord(NSDictionary::dictionaryWithObject_forKey(
        NSString::stringWithUTF8String("aB3-_x9kLmN,ut12,,../etc,has space,é," + std::string(65, 'a') + "," +
                                       std::string(64, 'b')),
        NS("t")));
    Ref<NSSet> expected = NSSet::setWithArray(NSArray::arrayWithObjects(
        {NS("aB3-_x9kLmN"), NS("ut12"), NSString::stringWithUTF8String(std::string(64, 'b'))}));
    EXPECT_TRUE(tails->isEqual(expected)) << text(tails);
    EXPECT_EQ(XMLSyncTailIdentifiersFromTXTRecord(NSDictionary::dictionary())->count(), 0u);
}
