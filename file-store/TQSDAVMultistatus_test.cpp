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

TEST(TQSDAVMultistatus, ALengthThatIsNotACountReadsAsUnknown) {
    struct Case {
        const char* text;
        int64_t size;
    } cases[] = {
        {"5", 5},
        {" 42\n", 42},
        {"8589934592", 8589934592},
        {"0", 0},
        {"-1", 0},
        {"-0", 0},
        {"+7", 0},
        {"12 bytes", 0},
        {"abc", 0},
        {"", 0},
        {"99999999999999999999", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sizeReadFrom(c.text), c.size) << '"' << c.text << '"';
}

}  // namespace
