// The import and export menu and the set-up screens, in the frame's application without a server.
#include <gtest/gtest.h>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UITableViewCell.h"
#include "platform/UIKit/UIToolbar.h"
#include "ui-library/iPad/Sync/YJIExportOptionsController.h"
#include "ui-library/iPad/Sync/YJISetUpWebDAVSyncController.h"
#include "ui-library/iPad/Sync/YJISyncMenuController.h"
#include "ui-library/iPad/Sync/YJISyncTypes.h"
#include "ui-library/iPad/Sync/YJIWebDAVConnection.h"
#include "ui-library/iPad/Sync/YJIWebDAVSetup.h"
#include "ui-library/iPad/TestSupport/FrameFixture.h"

namespace vorn_test {
namespace {

// Puts the account preferences back to their defaults before each test, so an account stored by
// one test cannot change the rows or the route of another. The shared connection is closed
// afterwards because tapping a destination writes into it.
class YJISyncMenuControllerTest : public FrameFixture {
protected:
    YJISyncMenuControllerTest() {
        for (NSString* key : {YJITarvelSyncUsernamePreferenceKey, YJIWebDAVLocationPreferenceKey,
                              YJIWebDAVUsernamePreferenceKey})
            YJIRestoreSyncPreferenceDefault(key);
    }
    ~YJISyncMenuControllerTest() override { YJIWebDAVConnection::sharedConnection()->close(); }

