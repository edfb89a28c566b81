// fontconfig's own fc-match, with the repository's font configuration, names the face that a
// descriptor resolves to; fontTools reads that face's family and style names from its file.
#include <gtest/gtest.h>

#include "foundation/TestSupport/PythonOracle.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "styled-text/Text/WJFontDescriptor.h"

namespace {

const std::string FontsConf = std::string(VORNIX_SOURCE_DIR) + "/platform/TextEngine/fonts.conf";

std::string singleQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

TEST(WJFontDescriptor_Integration, ResolvedFacesAreThoseFontconfigMatches) {
    struct Case {
        const char* family;
        bool bold;
        bool italic;
        // What fontconfig is asked for. A family not installed is made by its name, which gives
        // the system family's plain face whatever traits were asked.
        const char* pattern;
    };
    const Case cases[] = {
        {"Helvetica", false, false, "Helvetica"},
        {"Helvetica", true, false, "Helvetica:bold"},
        {"Helvetica Neue", false, true, "Helvetica Neue:italic"},
        {"Times", true, true, "Times:bold:italic"},
        {"Hoefler Text", false, true, "Hoefler Text:italic"},
        {"Courier", true, false, "Courier:bold"},
        {"Nimbus Sans Narrow", false, false, "Nimbus Sans Narrow"},
        {"No Such Family", false, false, "Helvetica"},
        {"Didot", true, true, "Helvetica"},
    };
    std::vector<std::string> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << (c.bold ? " bold" : "") << (c.italic ? " italic" : ""));
        Ref<WJFontDescriptor> descriptor = WJFontDescriptor::initWithFamily_size_weight_italic_condensed_fixedPitch(
            NSString::stringWithUTF8String(c.family), 12, c.bold ? 9 : 5, c.italic, false, false);
        CTFont* font = descriptor->font();
        ASSERT_TRUE(font);
        std::string matched = vorn_test::commandOutput("FONTCONFIG_FILE=" + singleQuoted(FontsConf) +
                                                       " fc-match -f '%{family[0]}|%{file}' " +
                                                       singleQuoted(c.pattern));
        EXPECT_EQ(font->face()->resolvedFamily() + "|" + font->face()->filePath(), matched);
        files.push_back(font->face()->filePath());
    }

    // The face's own names: its family, and the style the descriptor reports.
    const char* script = R"PY(
import sys
from fontTools.ttLib import TTFont
for line in sys.stdin:
    names = TTFont(line.strip(), lazy=True)['name']
    print('%s|%s' % (names.getDebugName(1), names.getDebugName(2)))
)PY";
    std::vector<std::string> answers = vorn_test::runPython(script, files);
    ASSERT_EQ(answers.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Ref<WJFontDescriptor> descriptor = WJFontDescriptor::initWithFamily_size_weight_italic_condensed_fixedPitch(
            NSString::stringWithUTF8String(c.family), 12, c.bold ? 9 : 5, c.italic, false, false);
        EXPECT_EQ(descriptor->font()->face()->resolvedFamily() + "|" + descriptor->localizedStyleName()->UTF8String(),
                  answers[i])
            << c.family;
    }
}
