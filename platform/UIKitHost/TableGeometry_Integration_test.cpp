// The table's rectangles against an independent sum of the same heights, worked out by Python:
// the table header, then each section's header, rows and footer, then the table footer.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/TestSupport/TestTableSource.h"

namespace {

// Reads "table-header H", "section HEADER FOOTER h1 h2 ...", "table-footer H", "probe Y" lines and
// prints every part's top and height, and the row at each probe.
const char* const Oracle = R"(
import sys
top = 0.0
probes = []
sections = []
for line in open(sys.argv[1]):
    words = line.split()
    if words[0] == 'table-header':
        top = float(words[1])
    elif words[0] == 'section':
        sections.append((float(words[1]), float(words[2]), [float(h) for h in words[3:]]))
    elif words[0] == 'probe':
        probes.append(float(words[1]))
rows_at = []
for s, (header, footer, heights) in enumerate(sections):
    start = top
    print('header %d %g %g' % (s, top, header))
    top += header
    for r, h in enumerate(heights):
        print('row %d %d %g %g' % (s, r, top, h))
        if h > 0:
            rows_at.append((top, top + h, s, r))
        top += h
    print('footer %d %g %g' % (s, top, footer))
    top += footer
    print('section %d %g %g' % (s, start, top - start))
for y in probes:
    found = [(s, r) for (a, b, s, r) in rows_at if a <= y < b]
    print('probe %g %s' % (y, '%d.%d' % found[0] if found else 'none'))
)";

// Prints with the stream's default of six significant digits and no trailing zeros, as Python's %g
// does, so both sides can be compared as text: 1234.25 reads the same from each.
std::string number(CGFloat value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// One random table is built twice, as a source for the table view and as a text description for
// the script. The script's output then drives the comparison: each line names a part, the table is
// asked for the same part, and the two lines must be equal.
TEST(TableGeometry_Integration, RectanglesAndRowsAtPointsMatchAnIndependentSumOfTheHeights) {
    Ref<UIApplication> application = make<UIApplication>();
    UIApplication::setSharedApplication(application.get());
    vorn_test::TestTableSource source;
    // The fixed seed gives the same table on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 random(48);
    std::uniform_int_distribution<int> rows(0, 30), height(0, 90), header(0, 40);
    std::ostringstream spec;
    const CGFloat tableHeader = 37, tableFooter = 13;
    spec << "table-header " << tableHeader << "\n";
    for (int s = 0; s < 7; ++s) {
        // Every other section has no header; some rows have no height at all.
        source.headerHeights.push_back(s % 2 ? 0 : header(random) + 0.5);
        source.footerHeights.push_back(header(random));
        // The count may be 0, so a section without rows is a possible outcome the sums must cope
        // with.
        source.sections.emplace_back(size_t(rows(random)), "row");
        source.heights.emplace_back();
        spec << "section " << number(source.headerHeights.back()) << " " << number(source.footerHeights.back());
        for (size_t r = 0; r < source.sections.back().size(); ++r) {
            // Heights under 5 become 0, which makes empty rows common enough to matter; the script
            // leaves such rows out when it looks up a probe. The quarters and halves added to
            // heights are exact in binary, so adding them up brings no rounding differences.
            const int h = height(random);
            source.heights.back().push_back(h < 5 ? 0 : h + 0.25);
            spec << " " << number(source.heights.back().back());
        }
        spec << "\n";
    }
    spec << "table-footer " << tableFooter << "\n";
    // Gives 163 probes, from -10, which is above the table and must find no row, to 5984.
    for (int probe = -10; probe < 6000; probe += 37)
        spec << "probe " << probe << "\n";

    auto table = make<UITableView>(CGRectMake(0, 0, 320, 480), UITableViewStylePlain);
    table->setTableHeaderView(make<UIView>(CGRectMake(0, 0, 320, tableHeader)).get());
    table->setTableFooterView(make<UIView>(CGRectMake(0, 0, 320, tableFooter)).get());
    table->setDataSource(&source);
    table->setDelegate(&source);

    vorn_test::TemporaryFolder folder("table-geometry");
    std::ofstream(folder.path("table.txt")) << spec.str();
    std::ofstream(folder.path("oracle.py")) << Oracle;
    // The script reads the description back from the folder, so both files have to be written and
    // closed first; each temporary stream closes at the end of its statement.
    const std::string expected =
        vorn_test::commandOutput("python3 " + folder.path("oracle.py") + " " + folder.path("table.txt"));
    // Without any output the loop below would have nothing to compare.
    ASSERT_FALSE(expected.empty());

    auto describe = [](const char* kind, const std::string& index, CGRect r) {
        return std::string(kind) + " " + index + " " + number(r.origin.y) + " " + number(r.size.height);
    };
    std::ostringstream actual;
    std::istringstream lines(expected);
    std::string line;
    size_t compared = 0;
    // Walks the script's lines rather than the table's own sections, so the table has no say in
    // which parts are checked.
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        std::string mine;
        if (kind == "row") {
            int s, r;
            words >> s >> r;
            // The line gives section, then row, while the index path takes the row first.
            mine = describe("row", std::to_string(s) + " " + std::to_string(r),
                            table->rectForRowAtIndexPath(indexPathForRow_inSection(r, s).get()));
        } else if (kind == "probe") {
            double y;
            words >> y;
            // A probe that hits no row yields a null path, whose name has to read "none" to match
            // the script.
            Ref<NSIndexPath> at = table->indexPathForRowAtPoint(CGPointMake(10, y));
            mine = "probe " + number(y) + " " + vorn_test::TestTableSource::name(at.get());
        } else {
            int s;
            words >> s;
            // Anything that is neither header nor footer here is a "section" line, covering
            // header, rows and footer together.
            const CGRect r = kind == "header"   ? table->rectForHeaderInSection(s)
                             : kind == "footer" ? table->rectForFooterInSection(s)
                                                : table->rectForSection(s);
            mine = describe(kind.c_str(), std::to_string(s), r);
        }
        EXPECT_EQ(mine, line);
        ++compared;
    }
    // The probes and the three lines for each of the 7 sections make 184, so passing 200 proves
    // that at least 17 rows were compared as well.
    EXPECT_GT(compared, 200u);
    // Section 6 is the last one, so its bottom edge plus the table footer's 13 points is the whole
    // content's height.
    const CGFloat total = table->rectForSection(6).origin.y + table->rectForSection(6).size.height + tableFooter;
    EXPECT_EQ(table->contentSize().height, total);
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
    UIApplication::setSharedApplication(nullptr);
}

}  // namespace
