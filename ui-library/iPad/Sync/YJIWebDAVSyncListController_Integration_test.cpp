// The remote list against the private Apache: its rows, browsing into folders, and exports that
// meet a file of the same name.
#include <gtest/gtest.h>

#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-library/iPad/Sync/TestSupport/SyncFixture.h"
#include "ui-library/iPad/Sync/YJISyncSheets.h"
#include "ui-library/iPad/Sync/YJIWebDAVConnection.h"
#include "ui-library/iPad/Sync/YJIWebDAVSyncListController.h"

namespace vorn_test {
namespace {

namespace fs = std::filesystem;

// Drives the remote list end to end: a folder on disk is served over WebDAV, the shared connection
// is pointed at it, and a list is presented in its sheet and operated by calling its methods
// directly. Results are read from the list's rows and bar buttons, and for exports from the served
// folder itself, so an upload is judged by what the server stored. Loading and uploading finish
// later, so the tests step the host clock and spin the run loop until the expected state appears.
class YJIWebDAVSyncListController_Integration : public SyncFixture {
protected:
    void SetUp() override {
        served = servedFolder("list");
        // The name the export in shownList also uses, so that an export meets an existing file.
        writeText(served / "Report.txt", "old report");
        writeText(served / "Plans" / "a.txt", "a");
        writeText(served / ".hidden", "h");
        YJIWebDAVConnection* connection = YJIWebDAVConnection::sharedConnection();
        connection->setAddress(davURL("/list/"));
        connection->setUsername(NS("anyone"));
        // A fatal failure here keeps the test body from running, so no test goes on with a
        // connection that did not validate.
        ASSERT_EQ(connection->validateConnection(), YJIWebDAVConnectionValid);
    }
    // The connection is shared by the tests of the process, so each one closes it behind itself.
    void TearDown() override { YJIWebDAVConnection::sharedConnection()->close(); }

    // The list, shown in its sheet, once it has read its folder.
    Ref<YJIWebDAVSyncListController> shownList(bool exporting) {
        auto list = make<YJIWebDAVSyncListController>(1, exporting);
        if (exporting) {
            // The length leaves out the terminating zero, so the uploaded file must read exactly
            // "new".
            list->setExportFileWrapper(NSFileWrapper::initRegularFileWithContents(NSData::dataWithBytes_length("new", 3)));
            list->exportFileWrapper()->setPreferredFilename(NS("Report.txt"));
        }
        YJIPresentSyncSheet(list);
        // files() stays null until the folder has been read, which makes it the sign that loading
        // is over; the clock must advance within the wait too.
        spinRunLoopUntil([&] { host.advance(0.1); return list->files() != nullptr; }, 20);
        return list;
    }
    // Asks the list for its cells directly, so the result does not depend on which rows are on
    // screen. A cell with a disclosure indicator gets " >" after its text: the folder Plans reads
    // "Plans >", the document Report.txt reads "Report".
    std::vector<std::string> rows(YJIWebDAVSyncListController* list) {
        std::vector<std::string> texts;
        UITableView* table = list->tableView();
        for (NSInteger row = 0; row < list->tableView_numberOfRowsInSection(table, 0); ++row) {
            Ref<UITableViewCell> cell = list->tableView_cellForRowAtIndexPath(table, indexPathForRow_inSection(row, 0));
            texts.push_back(std::string(cell->textLabel()->text()->UTF8String()) +
                            (cell->accessoryType() == UITableViewCellAccessoryDisclosureIndicator ? " >" : ""));
        }
        return texts;
    }

    // The title a bar button item shows on its button.
    static std::string barTitle(UIBarButtonItem* item) {
        // The title sits on a button inside the item's custom view. A null item or a missing title
        // gives an empty string, so the comparison fails instead of dereferencing null.
        auto* button = item ? cast<UIButton>(item->customView()) : nullptr;
        Ref<NSString> title = button ? button->currentTitle() : nullptr;
        return title ? title->UTF8String() : "";
    }

    fs::path served;
};

TEST_F(YJIWebDAVSyncListController_Integration, TheFolderIsListedByNameWithoutHiddenFilesAndFoldersOpenAsLists) {
    Ref<YJIWebDAVSyncListController> list = shownList(false);
    EXPECT_EQ(rows(list), (std::vector<std::string>{"Plans >", "Report"}));
    EXPECT_EQ(list->title()->UTF8String(), "Copy from 'list'");
    EXPECT_FALSE(list->navigationItem()->titleView()) << "the connecting indicator has stopped";
    EXPECT_EQ(barTitle(list->navigationItem()->rightBarButtonItem()), "Sign Out");

    // Row 0 is Plans, as the row order checked above shows.
    list->tableView_didSelectRowAtIndexPath(list->tableView(), indexPathForRow_inSection(0, 0));
    host.advance(1);
    auto* inner = cast<YJIWebDAVSyncListController>(list->navigationController()->topViewController());
    // Without the second condition the outer list, still on top if nothing was pushed, would pass
    // for the inner one.
    ASSERT_TRUE(inner && inner != list.get());
    spinRunLoopUntil([&] { host.advance(0.1); return inner->files() != nullptr; }, 20);
    EXPECT_EQ(rows(inner), (std::vector<std::string>{"a"}));
    EXPECT_EQ(barTitle(inner->navigationItem()->leftBarButtonItem()), "Copy from 'list'")
        << "the back button names the list below";
    EXPECT_TRUE(shownAlerts().empty());
}

TEST_F(YJIWebDAVSyncListController_Integration, ExportingOverAFileOfTheSameNameAsksAndRenamesWithTheNextNumber) {
    // With Report.txt and Report 2.txt both taken, the first free name is Report 3.txt.
    writeText(served / "Report 2.txt", "taken");
    Ref<YJIWebDAVSyncListController> list = shownList(true);
    EXPECT_EQ(barTitle(list->navigationItem()->rightBarButtonItem()), "Export");
    list->export_(nullptr);
    // Export is already disabled while the question is still unanswered.
    EXPECT_FALSE(list->navigationItem()->rightBarButtonItem()->isEnabled());
    ASSERT_TRUE(clickAlertButton(YJIReplaceDocumentAlertDelegate::Rename));
    spinRunLoopUntil([&] { host.advance(0.1); return fs::exists(served / "Report 3.txt"); }, 20);
    EXPECT_EQ(readText(served / "Report 3.txt"), "new");
    EXPECT_EQ(readText(served / "Report.txt"), "old report");
    EXPECT_EQ(readText(served / "Report 2.txt"), "taken");
    EXPECT_TRUE(shownAlerts().empty());
}

TEST_F(YJIWebDAVSyncListController_Integration, CancellingTheReplaceQuestionEnablesExportAgain) {
    Ref<YJIWebDAVSyncListController> list = shownList(true);
    list->export_(nullptr);
    ASSERT_TRUE(clickAlertButton(YJIReplaceDocumentAlertDelegate::Cancel));
    EXPECT_TRUE(list->navigationItem()->rightBarButtonItem()->isEnabled());
    EXPECT_EQ(readText(served / "Report.txt"), "old report");

    // Report.txt is still there after the cancel, so the second export has to ask again.
    list->export_(nullptr);
    ASSERT_TRUE(clickAlertButton(YJIReplaceDocumentAlertDelegate::Replace));
    // Waits for the contents, since the file exists from the start and its presence would prove
    // nothing.
    spinRunLoopUntil([&] { host.advance(0.1); return readText(served / "Report.txt") == "new"; }, 20);
    EXPECT_EQ(readText(served / "Report.txt"), "new");
}

}  // namespace
}  // namespace vorn_test
