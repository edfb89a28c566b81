// Styled text through our RTF writer to LibreOffice: the flat ODF it makes of the RTF (read back
// with ElementTree) shows the sizes, weights, italics, colours, underlines and alignments that
// the styles of the text say.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "styled-text/Text/TestSupport/StyledStorageFixture.h"
#include "ui-library/RTF/YJIRTFWriter.h"

namespace styled_rtf_test {

// One row of the test: a style value to set and what LibreOffice must report for the text that
// carries it.
struct StyledWord {
    // The word, which marks its text in LibreOffice's document.
    const char* word;
    // The key under which the style registry finds the attribute to set.
    const char* key;
    Ref<NSObject> value;
    // Whether the value goes to the whole paragraph.
    bool paragraph;
    // key=value pairs of the oracle's reading, separated by spaces; an empty value for a
    // property left unset.
    const char* expected;
};

// Splits a tab-separated line into names and values at the first equals sign of each field, so a
// value may hold further ones. Fields without an equals sign are passed over, and a repeated name
// keeps its last value.
std::map<std::string, std::string> propertiesOf(const std::string& fields) {
    std::map<std::string, std::string> values;
    std::istringstream stream(fields);
    for (std::string field; std::getline(stream, field, '\t');) {
        size_t equals = field.find('=');
        if (equals != std::string::npos)
            values[field.substr(0, equals)] = field.substr(equals + 1);
    }
    return values;
}

}  // namespace styled_rtf_test
using namespace styled_rtf_test;
using namespace style_test;

TEST(YJIRTFStyledText_Integration, LibreOfficeReadsWhatTheStylesSay) {
    // Without LibreOffice the test fails rather than being skipped.
    ASSERT_EQ(std::system("command -v soffice >/dev/null 2>&1"), 0) << "soffice is missing: scripts/install-deps.sh installs it";
    // The capital X keeps the words from matching the plain text around them, and no word is part
    // of another, as the search below goes by substring. Some rows also check a neighbouring
    // property, such as bold text keeping size 12.
    const StyledWord words[] = {
        {"Xsize", "font-size", style_test::number(18), false, "size=18 weight="},
        {"Xbold", "font-weight", style_test::number(9), false, "weight=bold size=12"},
        {"Xitalic", "font-italic", NSNumber::numberWithBool(true), false, "style=italic size=12"},
        {"Xred", "font-fill", HVColor::redColor(), false, "color=#ff0000"},
        {"Xsingle", "underline-style", NS("single"), false, "underline=solid underline-type="},
        {"Xdouble", "underline-style", NS("double"), false, "underline=solid underline-type=double"},
        {"Xthick", "underline-style", NS("thick"), false, "underline=solid underline-width=bold"},
        {"Xcentre", "paragraph-alignment", NS("center"), true, "align=center"},
        {"Xright", "paragraph-alignment", NS("right"), true, "align=end"},
        {"Xjustified", "paragraph-alignment", NS("justified"), true, "align=justify"},
    };
    StyledStorageFixture fixture;
    Ref<RKStyledTextStorage> storage = fixture.storage("");
    for (const StyledWord& w : words) {
        // Each paragraph is added at the end, so the ranges styled before it stay where they are.
        NSUInteger start = storage->length();
        std::string paragraph = std::string("plain ") + w.word + " after\n";
        storage->replaceCharactersInRange_withString(NSMakeRange(start, 0), NSString::stringWithUTF8String(paragraph));
        // "plain " is 6 characters, so the word starts at start + 6. Byte counts serve as
        // character counts here because the text is plain ASCII. A paragraph value also covers the
        // closing line feed.
        NSRange target = w.paragraph ? NSMakeRange(start, NSUIntegerFromSize(paragraph.size()))
                                     : NSMakeRange(start + 6, NSUIntegerFromSize(std::strlen(w.word)));
        RKStyleAttribute* attribute = fixture.context->registry()->attributeWithKey(NSString::stringWithUTF8String(w.key));
        ASSERT_TRUE(storage->setValue_forAttribute_range(w.value, attribute, target)) << w.word;
    }

    vorn_test::TemporaryFolder folder("styled-rtf");
    std::string rtfPath = folder.path("styled.rtf");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before LibreOffice opens it.
    std::ofstream(rtfPath, std::ios::binary) << YJIRTFWriter::rtfDataForAttributedString(storage)->view();
    // A profile inside the temporary folder keeps the run apart from the user's own LibreOffice
    // settings. Error output joins the captured text, which is printed when a word is missing.
    std::string conversion = vorn_test::commandOutput("soffice -env:UserInstallation=file://" + folder.path("profile") +
                                                      " --headless --norestore --convert-to fodt --outdir " +
                                                      folder.root() + " " + rtfPath + " 2>&1");
    // LibreOffice names its result after the input, hence styled.fodt.
    std::string properties = vorn_test::commandOutput("/usr/bin/python3 " VORNIX_SOURCE_DIR
                                                      "/ui-library/RTF/TestSupport/rtf_oracle.py properties " +
                                                      folder.path("styled.fodt"));
    // The word to the properties of the piece of text that holds it.
    std::map<std::string, std::map<std::string, std::string>> found;
    std::istringstream lines(properties);
    for (std::string line; std::getline(lines, line);) {
        for (const StyledWord& w : words) {
            size_t text = line.find('\t');
            // A line holds a first field, the text, and then the properties, parted by tabs.
            // Without a tab, text is npos and text + 1 wraps to 0, and the check below passes over
            // the line before either position is used to cut it.
            size_t fields = line.find('\t', text + 1);
            if (text == std::string::npos || line.substr(text + 1, fields - text - 1).find(w.word) == std::string::npos)
                continue;
            // Should a word turn up in several lines, the last one counts. A line that ends after
            // the text gives an empty set of properties.
            found[w.word] = propertiesOf(fields == std::string::npos ? "" : line.substr(fields + 1));
        }
    }
    for (const StyledWord& w : words) {
        auto piece = found.find(w.word);
        if (piece == found.end()) {
            ADD_FAILURE() << w.word << " is not in LibreOffice's document\n" << conversion << properties;
            // A missing word is reported and the loop goes on, so one run shows the results for
            // the other words too.
            continue;
        }
        std::istringstream expected(w.expected);
        // Pairs are split at white space, so an expected value cannot contain a space.
        for (std::string pair; expected >> pair;) {
            size_t equals = pair.find('=');
            // Looking up an absent property yields an empty string, which is how "weight=" matches
            // a weight that LibreOffice left unset.
            EXPECT_EQ(piece->second[pair.substr(0, equals)], pair.substr(equals + 1)) << w.word << ": " << pair;
        }
    }
}
