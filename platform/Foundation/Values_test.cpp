#include <gtest/gtest.h>

#include <cmath>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

TEST(NSData, DescriptionGroupsFourBytes) {
    const uint8_t bytes[] = {0x01, 0x02, 0xAB, 0xFF, 0x10};
    EXPECT_EQ(NSData::dataWithBytes_length(bytes, 5)->description()->UTF8String(), "<0102abff 10>");
    EXPECT_EQ(NSData::data()->description()->UTF8String(), "<>");
    Ref<NSMutableData> data = NSMutableData::data();
    data->appendBytes_length(bytes, 2);
    EXPECT_TRUE(data->isEqual(NSData::dataWithBytes_length(bytes, 2)));
    EXPECT_THROW(data->subdataWithRange(NSMakeRange(1, 2)), NSException);
}

TEST(NSData, ReadsWholeFilesAndNothingElse) {
    vorn_test::TemporaryFolder folder("data");
    std::vector<uint8_t> bytes(100'000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    Ref<NSString> path = NSString::stringWithUTF8String(folder.path("bytes"));
    ASSERT_TRUE(make<NSData>(bytes)->writeToFile_options_error(path, 0, nullptr));
    Ref<NSData> read = NSData::dataWithContentsOfFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->byteVector(), bytes);

    Ref<NSString> empty = NSString::stringWithUTF8String(folder.path("empty"));
    ASSERT_TRUE(NSData::data()->writeToFile_options_error(empty, 0, nullptr));
    ASSERT_TRUE(NSData::dataWithContentsOfFile(empty));
    EXPECT_EQ(NSData::dataWithContentsOfFile(empty)->length(), 0u);
    // A file that reports no size still reads to its end.
    Ref<NSData> status = NSData::dataWithContentsOfFile(NS("/proc/self/status"));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->view().starts_with("Name:"));

    EXPECT_FALSE(NSData::dataWithContentsOfFile(NSString::stringWithUTF8String(folder.root())));
    EXPECT_FALSE(NSData::dataWithContentsOfFile(NSString::stringWithUTF8String(folder.path("missing"))));
    EXPECT_FALSE(NSData::dataWithContentsOfFile(nullptr));
}

TEST(NSDate, ReferenceDateAndClock) {
    EXPECT_EQ(NSDate::dateWithTimeIntervalSinceReferenceDate(0)->description()->UTF8String(), "2001-01-01 00:00:00 +0000");
    EXPECT_DOUBLE_EQ(NSDate::dateWithTimeIntervalSince1970(0)->timeIntervalSinceReferenceDate(), -978307200.0);
    EXPECT_EQ(NSDate::dateWithTimeIntervalSinceReferenceDate(NAN)->description()->UTF8String(), "1970-01-01 00:00:00 +0000");
    EXPECT_EQ(NSDate::dateWithTimeIntervalSinceReferenceDate(1e300)->description()->UTF8String(), "9999-12-31 23:59:59 +0000");
    Clock::setSource([] { return 86400.0; });
    EXPECT_EQ(NSDate::date()->description()->UTF8String(), "2001-01-02 00:00:00 +0000");
    Clock::setSource(nullptr);
    EXPECT_GT(NSDate::date()->timeIntervalSinceReferenceDate(), 8e8);
}

TEST(NSURL, ReadsItsParts) {
    Ref<NSURL> url = NSURL::URLWithString(NS("https://ann:s%40cret@dav.example.com:8443/a%20b/c?x=1#top"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme()->UTF8String(), "https");
    EXPECT_EQ(url->user()->UTF8String(), "ann");
    EXPECT_EQ(url->password()->UTF8String(), "s@cret");
    EXPECT_EQ(url->host()->UTF8String(), "dav.example.com");
    EXPECT_EQ(url->port()->intValue(), 8443);
    EXPECT_EQ(url->path()->UTF8String(), "/a b/c");
    EXPECT_EQ(url->query()->UTF8String(), "x=1");
    EXPECT_EQ(url->fragment()->UTF8String(), "top");
    EXPECT_FALSE(NSURL::URLWithString(NS("not a url")));
    EXPECT_FALSE(NSURL::URLWithString(NS("/no/scheme")));

    Ref<NSURL> file = NSURL::fileURLWithPath(NS("/tmp/with space"));
    EXPECT_TRUE(file->isFileURL());
    EXPECT_EQ(file->absoluteString()->UTF8String(), "file:///tmp/with%20space");
    EXPECT_EQ(file->path()->UTF8String(), "/tmp/with space");
}

TEST(NSError, DefaultsAndEquality) {
    Ref<NSError> error = NSError::errorWithDomain_code_userInfo(NS("D"), 7, nullptr);
    EXPECT_EQ(error->userInfo()->count(), 0u);
    EXPECT_EQ(error->localizedDescription()->UTF8String(), "The operation couldn\u2019t be completed. (D error 7.)");
    EXPECT_TRUE(error->isEqual(NSError::errorWithDomain_code_userInfo(NS("D"), 7, NSDictionary::dictionary())));
}

TEST(Class, RegistryFindsClassesByNameAndMakesInstances) {
    Class* cls = Class::named("NSMutableArray");
    ASSERT_EQ(cls, NSMutableArray::classObject());
    EXPECT_TRUE(cls->isSubclassOfClass(NSArray::classObject()));
    EXPECT_FALSE(NSArray::classObject()->isSubclassOfClass(cls));
    id instance = cls->createInstance();
    EXPECT_TRUE(cast<NSMutableArray>(instance));
    EXPECT_TRUE(instance->isKindOfClass(NSArray::classObject()));
    EXPECT_FALSE(instance->isMemberOfClass(NSArray::classObject()));
    EXPECT_EQ(Class::named("NoSuchClass"), nullptr);
    EXPECT_TRUE(cls->isClassObject());
}

TEST(NSObject, CountsOwnersInsideTheObject) {
    Ref<NSObject> object = make<NSObject>();
    EXPECT_EQ(object->retainCount(), 1);
    {
        Ref<NSObject> second = object;
        EXPECT_EQ(object->retainCount(), 2);
    }
    EXPECT_EQ(object->retainCount(), 1);
    EXPECT_THROW(object->copy(), NSException);
}
