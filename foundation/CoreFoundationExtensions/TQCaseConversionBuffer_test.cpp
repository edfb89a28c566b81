/*
 * Checks lower-casing together with the size of the work area, which shows when a conversion had
 * to grow it. The fixture sets up one area per test and frees it afterwards, so the sizes within a
 * test build on each other.
 */
#include "foundation/CoreFoundationExtensions/TQCaseConversionBuffer.h"

#include <gtest/gtest.h>

struct TQCaseConversionBufferTest : ::testing::Test {
    TQCaseConversionBufferTest() { TQCaseConversionBufferInit(&caseBuffer); }
    ~TQCaseConversionBufferTest() override { TQCaseConversionBufferFree(&caseBuffer); }

    std::u16string lower(std::u16string_view units) {
        Ref<NSString> result =
            TQCaseConversionBufferCreateLowercaseString(&caseBuffer, units.data(), NSUIntegerFromSize(units.size()));
        return std::u16string(result->characters());
    }

    TQCaseConversionBuffer caseBuffer;
};

TEST_F(TQCaseConversionBufferTest, LowerCasesThroughAGrowingBuffer) {
    EXPECT_EQ(caseBuffer.bufferSize, 128u);
    EXPECT_EQ(lower(u"abc"), u"abc");
    EXPECT_EQ(lower(u""), u"");
    EXPECT_EQ(lower(u"ABC"), u"abc");
    EXPECT_EQ(lower(u"\u00C9t\u00C9"), u"\u00E9t\u00E9");
    EXPECT_EQ(caseBuffer.bufferSize, 128u);

    EXPECT_EQ(lower(std::u16string(200, u'Q')), std::u16string(200, u'q'));
    // The area grows to exactly the input's 200 units, with no rounding up.
    EXPECT_EQ(caseBuffer.bufferSize, 200u);

    // Capital I with a dot lower-cases to two units, longer than its input.
    EXPECT_EQ(lower(std::u16string(200, u'\u0130')), [] {
        std::u16string expected;
        for (int i = 0; i < 200; ++i)
            expected += u"i\u0307";
        return expected;
    }());
    // The first pass has room for 200 units, ICU reports 400, and the second pass fits.
    EXPECT_EQ(caseBuffer.bufferSize, 400u);
}

TEST_F(TQCaseConversionBufferTest, FreeingGivesTheBufferUp) {
    TQCaseConversionBufferFree(&caseBuffer);
    EXPECT_EQ(caseBuffer.bufferSize, 0u);
    // The freed area has size 0, so this call grows it to 2 units.
    EXPECT_EQ(lower(u"AB"), u"ab");
}
