#include "file-store/TQSDAVMultistatus.h"

#include <gtest/gtest.h>

#include <string>

#include "file-store/TQSFileInfo.h"
#include "foundation/XML/TQXMLDocument.h"

namespace {

// The size read from a one-file listing whose length property holds the text.
int64_t sizeReadFrom(const std::string& length) {
    std::string xml = "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/f/a.txt</D:href>"
                      "<D:propstat><D:prop><D:getcontentlength>" +
                      length +
                      "</D:getcontentlength></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>"
                      "</D:response></D:multistatus>";
    auto document = make<TQXMLDocument>();
    EXPECT_TRUE(document->initWithData_whitespaceBehavior_error(
        NSData::dataWithBytes_length(xml.data(), NSUIntegerFromSize(xml.size())),
        TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior(), nullptr));
    Ref<NSURL> folder = NSURL::URLWithString(NS("http://h/f/"));
    Ref<NSError> error;
    Ref<NSArray> records = TQSFileInfosFromDAVMultistatus(document, folder, folder, &error);
    if (!records || records->count() != 1) {
        ADD_FAILURE() << "no single record for " << length;
        return -2;
    }
    auto* record = cast<TQSFileInfo>(records->objectAtIndex(0));
    EXPECT_TRUE(record->exists());
    return record->size();
}

// A length that is not a count is logged as unreadable; an empty one, the form a server gives a
// property it does not have, is unknown without a word.
TEST(TQSDAVMultistatus, ALengthThatIsNotACountReadsAsUnknown) {
    struct Case {
        const char* text;
        int64_t size;
        bool logged;
    } cases[] = {
        {"5", 5, false},
        {" 42\n", 42, false},
        {"8589934592", 8589934592, false},
        {"0", 0, false},
        {"-1", 0, true},
        {"-0", 0, true},
        {"+7", 0, true},
        {"12 bytes", 0, true},
        {"abc", 0, true},
        {"", 0, false},
        {" \n", 0, false},
        {"99999999999999999999", 0, true},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(sizeReadFrom(c.text), c.size) << '"' << c.text << '"';
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("Unreadable content length") != std::string::npos, c.logged) << '"' << c.text << "\": " << log;
    }
}

}  // namespace
