// The cloud set-up sheet presented over the frame: the switches pressed through the headless
// host, the second switch's coming and going, the single dismissal, and its pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/NSBundle.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UISwitch.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "ui-library/iPad/TestSupport/FrameFixture.h"
#include "ui-library/iPad/YJIDocumentStoreSetupViewController.h"

namespace vorn_test {
namespace {

using Trace = std::vector<std::string>;

// What the sheet shows: its sections, the second row's text and switch, and its two answers.
std::string shownState(YJIDocumentStoreSetupViewController* sheet) {
    // The switch is read from the table and the answers from the sheet, so a row that disagrees
    // with the stored answer shows up in the text. Two sections may read "2 sections, Keep Copies
    // on iPad on, local, migrate".
    UITableView* table = sheet->tableView();
    std::string state = std::to_string(table->numberOfSections()) + " sections";
    if (table->numberOfSections() > 1) {
        UITableViewCell* cell = table->cellForRowAtIndexPath(indexPathForRow_inSection(0, 1).get());
        // A missing cell is written out as "no cell off" rather than dereferenced, so the
        // comparison fails with a readable text.
        state += std::string(", ") + (cell ? cell->textLabel()->text()->UTF8String() : "no cell") + " " +
                 (cell && static_cast<UISwitch*>(cell->accessoryView())->isOn() ? "on" : "off");
    }
    return state + (sheet->useICloud() ? ", cloud" : ", local") +
           (sheet->shouldMigrateExistingDocuments() ? ", migrate" : ", stay");
}

// Presents sheets over the frame's main view controller and records how each ends. The recording
// action does not dismiss anything, so a test that needs the screen free again dismisses the sheet
// itself.
class SetupSheetTest : public FrameFixture {
protected:
    // The answer is set before presenting, so the table's first count already includes it:
    // present(false, true) opens with both sections, present(false, false) with one.
    Ref<YJIDocumentStoreSetupViewController> present(bool original, bool useICloud) {
        Ref<YJIDocumentStoreSetupViewController> sheet = make<YJIDocumentStoreSetupViewController>(
            original, [this](bool cancelled) { endings.push_back(cancelled ? "cancelled" : "done"); });
        sheet->setUseICloud(useICloud);
        mainViewController()->presentModalViewController_animated(sheet.get(), false);
        host.advance(0.5);
        return sheet;
    }
    // Presses the switch of the section where it shows, as a finger would.
    void press(YJIDocumentStoreSetupViewController* sheet, NSInteger section) {
        // Asks for the cell at the moment of the press, since the second section comes and goes.
        // The assertion leaves only this helper; the calling test runs on.
        UITableViewCell* cell = sheet->tableView()->cellForRowAtIndexPath(indexPathForRow_inSection(0, section).get());
        ASSERT_TRUE(cell) << "no row in section " << section;
        UIView* control = cell->accessoryView();
        // Converting to a null view gives window coordinates, which the touch script uses.
        const CGRect frame = control->convertRect_toView(control->bounds(), nullptr);
        const std::string at = std::to_string(CGRectGetMidX(frame)) + " " + std::to_string(CGRectGetMidY(frame));
        // The 0.6 seconds after the touch let the section's animation finish before the next state
        // is read or the next switch is located.
        run("touch 1 began " + at + "\nadvance 0.1\ntouch 1 ended " + at + "\nadvance 0.6");
    }

