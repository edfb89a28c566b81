// The MIME types of the type table, against Python's own table of them.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/MobileCoreServices/UTType.h"

// The script prints each extension beside its guess, so the answers are read as pairs and a
// mismatch names its extension.
TEST(UTType_Integration, MIMETypesOfExtensionsAgreeWithPython) {
    const std::string extensions = "txt text html htm xml rtf json ics vcf eml png jpg jpeg tif tiff mp3 wav mp4 zip pdf";
    std::istringstream answers(vorn_test::commandOutput(
        "/usr/bin/python3 -c \"import mimetypes, sys\nfor e in sys.argv[1:]: print(e, mimetypes.guess_type('a.' + e)[0])\" " +
        extensions));
    std::string extension, expected;
    int compared = 0;
    while (answers >> extension >> expected) {
        Ref<NSString> type = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension,
                                                                  NSString::stringWithUTF8String(extension), nullptr);
        Ref<NSString> mime = UTTypeCopyPreferredTagWithClass(type, kUTTagClassMIMEType);
        // A type without a MIME tag is compared as "-", which differs from Python's answer and so
        // fails the check.
        EXPECT_EQ(mime ? mime->UTF8String() : "-", expected) << extension;
        // And back from the MIME type to a type with that extension.
        Ref<NSString> back = UTTypeCreatePreferredIdentifierForTag(kUTTagClassMIMEType, NSString::stringWithUTF8String(expected), nullptr);
        // This holds only if the first type declared with the MIME type is the very one the
        // extension led to, so the order of declarations matters here.
        EXPECT_TRUE(back && back->isEqual(type)) << extension;
        ++compared;
    }
    // If the command printed nothing, the loop would not run and no check would fail. Counting the
    // 20 extensions listed above catches that and an answer cut short.
    EXPECT_EQ(compared, 20) << "python answered for every extension";
}
