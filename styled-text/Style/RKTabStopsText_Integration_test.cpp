// Python's "%g" writes the text of tab stops for a table of locations: ours must be the same
// text and read back as the same tabs.
#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/TestSupport/PythonOracle.h"
#include "platform/Foundation/NSMutableArray.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Text/WJTextTab.h"

namespace tab_stops_text_test {

// Each input line is one table of "location/type" fields and yields one output line. The
// dictionary keys are the numeric values of WJTextTabType that the test sends, so renumbering that
// enum breaks the match.
const char* const percentG = R"PY(
import sys
letters = {0: "L", 1: "R", 2: "C", 3: "D"}
for line in sys.stdin:
    entries = []
    for field in line.split():
        location, kind = field.split("/")
        entries.append("%g%s" % (float(location), letters[int(kind)]))
    print(",".join(entries))
)PY";

}  // namespace tab_stops_text_test
using namespace tab_stops_text_test;

TEST(RKTabStopsText_Integration, PercentGOfPythonWritesTheSameText) {
    // The values lie on both sides of the point where "%g" turns to an exponent: 999999 stays
    // plain, 1000000.5 becomes "1e+06" and 1e-5 becomes "1e-05".
    const std::vector<std::vector<float>> tables = {
        {28, 56, 84, 112},       {28.5f, 0.25f, 1.0f / 3},   {0.1f, 100000, 1234567},
        {-36, 1e-5f, 3.75e-7f},  {65536, 999999, 1000000.5f}, {7.0f / 9, 123.456f, 0.0f},
    };
    std::vector<std::string> lines;
    std::vector<Ref<NSArray>> tabLists;
    for (const std::vector<float>& table : tables) {
        Ref<NSMutableArray> tabs = NSMutableArray::array();
        std::string line;
        for (size_t i = 0; i < table.size(); ++i) {
            // Types go round by index, so a row of four entries uses all four letters.
            auto type = static_cast<WJTextTabType>(i % 4);
            tabs->addObject(WJTextTab::initWithType_location(type, table[i]));
            char field[64];
            // Seventeen significant digits carry a double exactly, so Python formats the same
            // value. Its split() ignores the trailing blank.
            std::snprintf(field, sizeof field, "%.17g/%d ", static_cast<double>(table[i]), static_cast<int>(type));
            line += field;
        }
        lines.push_back(line);
        tabLists.push_back(tabs);
    }
    int status = -1;
    std::vector<std::string> expected = vorn_test::runPython(percentG, lines, &status);
    ASSERT_EQ(status, 0) << "python3 could not run the oracle";
    ASSERT_EQ(expected.size(), tables.size());
    for (size_t t = 0; t < tables.size(); ++t) {
        Ref<NSString> text = RKStyle::stringForTabStops(tabLists[t]);
        EXPECT_EQ(text->UTF8String(), expected[t]);
        // Back: "%g" keeps six significant digits, so a location reads back to within them.
        Ref<NSArray> read = RKStyle::tabStopsForString(text);
        ASSERT_EQ(read->count(), tabLists[t]->count()) << expected[t];
        for (NSUInteger i = 0; i < read->count(); ++i) {
            auto* original = cast<WJTextTab>(tabLists[t]->objectAtIndex(i));
            auto* back = cast<WJTextTab>(read->objectAtIndex(i));
            EXPECT_EQ(back->tabStopType(), original->tabStopType()) << expected[t];
            // Rounding to six digits shifts a value by at most 5 parts in a million; the tolerance
            // is twice that. For 0.0 it is zero, so that location must come back exactly.
            EXPECT_NEAR(back->location(), original->location(), std::abs(original->location()) * 1e-5) << expected[t];
        }
    }
}
