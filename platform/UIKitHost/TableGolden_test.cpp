// How tables look: one gallery of the styles and editing states at scale 1, and the hairlines and
// a floating header at scale 2, where pixel alignment shows.
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"
#include "platform/UIKitHost/TestSupport/TestTableSource.h"

namespace {

using vorn_test::TestTableSource;

// Four tables in the window's quarters.
class TableGallery : public vorn_test::ApplicationFixture {
protected:
    explicit TableGallery(CGFloat scale = 1) : ApplicationFixture(scale) {}
    // The sources are locals of the test bodies and no longer exist when the fixture is destroyed,
    // so the tables forget them here before they are released.
    ~TableGallery() override {
        for (auto& table : tables) {
            table->setDataSource(nullptr);
            table->setDelegate(nullptr);
        }
    }
    // The returned pointer is borrowed: the list of tables holds the reference that keeps it valid
    // until the fixture ends. The source must stay alive for as long as the table is drawn or
    // touched.
    UITableView* add(CGRect frame, UITableViewStyle style, TestTableSource* source) {
        auto table = make<UITableView>(frame, style);
        table->setDataSource(source);
        table->setDelegate(source);
        window->addSubview(table.get());
        tables.push_back(table);
        return tables.back().get();
    }
    // Gives sections of three and two rows, enough for the first section to show each of the three
    // accessories set below.
    static void fill(TestTableSource* source) {
        source->sections = {{"Call the plumber", "Buy stamps", "Post the parcel"}, {"Book the car", "Water the plants"}};
        source->headerTitles = {"Today", "Later"};
    }
    std::vector<Ref<UITableView>> tables;
};

TEST_F(TableGallery, PlainGroupedEditingAndSwipedTablesLookAsTheGolden) {
    TestTableSource plain, grouped, editing, swiped;
    for (TestTableSource* source : {&plain, &grouped, &editing, &swiped})
        fill(source);
    plain.cellStyle = UITableViewCellStyleSubtitle;
    plain.configure = [](UITableViewCell* cell, NSIndexPath* path) {
        const UITableViewCellAccessoryType types[] = {UITableViewCellAccessoryDisclosureIndicator,
                                                      UITableViewCellAccessoryCheckmark,
                                                      UITableViewCellAccessoryDetailDisclosureButton};
        cell->setAccessoryType(types[row(path) % 3]);
    };
    grouped.configure = [](UITableViewCell* cell, NSIndexPath*) {
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    };
    // Rows that can be deleted and moved show both controls while editing; the swiped table needs
    // only deletion for its confirmation to appear.
    editing.commits = editing.moves = true;
    swiped.commits = true;

    // The tables are 380 by 500 with gaps of 8 and 12 points, so the right column starts at 388
    // and ends at 768, and the lower row starts at 512.
    UITableView* first = add(CGRectMake(0, 0, 380, 500), UITableViewStylePlain, &plain);
    add(CGRectMake(388, 0, 380, 500), UITableViewStyleGrouped, &grouped);
    UITableView* third = add(CGRectMake(0, 512, 380, 500), UITableViewStylePlain, &editing);
    add(CGRectMake(388, 512, 380, 500), UITableViewStylePlain, &swiped);
    render();
    first->selectRowAtIndexPath_animated_scrollPosition(indexPathForRow_inSection(1, 0).get(), false,
                                                        UITableViewScrollPositionNone);
    third->setEditing(true);
    // A swipe across the second row of the last table.
    run("touch 1 began 700 600\nadvance 0.02\ntouch 1 moved 680 601\nadvance 0.02\ntouch 1 moved 640 602\n"
        "touch 1 ended 640 602\nadvance 0.5\n");
    // Makes sure the table noticed the swipe before pictures are compared. It began 88 points down
    // that table (600 - 512), inside the second row, which spans 66 to 110 below a 22-point
    // header.
    ASSERT_NE(swiped.trace, std::vector<std::string>{});
    expectGolden("table-gallery");
}

class TableGalleryAtScaleTwo : public TableGallery {
protected:
    TableGalleryAtScaleTwo() : TableGallery(2) {}
};

TEST_F(TableGalleryAtScaleTwo, HairlineSeparatorsAndAFloatingHeaderLookAsTheGolden) {
    TestTableSource source;
    // Each section is 22 + 8 * 44 = 374 points tall. At offset 130 the 300-point table covers 130
    // to 430, so the second section's header, at 374, is in the picture together with the floating
    // one.
    source.sections = {std::vector<std::string>(8, "First section row"), std::vector<std::string>(8, "Second section row")};
    source.headerTitles = {"Floating", "Next"};
    UITableView* table = add(CGRectMake(0, 0, 384, 300), UITableViewStylePlain, &source);
    render();
    // Halfway down the first section: its header floats at the top over the rows.
    table->setContentOffset(CGPointMake(0, 130));
    expectGolden("table-floating@2x");
}

}  // namespace
