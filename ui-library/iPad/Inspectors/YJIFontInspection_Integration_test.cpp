// The font lists and the font slice's texts checked by other programs on the same font
// configuration: fontconfig's fc-list names the installed families and their faces, fontTools
// reads each face's style bits from its 'OS/2' and 'head' tables, and Pango's own viewer
// measures the family well's label and value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/TextEngine/TestSupport/PangoViewWidth.h"
#include "ui-library/iPad/Inspectors/TestSupport/FontInspectionObjects.h"
#include "ui-library/iPad/Inspectors/TestSupport/SliceStage.h"
#include "ui-library/iPad/Inspectors/YJIFontInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIFontNames.h"

using namespace inspector_test;
using vorn_test::commandOutput;

namespace {

// Serves fc-list as its configuration and the script as the text it searches for aliases.
const std::string FontListsConf = std::string(VORNIX_SOURCE_DIR) + "/platform/TextEngine/fonts.conf";

// Drops empty lines, so a final newline or blank output adds no entry.
std::vector<std::string> oracleLines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (!line.empty())
            result.push_back(line);
    return result;
}

// An empty field between separators is kept, but one at the end of the line is not: "a||b" gives
// three fields and "a|" gives one.
std::vector<std::string> oracleFields(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::istringstream stream(line);
    for (std::string field; std::getline(stream, field, separator);)
        fields.push_back(field);
    return fields;
}

// The display names of a section of the pane.
std::set<std::string> familySectionNames(YJIFontInspectorPane* pane, NSUInteger section) {
    // Being a set, it leaves the order of the rows and any repeats unchecked.
    std::set<std::string> names;
    auto* items = cast<NSArray>(cast<NSDictionary>(pane->sections()->objectAtIndex(section))->objectForKey(YJIFontInspectorItemsKey));
    for (const id& each : *items)
        names.insert(cast<NSString>(cast<NSDictionary>(each.get())->objectForKey(YJIFontInspectorDisplayNameKey))->UTF8String());
    return names;
}

// Reads the configuration's own families (those of alias elements that bind the same) and,
// with fontTools, the style bits of each font file named on standard input: bold and italic
// from the 'OS/2' selection flags or the 'head' style, and a width other than medium.
const char* const FontListsOracle = R"PY(
import re, sys
from fontTools.ttLib import TTFont
if sys.argv[1] == "aliases":
    text = open(sys.argv[2]).read()
    names = re.findall(r'<alias binding="same"><family>([^<]+)</family>', text)
    spaced = {n.replace(" ", "") for n in names if " " in n}
    for name in names:
        if " " in name or name not in spaced:
            print(name)
else:
    for path in sys.stdin.read().split("\n"):
        if not path:
            continue
        font = TTFont(path, fontNumber=0)
        selection = font["OS/2"].fsSelection
        mac = font["head"].macStyle
        width = font["OS/2"].usWidthClass
        bold = bool(selection & 0x20 or mac & 1)
        italic = bool(selection & 0x01 or mac & 2)
        print("%s|%d" % (path, int(bold) + int(italic) + int(width != 5)))
)PY";

// Holds a font slice and a folder with the oracle script. Both members are initialised before the
// constructor body, which writes the script and loads the slice's view.
class FontLists_Integration : public SliceStage {
protected:
    FontLists_Integration() {
        std::ofstream(folder.path("oracle.py")) << FontListsOracle;
        offer({slice});
        slice->view();
    }
    // The arguments join a command line as they are, so callers quote paths themselves.
    std::string python(const std::string& arguments) {
        return commandOutput("/usr/bin/python3 " + folder.path("oracle.py") + " " + arguments);
    }

    vorn_test::TemporaryFolder folder{"font-lists"};
    Ref<YJIFontInspectorSlice> slice = YJIInspectorSlice::slice<YJIFontInspectorSlice>();
};

}  // namespace