    // Collects across all sheets of one test, so later expectations include the earlier endings.
    Trace endings;
};

// Plays each list of presses and compares the state after every one. In the first case the third
// press returns to local and leaves "stay" standing, and the fourth leaves again and turns the
// move back on.
TEST_F(SetupSheetTest, TheSecondSwitchShowsOnOnlyWhileTheAnswerDiffersFromTheStart) {
    struct Case {
        bool original;
        std::vector<NSInteger> presses;
        Trace expected;
    };
    const Case cases[] = {
        // Away from local, the move offered on; switched off; back; away again: on again.
        {false,
         {0, 1, 0, 0},
         {"1 sections, local, migrate", "2 sections, Move Existing Documents to iCloud on, cloud, migrate",
          "2 sections, Move Existing Documents to iCloud off, cloud, stay", "1 sections, local, stay",
          "2 sections, Move Existing Documents to iCloud on, cloud, migrate"}},
        // Away from the cloud, the copies offered; back.
        {true,
         {0, 0},
         {"1 sections, cloud, migrate", "2 sections, Keep Copies on iPad on, local, migrate", "1 sections, cloud, migrate"}},
    };
    for (const Case& c : cases) {
        Ref<YJIDocumentStoreSetupViewController> sheet = present(c.original, c.original);
        // The state before any press comes first, so four presses give five entries.
        Trace shown{shownState(sheet.get())};
        for (NSInteger section : c.presses) {
            press(sheet.get(), section);
            shown.push_back(shownState(sheet.get()));
        }
        EXPECT_EQ(shown, c.expected) << "starting " << c.original;
        // Ending the sheet only records it here; the dismissal then clears the screen for the next
        // case.
        sheet->cancel();
        mainViewController()->dismissModalViewControllerAnimated(false);
    }
}

TEST_F(SetupSheetTest, TheSheetIsLaidOutFromItsInterfaceWithTheTextsAndRowsItNames) {
    // Starting local with the cloud answer on puts the second row on screen without a press.
    Ref<YJIDocumentStoreSetupViewController> sheet = present(false, true);
    EXPECT_EQ(sheet->modalPresentationStyle(), UIModalPresentationFormSheet);
    EXPECT_EQ(sheet->modalTransitionStyle(), UIModalTransitionStyleCoverVertical);
    UINavigationItem* item = sheet->navigationBar()->topItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(std::string(item->title()->UTF8String()), "Set Up iCloud");
    EXPECT_EQ(item->rightBarButtonItem()->action(), std::string("done:"));
    EXPECT_EQ(std::string(sheet->infoLabel()->text()->UTF8String()),
                 "You can store your Vornix documents on iCloud,\nso that they stay up to date on all your devices.");
    UITableView* table = sheet->tableView();
    Ref<UIImage> row = UIImage::imageNamed(NS("YJIDocumentStoreSetupOptionBackground.png"));
    ASSERT_TRUE(row);
    // Compared with the picture's own height, so replacing the picture does not break the test.
    EXPECT_EQ(table->rowHeight(), row->size().height);
    EXPECT_FALSE(table->isScrollEnabled());
    EXPECT_FALSE(table->allowsSelection());
    UITableViewCell* cell = table->cellForRowAtIndexPath(indexPathForRow_inSection(0, 1).get());
    ASSERT_TRUE(cell);
    EXPECT_EQ(std::string(cell->reuseIdentifier()->UTF8String()), "switch");
    EXPECT_EQ(std::string(cell->detailTextLabel()->text()->UTF8String()), "You can also manually move your documents one by one.");
    // The label is made non-opaque only in the will-display callback, so this also shows that the
    // callback ran for the row.
    EXPECT_FALSE(cell->textLabel()->isOpaque());
    EXPECT_TRUE(cast<UIImageView>(cell->backgroundView()));
    sheet->cancel();
}

// Whichever ending comes first wins: Done twice and then cancel records one "done", and cancel
// followed by done_ records one "cancelled".
TEST_F(SetupSheetTest, DoneAndCancelEndTheSheetOnceAndANibMadeSheetStopsTheProgram) {
    Ref<YJIDocumentStoreSetupViewController> sheet = present(false, true);
    UIBarButtonItem* done = sheet->navigationBar()->topItem()->rightBarButtonItem();
    // Sent by name, as the bar button does, which also checks that "done:" is registered.
    sendMessage<void>(sheet.get(), "done:", done);
    sendMessage<void>(sheet.get(), "done:", done);
    sheet->cancel();
    EXPECT_EQ(endings, Trace{"done"});

    // Never presented, so this ending runs without a loaded view or table.
    Ref<YJIDocumentStoreSetupViewController> cancelled =
        make<YJIDocumentStoreSetupViewController>(true, [this](bool wasCancelled) { endings.push_back(wasCancelled ? "cancelled" : "done"); });
    cancelled->cancel();
    cancelled->done_(nullptr);
    EXPECT_EQ(endings, (Trace{"done", "cancelled"}));

    // The nib constructor raises before a sheet exists; the exception's name is what is compared.
    EXPECT_EQ(raisedExceptionName([] { (void)make<YJIDocumentStoreSetupViewController>(NS("Other"), nullptr); }),
              "KZUnusedImplementation");
}

// The sheet with both of its rows, at the screen's scale 1 and 2.
class SetupSheetGolden : public SetupSheetTest, public testing::WithParamInterface<int> {
protected:
    // Built with the fixture, before the test body makes the sheet, so the sheet loads and draws
    // at the tested scale.
    ScopedDeviceScale scale{CGFloat(GetParam())};
};

// Renders the sheet's view into an image and compares it with the stored picture for that scale.
TEST_P(SetupSheetGolden, BothRows) {
    Ref<YJIDocumentStoreSetupViewController> sheet = present(false, true);
    UIView* view = sheet->view();
    const CGSize size = view->bounds().size;
    // The size is in points; the scale argument makes the picture twice as wide and high in pixels
    // for the second run.
    UIGraphicsBeginImageContextWithOptions(size, true, GetParam());
    view->layer()->renderInContext(UIGraphicsGetCurrentContext());
    // Taken before the context ends, because the current image context is gone afterwards.
    Ref<CGImage> picture = UIGraphicsGetImageFromCurrentImageContext()->CGImage();
    UIGraphicsEndImageContext();
    const std::string name = GetParam() == 1 ? "cloud-setup-sheet" : "cloud-setup-sheet@2x";
    TemporaryFolder folder("cloud-setup-golden");
    // The difference picture is written to a temporary folder, which keeps it out of the stored
    // goldens.
    vorn_host::GoldenResult result = vorn_host::compareWithGolden(
        picture.get(), VORNIX_SOURCE_DIR "/ui-library/goldens/" + name + ".png", folder.path(name + "-diff.png"));
    EXPECT_TRUE(result.matches) << name << ": " << result.message;
    sheet->cancel();
}

// Each value becomes GetParam() for one run, choosing the device scale, the bitmap scale and the
// golden's name together; a further scale would need its own name above.
INSTANTIATE_TEST_SUITE_P(Scales, SetupSheetGolden, testing::Values(1, 2));

}  // namespace
}  // namespace vorn_test
