/*
 * Drives the document grid through its public calls and checks cell frames, sort order, tile
 * reuse, rotation, touches, scrolling and drawn pictures. A fixture lays the grid over a main view
 * of landscape or portrait size, fills it with dated file items through the start and finish
 * calls, and then compares frames, tiles and offsets, or what a recording delegate has collected.
 * The main view must have its size before a layout, because cells are worked out from it, and a
 * new offset shows in the tiles after the next layout. The last test renders the layer tree
 * against stored pictures at two scales.
 */
#include "ui-library/iPad/YJIDocumentPickerScrollView.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "ui-library/iPad/TestSupport/PickerFixture.h"
#include "ui-toolkit/Gestures/YJIDragGestureRecognizer.h"

namespace vorn_test {
namespace {

// Records what the grid tells its delegate.
class RecordingGridDelegate : public YJIDocumentPickerScrollViewDelegate {
public:
    // Kept as one string per tap, such as "Doc 1 area 0", so a test compares the tile, the area
    // and the order of taps in one go.
    void documentPickerScrollView_itemViewTapped_inArea(YJIDocumentPickerScrollView*, YJIDocumentPickerItemView* tile,
                                                        NSInteger area) override {
        taps.push_back(std::string(tile->item()->name()->UTF8String()) + " area " + std::to_string(area));
    }
    void documentPickerScrollView_dragWithRecognizer(YJIDocumentPickerScrollView*, YJIDragGestureRecognizer* recognizer) override {
        drags.push_back(recognizer->state());
    }
    std::vector<std::string> taps;
    std::vector<NSInteger> drags;
};

// %g drops trailing zeros but keeps fractions, so a cell left at 217.5 would not match an expected
// 218. A zero rect, the grid's answer for an item without a cell, reads "0,0 0x0".
std::string frameText(CGRect r) {
    char text[80];
    snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

class PickerGridTest : public PickerFixture {
protected:
    // Members are destroyed in reverse order, so the delegate goes before the grid. Clearing the
    // pointer in the destructor body, which runs before that, keeps the grid from holding a dead
    // delegate.
    ~PickerGridTest() override { grid->setDelegate(nullptr); }

    // The grid over the main view's content area, as the picker places it.
    void showGrid(bool landscape) {
        // The 44 points above the grid leave it 704 points high in landscape and 960 in portrait.
        // The main view is sized first, so that the first layout already finds the right area.
        CGSize main = landscape ? CGSizeMake(1024, 748) : CGSizeMake(768, 1004);
        setMainViewSize(main.width, main.height);
        grid->setFrame(CGRectMake(0, 44, main.width, main.height - 44));
        grid->setDelegate(&delegate);
        window->addSubview(grid.get());
        grid->setLandscape(landscape);
    }
    // Items named "Doc N" (N from 1), each a minute older than the one before.
    Ref<NSSet> addItems(int count) {
        Ref<NSMutableSet> added = NSMutableSet::set();
        for (int n = 1; n <= count; ++n) {
            std::string name = "Doc " + std::to_string(n) + ".txt";
            // Item 1 is dated 99940 seconds and item 2 99880, so under the default date sort
            // sorted(0) is "Doc 1" and sorted(9) is "Doc 10".
            Ref<TestTransferFileItem> item =
                transferItemFor(documents.url(name).get(), NSDate::dateWithTimeIntervalSinceReferenceDate(100000 - 60 * n).get());
            items.push_back(item);
            added->addObject(item.get());
        }
        // Start and finish run back to back, so no item is still shrunken when the layout hands
        // out tiles.
        grid->startAddingItems(added.get());
        grid->finishAddingItems(added.get());
        grid->layoutIfNeeded();
        return added;
    }
    // Indexes the sorted list, which still holds items ignored for layout, so an index equals a
    // cell position only while no item is ignored.
    TQSDocumentStoreItem* sorted(NSUInteger index) { return cast<TQSDocumentStoreItem>(grid->sortedItems()->objectAtIndex(index)); }
    // Gathers the addresses of both pools, tiles in use or not. Comparing two such sets shows
    // whether a tile was made or replaced in between.
    std::set<YJIDocumentPickerItemView*> allTiles() {
        std::set<YJIDocumentPickerItemView*> tiles;
        for (NSArray* pool : {grid->fileItemViews(), grid->groupItemViews()})
            for (NSObject* tile : *pool)
                tiles.insert(cast<YJIDocumentPickerItemView>(tile));
        return tiles;
    }

    Ref<YJIDocumentPickerScrollView> grid = make<YJIDocumentPickerScrollView>(CGRectZero);
    RecordingGridDelegate delegate;
    std::vector<Ref<TestTransferFileItem>> items;
};

TEST_F(PickerGridTest, CellsComeFromTheMainViewsContentArea) {
    // Widths follow from margins and gaps: (1024 - 70 - 3 * 28) / 4 = 217.5 in landscape, (768 -
    // 70 - 2 * 28) / 3 = 214 in portrait. Landscape cell 1 spans 245.5 to 463, which rounds
    // outwards to 245 with width 218. Ten items take three rows of four, 3 * 184 + 2 * 27 = 606,
    // or four rows of three, 1145.
    const struct {
        bool landscape;
        std::vector<std::string> cells;  // positions 0, 1, 3, 4
        CGFloat contentHeightOfTen;
    } cases[] = {
        // 217.5 by 184 in landscape, rounded out to whole points.
        {true, {"0,0 218x184", "245,0 218x184", "736,0 218x184", "0,211 218x184"}, 606},
        // 214 by 266 in portrait.
        {false, {"0,0 214x266", "242,0 214x266", "0,293 214x266", "242,293 214x266"}, 4 * 266 + 3 * 27},
    };
    for (const auto& c : cases) {
        // A fresh grid for each orientation, so no pools or items of the first case carry over
        // into the second.
        grid = make<YJIDocumentPickerScrollView>(CGRectZero);
        items.clear();
        showGrid(c.landscape);
        addItems(10);
        std::vector<std::string> cells;
        for (NSUInteger position : {0u, 1u, 3u, 4u})
            cells.push_back(frameText(grid->frameForItem(sorted(position))));
        EXPECT_EQ(cells, c.cells) << (c.landscape ? "landscape" : "portrait");
        EXPECT_EQ(grid->contentSize().height, c.contentHeightOfTen);
        EXPECT_EQ(grid->contentInset().top, 35);
        grid->removeFromSuperview();
    }
}

TEST_F(PickerGridTest, AnEmptyGridStaysAtItsTopInset) {
    showGrid(true);
    // Far past the end of an empty content. The layout has to pull the offset back to minus the
    // top inset.
    grid->setContentOffset(CGPointMake(-35, 400));
    grid->setNeedsLayout();
    grid->layoutIfNeeded();
    EXPECT_EQ(grid->contentSize().height, 0);
    EXPECT_EQ(grid->contentOffset().y, -35);
}

TEST_F(PickerGridTest, WithoutAMainViewNothingHasACell) {
    // The grid still gets a frame of 1024 by 704 here, so the zero cell shows that it does not
    // fall back on its own bounds.
    application->setDelegate(nullptr);
    showGrid(true);
    addItems(3);
    EXPECT_EQ(frameText(grid->frameForItem(sorted(0))), "0,0 0x0");
    EXPECT_EQ(grid->contentSize().height, 0);
}

TEST_F(PickerGridTest, SortsNewestFirstThenByNameWithNumbersAsNumbers) {
    showGrid(true);
    // Three items share the early date, so the date sort has to settle them by name. Compared
    // letter by letter, "Plan 10" would come before "Plan 2".
    Ref<NSDate> earlyDate = NSDate::dateWithTimeIntervalSinceReferenceDate(1000);
    Ref<NSDate> lateDate = NSDate::dateWithTimeIntervalSinceReferenceDate(2000);
    NSDate* early = earlyDate.get();
    NSDate* late = lateDate.get();
    Ref<NSMutableSet> set = NSMutableSet::set();
    for (auto [name, date] : std::vector<std::pair<const char*, NSDate*>>{
             {"Plan 10.txt", early}, {"Plan 2.txt", early}, {"Agenda.txt", early}, {"Zebra.txt", late}}) {
        items.push_back(transferItemFor(documents.url(name).get(), date));
        set->addObject(items.back().get());
    }
    // The start step alone puts the items in the sorted list, and a new sort reorders it at once,
    // so neither a finish nor a layout is needed here.
    grid->startAddingItems(set.get());
    EXPECT_EQ(namesOf(grid->sortedItems()), (std::vector<std::string>{"Zebra", "Agenda", "Plan 2", "Plan 10"}));
    grid->setItemSort(YJIDocumentPickerItemSortByName);
    EXPECT_EQ(namesOf(grid->sortedItems()), (std::vector<std::string>{"Agenda", "Plan 2", "Plan 10", "Zebra"}));
}

TEST_F(PickerGridTest, AnItemIgnoredForLayoutGivesItsCellToTheNext) {
    showGrid(true);
    addItems(3);
    CGRect first = grid->frameForItem(sorted(0));
    // The item keeps its place in the sorted list and is passed over when cells are counted, so
    // sorted(0) still names it while sorted(1) moves into cell 0.
    grid->startIgnoringItemForLayout(sorted(0));
    EXPECT_EQ(frameText(grid->frameForItem(sorted(0))), "0,0 0x0");
    EXPECT_EQ(frameText(grid->frameForItem(sorted(1))), frameText(first));
    grid->stopIgnoringItemForLayout(sorted(0));
    EXPECT_EQ(frameText(grid->frameForItem(sorted(0))), frameText(first));
}

TEST_F(PickerGridTest, ScrollingReusesTheSameTilesForEveryVisibleCell) {
    showGrid(true);
    addItems(200);
    std::set<YJIDocumentPickerItemView*> pool = allTiles();
    // The view is 704 points high and rows are 211 apart, so up to five rows can show at least in
    // part. That takes 5 * 4 = 20 tiles, the whole file pool.
    ASSERT_EQ(pool.size(), 40u) << "20 file and 20 group tiles in landscape";
    // Fifty rows are 50 * 184 + 49 * 27 = 10523 points high, so the last offset is 10523 - 704 +
    // 35 = 9854. Steps of 97 are shorter than a row, so rows get cut at varying heights.
    CGFloat bottom = grid->contentSize().height - grid->bounds().size.height + 35;
    for (CGFloat y = -35; y <= bottom; y += 97) {
        grid->setContentOffset(CGPointMake(-35, y));
        grid->layoutIfNeeded();
        ASSERT_EQ(allTiles(), pool) << "no tile is made while scrolling";
        // A scroll view's bounds start at its content offset, so this is the visible rectangle in
        // the same coordinates as the cells.
        CGRect visible = grid->bounds();
        for (NSObject* object : *grid->sortedItems()) {
            auto* item = cast<TQSDocumentStoreItem>(object);
            CGRect cell = grid->frameForItem(item);
            YJIDocumentPickerItemView* tile = grid->itemViewForItem(item);
            if (CGRectIntersectsRect(cell, visible)) {
                ASSERT_NE(tile, nullptr) << "offset " << y;
                EXPECT_EQ(frameText(tile->frame()), frameText(cell));
                EXPECT_FALSE(tile->isHidden());
            } else {
                EXPECT_EQ(tile, nullptr) << "offset " << y;
            }
        }
    }
}

TEST_F(PickerGridTest, RotationReplacesThePoolsOnceTheRotationEnds) {
    showGrid(false);
    addItems(5);
    // Portrait shows 3.175 rows, which takes four, and one more to spare: 3 * 5 = 15 tiles in each
    // pool. Landscape takes 4 * 5 = 20.
    EXPECT_EQ(grid->fileItemViews()->count(), 15u);
    std::set<YJIDocumentPickerItemView*> old = allTiles();

    // The order matters: the rotation is announced while the old size still holds, then size and
    // orientation change, the grid lays out, and didRotate ends it.
    grid->willRotateWithDuration(0.4);
    setMainViewSize(1024, 748);
    grid->setFrame(CGRectMake(0, 44, 1024, 704));
    grid->setLandscape(true);
    grid->layoutIfNeeded();
    grid->didRotate();

    EXPECT_EQ(grid->fileItemViews()->count(), 20u);
    EXPECT_EQ(grid->groupItemViews()->count(), 20u);
    for (YJIDocumentPickerItemView* tile : allTiles())
        EXPECT_FALSE(tile->animatingRotationChange());
    Ref<NSArray> subviews = grid->subviews();
    for (NSObject* subview : *subviews)
        EXPECT_EQ(old.count(cast<YJIDocumentPickerItemView>(subview)), 0u) << "old tiles leave the grid";
    EXPECT_EQ(grid->itemViewsForPreviousOrientation(), nullptr);
}

TEST_F(PickerGridTest, TapsReportTheirAreaAndAHoldOnAPreviewStartsADrag) {
    showGrid(true);
    addItems(6);
    grid->setContentOffset(CGPointMake(-35, -35));
    host.advance(0);
    YJIDocumentPickerItemView* tile = grid->itemViewForItem(sorted(0));
    // Converting to a null view gives window coordinates, which is where the scripted touches
    // land.
    CGRect preview = tile->previewView()->convertRect_toView(tile->previewView()->bounds(), nullptr);
    CGRect label = tile->nameAndDateView()->convertRect_toView(tile->nameAndDateView()->bounds(), nullptr);
    auto at = [](CGFloat x, CGFloat y) { return std::to_string(int(x)) + " " + std::to_string(int(y)); };
    std::string onPreview = at(CGRectGetMidX(preview), CGRectGetMidY(preview));
    std::string onName = at(CGRectGetMidX(label), CGRectGetMidY(label));
    // Ten points past the tile's right edge lies inside the 28-point column gap, so this touch
    // meets no tile.
    std::string between = at(CGRectGetMaxX(tile->convertRect_toView(tile->bounds(), nullptr)) + 10, CGRectGetMidY(preview));

    run("touch 1 began " + onPreview + "\nadvance 0.05\ntouch 1 ended " + onPreview + "\nadvance 0.5");
    run("touch 1 began " + onName + "\nadvance 0.05\ntouch 1 ended " + onName + "\nadvance 0.5");
    run("touch 1 began " + between + "\nadvance 0.05\ntouch 1 ended " + between + "\nadvance 0.5");
    EXPECT_EQ(delegate.taps, (std::vector<std::string>{"Doc 1 area 0", "Doc 1 area 1"}));

    // The two misses differ: 0.3 seconds is under the hold time of 0.5, while 0.7 is long enough
    // but has no preview under it. Taps were compared before this, so it stays open whether the
    // short hold counts as one.
    run("touch 1 began " + onPreview + "\nadvance 0.3\ntouch 1 ended " + onPreview + "\nadvance 0.5");
    run("touch 1 began " + between + "\nadvance 0.7\ntouch 1 ended " + between + "\nadvance 0.5");
    EXPECT_EQ(delegate.drags, std::vector<NSInteger>{}) << "a short hold, or a hold between tiles, starts no drag";
    // After 0.6 seconds the hold has passed its limit, so the drag has begun before the finger
    // moves 40 points. The first and last states are pinned, not the changes between them.
    run("touch 1 began " + onPreview + "\nadvance 0.6\ntouch 1 moved " + at(CGRectGetMidX(preview) + 40, CGRectGetMidY(preview)) +
        "\nadvance 0.05\ntouch 1 ended " + at(CGRectGetMidX(preview) + 40, CGRectGetMidY(preview)) + "\nadvance 0.1");
    ASSERT_FALSE(delegate.drags.empty());
    EXPECT_EQ(delegate.drags.front(), UIGestureRecognizerStateBegan);
    EXPECT_EQ(delegate.drags.back(), UIGestureRecognizerStateEnded);
}

TEST_F(PickerGridTest, ScrollsOnlyWhenTheItemIsNotAlreadyInView) {
    showGrid(true);
    addItems(40);
    grid->setContentOffset(CGPointMake(-35, -35));
    // At offset -35 the view covers -35 to 669, and item 2 lies in row 0, so nothing may move.
    // Item 39 lies in row 9, from 1899 to 2083, and needs a scroll.
    grid->scrollItemToVisible_animated(sorted(2), false);
    EXPECT_EQ(grid->contentOffset().y, -35);
    grid->scrollItemToVisible_animated(sorted(39), false);
    EXPECT_TRUE(CGRectContainsRect(grid->bounds(), grid->frameForItem(sorted(39))));
    EXPECT_EQ(grid->contentOffset().x, -35);
}

TEST_F(PickerGridTest, PrefersTheItemThatShowsMost) {
    showGrid(true);
    addItems(20);
    // The view now covers 300 to 1004. Row n starts at 211 * n, so item 5 in row 1 ends at 395 and
    // item 17 in row 4 starts at 844.
    grid->setContentOffset(CGPointMake(-35, 300));
    grid->layoutIfNeeded();
    // Rows from 300 down: row 1 shows 95 points, row 2 all 184, row 4 160; row 0 has left.
    Ref<NSSet> candidates = NSSet::setWithObjects({sorted(0), sorted(5), sorted(9), sorted(17)});
    EXPECT_EQ(grid->preferredVisibleItemFromSet(candidates.get()), sorted(9));
    // Both cells are wholly in view, a tie. A set has no order, so position has to decide.
    Ref<NSSet> sameRow = NSSet::setWithObjects({sorted(10), sorted(9)});
    EXPECT_EQ(grid->preferredVisibleItemFromSet(sameRow.get()), sorted(9)) << "the one further left";
    EXPECT_EQ(grid->preferredVisibleItemFromSet(NSSet::setWithObject(sorted(0)).get()), nullptr) << "no tile, no answer";
}

// Six tiles on a dark backdrop: plain, selected, in conflict, downloading at half, not uploaded
// and one with a long name; drawn through the layer tree at scale 1 and 2. Cloud documents are
// on and these documents are local files, so each name carries the small orange not-in-cloud
// badge after it.
TEST_F(PickerGridTest, TilesMatchTheirGoldensAtScaleOneAndTwo) {
    // The class object is shared, so the name is set back to null at the end. The checks in this
    // test do not return early, so that line is reached.
    TestTextDocumentClass::shared()->placeholderName = NS("ItemEditorBackground.png");
    showGrid(true);
    grid->setBackgroundColor(UIColor::colorWithWhite_alpha(0.25, 1).get());
    grid->setUbiquityEnabled(true);
    using State = TestTransferFileItem::State;
    const struct {
        const char* name;
        State state;
    } documentsShown[] = {
        {"Plan 2", {}},
        {"Selected", {}},
        {"Conflict", {.conflicts = true}},
        {"Downloading", {.downloaded = false, .downloading = true, .percentDownloaded = 50}},
        {"Not uploaded", {.uploaded = false}},
        {"A name far too long for its tile", {}},
    };
    Ref<NSMutableSet> set = NSMutableSet::set();
    // Each document is a minute older than the one above it in the table, so newest first keeps
    // the tiles in table order.
    int minute = 0;
    for (const auto& shown : documentsShown) {
        // Noon of one day, a minute apart: the same full date in every time zone near UTC.
        Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(8101 * 86400.0 + 43200 - 60 * minute++);
        items.push_back(transferItemFor(documents.url(std::string(shown.name) + ".txt").get(), date.get()));
        items.back()->state = shown.state;
        set->addObject(items.back().get());
    }
    items[1]->setSelected(true);
    grid->startAddingItems(set.get());
    grid->finishAddingItems(set.get());
    grid->setContentOffset(CGPointMake(-35, -35));
    host.advance(0);
    window->layoutIfNeeded();

    TemporaryFolder folder("picker-grid-golden");
    // Six tiles in four columns fill two rows, 2 * 184 + 27 = 395 points, so a height of 480 holds
    // both and the margin.
    const CGSize size = CGSizeMake(1024, 480);
    for (CGFloat scale : {1.0, 2.0}) {
        const std::string name = scale == 1 ? "picker-grid" : "picker-grid@2x";
        UIGraphicsBeginImageContextWithOptions(size, true, scale);
        CGContextRef context = UIGraphicsGetCurrentContext();
        grid->layer()->renderInContext(context);
        // The image has to be taken while its context is still current; the reference keeps it
        // after the context ends.
        Ref<CGImage> picture = UIGraphicsGetImageFromCurrentImageContext()->CGImage();
        UIGraphicsEndImageContext();
        vorn_host::GoldenResult result = vorn_host::compareWithGolden(
            picture.get(), VORNIX_SOURCE_DIR "/ui-library/goldens/" + name + ".png", folder.path(name + "-diff.png"));
        EXPECT_TRUE(result.matches) << name << ": " << result.message;
    }
    TestTextDocumentClass::shared()->placeholderName = nullptr;
}

}  // namespace
}  // namespace vorn_test
