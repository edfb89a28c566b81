/*
 * Writes files to a temporary folder and reads them back, covering success in two formats and then
 * one failure for each stage: a missing file, a file that is no property list, and paths for which
 * no stream is made. Error codes tell the stages apart.
 */
#include "foundation/CoreFoundationExtensions/TQCreatePropertyListFromFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {
// A null object prints as "-", which keeps a missing value distinct from an empty string.
std::string plistText(NSObject* value) { return value ? value->description()->UTF8String() : "-"; }
}  // namespace

TEST(TQCreatePropertyListFromFile, ReadsEitherFormAndReportsWhyNot) {
    vorn_test::TemporaryFolder folder;
    Ref<NSDictionary> value = NSDictionary::dictionaryWithObject_forKey(NSNumber::numberWithInt(3), NS("key"));
    for (NSPropertyListFormat format : {NSPropertyListXMLFormat_v1_0, NSPropertyListBinaryFormat_v1_0}) {
        // Both rounds use the same path and the call names no format, so the reader has to
        // recognise the form from the bytes.
        Ref<NSString> path = NSString::stringWithUTF8String(folder.path("value.plist"));
        ASSERT_TRUE(NSPropertyListSerialization::dataWithPropertyList_format_options_error(value, format, 0, nullptr)
                        ->writeToFile_options_error(path, 0, nullptr));
        Ref<NSError> error;
        EXPECT_TRUE(TQCreatePropertyListFromFile(path, 0, &error)->isEqual(value)) << format;
        EXPECT_FALSE(error);
    }

    Ref<NSError> error;
    EXPECT_FALSE(TQCreatePropertyListFromFile(NSString::stringWithUTF8String(folder.path("missing.plist")), 0, &error));
    ASSERT_TRUE(error) << "the stream's open error";
    EXPECT_EQ(error->code(), 2) << plistText(error);

    std::ofstream(folder.path("text.plist")) << "not a property list <";
    // Cleared so that the error of the previous case cannot satisfy the check below.
    error = nullptr;
    EXPECT_FALSE(TQCreatePropertyListFromFile(NSString::stringWithUTF8String(folder.path("text.plist")), 0, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);

    for (NSString* path : {static_cast<NSString*>(nullptr), NS("")}) {
        error = nullptr;
        EXPECT_FALSE(TQCreatePropertyListFromFile(path, 0, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(plistText(error->domain()), "NSCocoaErrorDomain");
        EXPECT_EQ(error->code(), 256);
        // The empty path is recorded in userInfo as an empty string, while the null path leaves no
        // entry.
        EXPECT_EQ(plistText(error->userInfo()->objectForKey(NSFilePathErrorKey)), path ? "" : "-");
    }
    EXPECT_FALSE(TQCreatePropertyListFromFile(NS(""), 0, nullptr)) << "without an error out-parameter";
}