    // Calls the data source methods directly, so no row has to be on screen. Each entry reads
    // "title | detail", and a missing label or text counts as empty: a samples row without a title
    // comes out as " | ".
    static std::vector<std::string> rowTexts(YJISyncMenuController* menu) {
        std::vector<std::string> texts;
        UITableView* table = menu->tableView();
        for (NSInteger section = 0; section < menu->numberOfSectionsInTableView(table); ++section)
            for (NSInteger row = 0; row < menu->tableView_numberOfRowsInSection(table, section); ++row) {
                Ref<UITableViewCell> cell =
                    menu->tableView_cellForRowAtIndexPath(table, indexPathForRow_inSection(row, section));
                NSString* detail = cell->detailTextLabel() ? cell->detailTextLabel()->text() : nullptr;
                texts.push_back(std::string(cell->textLabel()->text() ? cell->textLabel()->text()->UTF8String() : "") +
                                " | " + (detail ? detail->UTF8String() : ""));
            }
        return texts;
    }
    // The root of the sheet the main view controller shows.
    UIViewController* sheetRoot() {
        // A tap or displayInSheet only starts the presentation; the host has to advance before the
        // new sheet can be found.
        host.advance(1);
        auto* sheet = cast<UINavigationController>(mainViewController()->modalViewController());
        return sheet ? sheet->topViewController() : nullptr;
    }
};

TEST_F(YJISyncMenuControllerTest, ImportOffersTwoServersAndTheSamplesExportThreeDestinations) {
    // Only the WebDAV location is stored, without a user name. That is enough for its row to show
    // the address, while the row above falls back to "Not logged in".
    YJISetSyncPreferenceString(YJIWebDAVLocationPreferenceKey, NS("http://dav.example.com/anna/"));
    auto import = make<YJISyncMenuController>();
    EXPECT_EQ(rowTexts(import), (std::vector<std::string>{"Copy from Tarvel Sync Server | Not logged in",
                                                          "Copy from WebDAV | http://dav.example.com/anna/", " | "}));
    auto exportMenu = make<YJISyncMenuController>();
    exportMenu->setIsExporting(true);
    EXPECT_EQ(rowTexts(exportMenu),
              (std::vector<std::string>{"Export to Tarvel Sync Server | Not logged in",
                                        "Export to WebDAV | http://dav.example.com/anna/", "Export to iTunes | Documents"}));
}

TEST_F(YJISyncMenuControllerTest, ADestinationWithoutAnAccountOpensTheSignInScreen) {
    auto menu = make<YJISyncMenuController>();
    // Row 0 is the Tarvel server. Its user name is back at the default, so the account check fails
    // and the sheet's root becomes the sign-in screen, which must have received both the sync type
    // and the export flag.
    menu->tableView_didSelectRowAtIndexPath(menu->tableView(), indexPathForRow_inSection(0, 0));
    auto* setup = cast<YJIWebDAVSetup>(sheetRoot());
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->syncType(), NSUInteger(YJISyncTypeTarvelSyncServer));
    EXPECT_FALSE(setup->isExporting());
}

TEST_F(YJISyncMenuControllerTest, ExportingToTheDocumentsFolderGoesStraightToTheFormats) {
    YJISyncMenuController::displayInSheet();
    auto* menu = cast<YJISyncMenuController>(sheetRoot());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isExporting());
    EXPECT_EQ(menu->title()->UTF8String(), "Export");
    // Row 2 exists only while exporting. It needs no account, and the format chooser is pushed
    // above the menu, so it is found through the menu's own navigation controller.
    menu->tableView_didSelectRowAtIndexPath(menu->tableView(), indexPathForRow_inSection(2, 0));
    host.advance(1);
    auto* options = cast<YJIExportOptionsController>(menu->navigationController()->topViewController());
    ASSERT_TRUE(options);
    EXPECT_EQ(options->syncType(), NSUInteger(YJISyncTypeITunes));
    YJIWebDAVConnection* connection = YJIWebDAVConnection::sharedConnection();
    // The tap has already filled the shared connection: the fixed user name, a file URL, and the
    // trailing slash that marks the address as a folder.
    EXPECT_EQ(connection->username()->UTF8String(), "local");
    EXPECT_TRUE(connection->address()->isFileURL());
    EXPECT_TRUE(connection->address()->absoluteString()->hasSuffix(NS("/")));
    EXPECT_FALSE(options->navigationItem()->rightBarButtonItem()) << "no Sign Out for the documents folder";
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(YJISyncMenuControllerTest, ASecondTapClosesTheImportMenuAndTheNextShowsTheSamePopoverAgain) {
    // The popover points at a bar button item, so the item needs a toolbar in the window to have a
    // position.
    auto toolbar = make<UIToolbar>(CGRectMake(0, 0, 768, 44));
    window->addSubview(toolbar);
    Ref<UIBarButtonItem> item =
        UIBarButtonItem::itemWithTitle_style_target_action(NS("Import"), UIBarButtonItemStylePlain, nullptr, "showSyncMenu:");
    toolbar->setItems(NSArray::arrayWithObject(item));
    host.advance(1);
    auto menu = make<YJISyncMenuController>();
    menu->showMenuFromBarItem(item);
    host.advance(1);
    // This reference outlasts the menu's own, so the test can compare the popover later and still
    // dismiss it after the menu has let go.
    Ref<UIPopoverController> popover = menu->menuPopoverController();
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    EXPECT_EQ(menu->title()->UTF8String(), "Import Document\u2026");
    menu->showMenuFromBarItem(item);
    host.advance(1);
    EXPECT_FALSE(popover->isPopoverVisible());
    // A dismissal from code must leave the popover with the menu, or the third tap would build a
    // new one.
    EXPECT_EQ(menu->menuPopoverController(), popover.get());
    menu->showMenuFromBarItem(item);
    host.advance(1);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(menu->menuPopoverController(), popover.get());
    // Calls the delegate method by hand, as UIKit would after a tap outside. It clears the menu's
    // references without hiding anything, hence the dismissal that follows.
    menu->popoverControllerDidDismissPopover(popover);
    EXPECT_FALSE(menu->menuPopoverController()) << "a tap outside discards the menu's popover";
    popover->dismissPopoverAnimated(false);
    toolbar->removeFromSuperview();
}

TEST_F(YJISyncMenuControllerTest, TheSyncButtonFollowsTheFieldsThatMustBeFilledIn) {
    auto base = make<YJISetUpSyncBaseController>();
    base->view();
    EXPECT_TRUE(base->canSaveSettingsAndSync());
    // The base controller reports that it can save, yet saving raises: a subclass has to supply
    // that step.
    EXPECT_EQ(raisedExceptionName([&] { base->saveSettingsAndSync(); }), "KZAbstractImplementation");
    base->setSyncMethodDetailText(NS("Every few minutes"));
    EXPECT_FLOAT_EQ(base->tableView_heightForRowAtIndexPath(base->tableView(), indexPathForRow_inSection(0, 0)), 64);

    auto webDAV = make<YJISetUpWebDAVSyncController>();
    auto navigation = make<UINavigationController>(webDAV.get());
    // A text field becomes first responder only inside a window, so the controller is really
    // presented. The layout pass then creates the cells, and with them the address field.
    mainViewController()->presentModalViewController_animated(navigation, false);
    host.advance(1);
    webDAV->tableView()->layoutIfNeeded();
    UITextField* address = webDAV->addressField();
    ASSERT_TRUE(address);
    address->setText(NS(""));
    // Text set from code does not count as typing, so validation is asked for by hand here; the
    // insertText below must trigger it without help.
    webDAV->validateSyncButton();
    EXPECT_FALSE(webDAV->canSaveSettingsAndSync());
    EXPECT_FALSE(webDAV->syncBarButtonItem()->isEnabled());
    ASSERT_TRUE(address->becomeFirstResponder());
    address->insertText(NS("h"));
    ASSERT_EQ(address->text()->UTF8String(), "h");
    EXPECT_TRUE(webDAV->syncBarButtonItem()->isEnabled()) << "typing revalidates at once";
    address->resignFirstResponder();
    mainViewController()->dismissModalViewControllerAnimated(false);
}

}  // namespace
}  // namespace vorn_test