TEST_F(FontLists_Integration, TheListsAreTheInstalledFamiliesWithTheFewestStyleBitsAsBaseFaces) {
    // family -> its font files, as fontconfig lists them.
    std::map<std::string, std::set<std::string>> files;
    for (const std::string& line : oracleLines(commandOutput("FONTCONFIG_FILE='" + FontListsConf +
                                                       "' fc-list -f '%{family[0]}|%{style[0]}|%{file}\\n' : family style file"))) {
        std::vector<std::string> fields = oracleFields(line, '|');
        ASSERT_EQ(fields.size(), 3u) << line;
        // Several faces may sit in one file, and the set then holds its path once.
        files[fields[0]].insert(fields[2]);
    }
    // An empty listing would leave the loop over the families at the end with nothing to check.
    ASSERT_GT(files.size(), 10u);
    std::set<std::string> expected;
    for (const auto& [family, paths] : files)
        expected.insert(family);
    // Families bound by an alias are expected in the list too. The script drops a spelling without
    // spaces when the spaced one is also there: of "Some Font" and "SomeFont" only the first is
    // printed.
    for (const std::string& alias : oracleLines(python("aliases '" + FontListsConf + "'")))
        expected.insert(alias);

    inspect({FontObject::in("Helvetica", 12)});
    slice->_showFontFamilies(nullptr);
    auto* pane = cast<YJIFontInspectorPane>(slice->detailPane());
    // Section 0 holds the recommended families, section 1 all of them.
    ASSERT_EQ(pane->sections()->count(), 2u);
    const std::set<std::string> all = familySectionNames(pane, 1);
    EXPECT_EQ(all, expected);
    // Recommended names that are not installed must be left out, so the expected set is the
    // overlap with the full list.
    std::set<std::string> recommended;
    for (const id& name : *YJIFontInspectorPane::recommendedFontFamilyNames())
        if (all.count(cast<NSString>(name.get())->UTF8String()))
            recommended.insert(cast<NSString>(name.get())->UTF8String());
    EXPECT_EQ(familySectionNames(pane, 0), recommended);

    // Each installed family's base face is drawn from one of its files with the fewest bits.
    std::string paths;
    // The script splits its input at newlines, so each path ends with one.
    for (const auto& [family, each] : files)
        for (const std::string& path : each)
            paths += path + "\n";
    std::map<std::string, int> bits;
    // A file scores from 0 to 3, one each for bold, italic and a width other than medium: a bold
    // condensed face scores 2, a regular one of medium width 0.
    for (const std::string& line : oracleLines(commandOutput("printf '%s' '" + paths + "' | /usr/bin/python3 " +
                                                       folder.path("oracle.py") + " bits"))) {
        std::vector<std::string> fields = oracleFields(line, '|');
        bits[fields[0]] = std::stoi(fields[1]);
    }
    for (const auto& [family, each] : files) {
        SCOPED_TRACE(family);
        Ref<NSString> base = YJIBaseFontNameForFamily(NSString::stringWithUTF8String(family));
        ASSERT_TRUE(base);
        Ref<UIFont> font = UIFont::fontWithName_size(base, 17);
        ASSERT_TRUE(font);
        // Traces the base face back to its file. A file outside the family's own set would mean
        // that the name had led to some other family's font.
        const std::string file = font->face()->filePath();
        ASSERT_TRUE(each.count(file)) << file;
        // Lies above the highest score of 3, so the first file replaces it.
        int fewest = 99;
        for (const std::string& path : each)
            fewest = std::min(fewest, bits.at(path));
        // Ties are allowed: any of the family's files with the lowest score will do.
        EXPECT_EQ(bits.at(file), fewest) << file;
    }
}

TEST_F(FontLists_Integration, TheFamilyWellsLabelAndValueAreAsWideAsPangoViewMakesThem) {
    const double size = YJIInspectorTextWell::fontSize();
    const struct {
        // The family picks the object's font and is also the text expected in the well. The Pango
        // description differs only for URW Bookman, where the Light face is the one to measure.
        const char* family;
        const char* pangoFont;
    } cases[] = {
        {"Liberation Serif", "Liberation Serif"},
        {"Nimbus Mono PS", "Nimbus Mono PS"},
        {"URW Bookman", "URW Bookman Light"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        inspect({FontObject::in(c.family, 12)});
        YJIInspectorTextWell* well = slice->fontFamilyTextWell();
        ASSERT_EQ(std::string(well->text()->UTF8String()), c.family);
        // Set before the rects are read, since they depend on the frame. Pango gets no width limit
        // for these values, so the well must be wide enough to show them uncut.
        well->setFrame(CGRectMake(0, 0, 302, 44));
        const YJITextWellLabelValueRects rects = well->labelValueRects();
        // The label has the same font in each case, whatever family the value is drawn in.
        const double label = vorn_test::pangoViewWidth("Nimbus Sans Bold " + std::to_string(size) + "px", "Font", "", folder);
        EXPECT_NEAR(well->_labelTextLayout()->usedSize().width, label, 0.5);
        const double value = vorn_test::pangoViewWidth(std::string(c.pangoFont) + " " + std::to_string(size) + "px", c.family, "", folder);
        EXPECT_NEAR(well->_valueTextLayoutForWidth(rects.valueRect.size.width)->usedSize().width, value, 0.5);
    }

    // A value wider than its room is cut at its tail as Pango ellipsizes it.
    inspect({FontObject::in("DejaVu Sans Mono", 12)});
    YJIInspectorTextWell* well = slice->fontFamilyTextWell();
    well->setFrame(CGRectMake(0, 0, 150, 44));
    const CGFloat room = well->labelValueRects().valueRect.size.width;
    // The room is cut to a whole number, 84.6 becoming 84 for example, so Pango never gets more
    // width than the well has.
    const double cut = vorn_test::pangoViewWidth("DejaVu Sans Mono " + std::to_string(size) + "px", "DejaVu Sans Mono",
                                  "--width=" + std::to_string(int(room)) + " --ellipsize=end", folder);
    EXPECT_LE(cut, room);
    // The fraction dropped from the width can shift the result slightly, hence a tolerance of 1
    // rather than the 0.5 used for uncut text.
    EXPECT_NEAR(well->_valueTextLayoutForWidth(room)->usedSize().width, cut, 1.0);
}
