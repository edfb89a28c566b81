/*
 * Checks how single values turn from XML text into object values and back. Most cases import a
 * short element fragment into the fixture's store, look the object up by entity and identifier,
 * and compare what it holds under a key. Others search exported text for elements that have to be
 * absent, or import over an existing object to see what becomes of its relationship. The last test
 * calls the integer conversion directly and needs no store.
 */
#include <gtest/gtest.h>

#include <climits>

#include "model/TQMAttachment.h"
#include "model/TQMContext.h"
#include "sync/TestSupport/XMLTestSupport.h"
#include "sync/XMLData/VYVObject+XMLArchiving.h"

using namespace tqm_test;
using namespace xml_test;

namespace {

std::string objectStringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

class ValueFormTest : public XMLStoreTest {};

// Each value form read back from the text another device may have written.
TEST_F(ValueFormTest, ReadsEachFormFromOutsideText) {
    struct Case {
        const char* element;
        NSString* key;
        const char* expected;
    } cases[] = {
        {"<flagged>true</flagged>", TQMFlaggedKey, "1"},
        {"<flagged>1</flagged>", TQMFlaggedKey, "1"},
        {"<flagged>yes</flagged>", TQMFlaggedKey, "0"},
        {"<estimated-minutes>0</estimated-minutes>", TQMEstimatedMinutesKey, "0"},
        {"<estimated-minutes></estimated-minutes>", TQMEstimatedMinutesKey, "(null)"},
        {"<estimated-minutes>12abc</estimated-minutes>", TQMEstimatedMinutesKey, "12"},
        {"<estimated-minutes>abc</estimated-minutes>", TQMEstimatedMinutesKey, "0"},
        {"<estimated-minutes>99999999999</estimated-minutes>", TQMEstimatedMinutesKey, "2147483647"},
        {"<estimated-minutes>-99999999999</estimated-minutes>", TQMEstimatedMinutesKey, "-2147483648"},
        {"<due>2012-05-17T10:11:12.500Z</due>", TQMDateDueKey, "2012-05-17 10:11:12 +0000"},
        {"<due>2012-05-17T10:11:12.1000Z</due>", TQMDateDueKey, "2012-05-17 10:11:12 +0000"},
        {"<due>tomorrow</due>", TQMDateDueKey, "(null)"},
        {"<due></due>", TQMDateDueKey, "(null)"},
        {"<repetition-rule>FREQ=DAILY</repetition-rule>", TQMRepetitionRuleStringKey, "FREQ=DAILY"},
    };
    // The loop variable has to be a reference: &test - cases is the position of the case only
    // while test is the array element itself.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.element);
        // Each case gets its own task, t0 to t13, so no value left by one case can satisfy the
        // next.
        std::string key = "t" + std::to_string(&test - cases);
        Ref<NSError> error;
        ASSERT_TRUE(import("<task id=\"" + key + "\">" + std::string(test.element) + "</task>", &error))
            << objectStringOf(error);
        auto* read = object<TQMTask>(TQMTaskEntityName, key.c_str());
        ASSERT_TRUE(read);
        // A missing value is compared as "(null)", which keeps it apart from zero: an empty
        // estimated-minutes element gives no value, while "abc" gives 0.
        EXPECT_EQ(objectStringOf(read->valueForKey(test.key)), test.expected);
    }
}

TEST_F(ValueFormTest, UnreadableDataAndRealsReadAsNoValue) {
    // All of these imports succeed although several values are unreadable; such a value is dropped
    // and its object is still made. QUJD is base64 for ABC, QQ lacks its padding and ==== is
    // padding alone.
    ASSERT_TRUE(import("<attachment id=\"a1\"><preview-image>QUJD</preview-image></attachment>"
                       "<attachment id=\"a2\"><preview-image>QQ</preview-image></attachment>"
                       "<attachment id=\"a3\"><preview-image>====</preview-image></attachment>"
                       "<context id=\"c1\"><location latitude=\"nan\" longitude=\"inf\" altitude=\"12.5\" "
                       "radius=\"x\" notificationFlags=\"99999999999\"/></context>"));
    EXPECT_EQ(utf8(cast<NSData>(object(TQMAttachmentEntityName, "a1")->valueForKey(TQMPreviewPNGDataKey))), "ABC");
    EXPECT_FALSE(object(TQMAttachmentEntityName, "a2")->valueForKey(TQMPreviewPNGDataKey));
    EXPECT_FALSE(object(TQMAttachmentEntityName, "a3")->valueForKey(TQMPreviewPNGDataKey));
    VYVObject* place = object(TQMContextEntityName, "c1");
    EXPECT_FALSE(place->valueForKey(TQMLatitudeKey));
    EXPECT_FALSE(place->valueForKey(TQMLongitudeKey));
    EXPECT_FALSE(place->valueForKey(TQMRadiusKey));
    EXPECT_EQ(objectStringOf(place->valueForKey(TQMAltitudeKey)), "12.5");
    // Integers are clamped where reals are dropped: 99999999999 becomes 2147483647, but "nan",
    // "inf" and "x" leave no value.
    EXPECT_EQ(objectStringOf(place->valueForKey(TQMNotificationFlagsKey)), "2147483647");
}

TEST_F(ValueFormTest, DefaultsAreLeftOutAndReadBackAsDefaults) {
    TQMTask* cleared = task("t1", {{TQMFlaggedKey, yes()}, {TQMEstimatedMinutesKey, NSNumber::numberWithInt(0)}});
    // The flag goes from yes to no, so the export meets an explicit default and not just a flag
    // that was never set.
    cleared->setValue_forKey(no(), TQMFlaggedKey);
    std::string xml = utf8(exportObjects({cleared}));
    EXPECT_EQ(xml.find("flagged"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("estimated-minutes"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<note"), std::string::npos) << xml;
}

TEST_F(ValueFormTest, RelationshipElements) {
    TQMContext* kept = contextObject("keep");
    task("t1", {{TQMContextKey, kept}});
    // An element without "idref" leaves the relationship alone; an absent one clears it.
    ASSERT_TRUE(import("<task id=\"t1\"><context/></task>"));
    // Compared by pointer: the task must still refer to the very same context object.
    EXPECT_EQ(object(TQMTaskEntityName, "t1")->valueForKey(TQMContextKey).get(), kept);

    // The task starts with a context, so the null found after the import shows that the missing
    // element cleared it.
    task("t2", {{TQMContextKey, kept}});
    ASSERT_TRUE(import("<task id=\"t2\"><name>n</name></task>"));
    EXPECT_FALSE(object(TQMTaskEntityName, "t2")->valueForKey(TQMContextKey));
}

// Leading space and a sign are accepted and reading stops at the first other character, so " -7x"
// gives -7; no digits at all gives 0. The limits are tried exactly and one beyond, and the
// 24-digit number would overflow even a 64-bit intermediate.
TEST(XMLSaturatedIntegerFromText, LeadingIntegerClampedTo32Bits) {
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {{"42", 42},           {" -7x", -7},          {"+3", 3},
                 {"", 0},              {"-", 0},              {"2147483647", INT32_MAX},
                 {"2147483648", INT32_MAX}, {"-2147483648", INT32_MIN}, {"-2147483649", INT32_MIN},
                 {"999999999999999999999999", INT32_MAX}};
    for (const Case& test : cases)
        EXPECT_EQ(XMLSaturatedIntegerFromText(NSString::stringWithUTF8String(test.text)), test.expected) << test.text;
}

}  // namespace
