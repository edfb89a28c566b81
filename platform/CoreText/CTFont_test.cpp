#include <gtest/gtest.h>

#include "platform/CoreText/CTFont.h"
#include "platform/Foundation/NSNumber.h"

namespace {

TEST(CTFont, NamesOfAliasedAndInstalledFaces) {
    struct Case {
        const char* asked;
        const char* postScript;
        const char* family;
        const char* display;
        CTFontSymbolicTraits traits;
    } cases[] = {
        {"Helvetica", "Helvetica", "Helvetica", "Helvetica", 0},
        {"Helvetica-Bold", "Helvetica-Bold", "Helvetica", "Helvetica Bold", kCTFontBoldTrait},
        {"HoeflerText-Italic", "HoeflerText-Italic", "Hoefler Text", "Hoefler Text Italic", kCTFontItalicTrait},
        {"Courier", "Courier", "Courier", "Courier", kCTFontMonoSpaceTrait},
        // Not installed: the system font stands in.
        {"Didot", "Helvetica", "Helvetica", "Helvetica", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        Ref<CTFont> font = CTFontCreateWithName(NSString::stringWithUTF8String(c.asked).get(), 14, nullptr);
        ASSERT_TRUE(font);
        EXPECT_EQ(CTFontCopyPostScriptName(font.get())->UTF8String(), c.postScript);
        EXPECT_EQ(CTFontCopyFamilyName(font.get())->UTF8String(), c.family);
        EXPECT_EQ(CTFontCopyDisplayName(font.get())->UTF8String(), c.display);
        EXPECT_EQ(CTFontGetSymbolicTraits(font.get()) & (kCTFontBoldTrait | kCTFontItalicTrait | kCTFontMonoSpaceTrait),
                  c.traits);
        EXPECT_EQ(CTFontGetSize(font.get()), 14);
    }
}

}  // namespace
