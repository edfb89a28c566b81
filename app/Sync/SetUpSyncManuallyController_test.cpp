#include "app/Sync/SetUpSyncManuallyController.h"

#include <fstream>

#include "app/Sync/FirstRunController.h"
#include "app/Sync/SetUpWebDAVSyncController.h"
#include "app/Sync/SyncSetUpSupport.h"
#include "app/TestSupport/SyncSetUpFixture.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/MessageUI/MailOutbox.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UITableViewCell.h"

namespace {

class SetUpSyncManuallyControllerTest : public vorn_test::SyncSetUpFixture {
protected:
    SetUpSyncManuallyController* presentChooser() {
        PresentSetUpSyncManuallyControllerModalForViewController(root.get());
        host.advance(1);
        auto* navigation = cast<UINavigationController>(root->presentedViewController());
        return navigation ? cast<SetUpSyncManuallyController>(navigation->topViewController()) : nullptr;
    }

    // The rows showing the check mark, as "section,row".
    static std::vector<std::string> checkedRows(UITableView* table) {
        std::vector<std::string> rows;
        table->layoutIfNeeded();
        for (NSInteger section = 0; section < table->numberOfSections(); ++section)
            for (NSInteger row = 0; row < table->numberOfRowsInSection(section); ++row) {
                UITableViewCell* cell = table->cellForRowAtIndexPath(indexPathForRow_inSection(row, section).get());
                UIImage* image = cell ? cell->imageView()->image() : nullptr;
                if (image && image != SyncSetUpClearCheckImage())
                    rows.push_back(std::to_string(section) + "," + std::to_string(row));
            }
        return rows;
    }
    static bool rowIsGrey(UITableView* table, NSInteger section, NSInteger row) {
        UITableViewCell* cell = table->cellForRowAtIndexPath(indexPathForRow_inSection(row, section).get());
        return cell && cell->textLabel()->textColor()->isEqual(UIColor::grayColor().get());
    }
};

TEST_F(SetUpSyncManuallyControllerTest, TheCheckMarkShowsTheStoredSyncType) {
    const struct {
        const char* location;
        std::vector<std::string> checked;
    } cases[] = {
        {nullptr, {"2,0"}},
        {"tarvel:alice", {"0,0"}},
        {"x-vornix-sync:///client/server-one", {"0,1"}},
        {"https://dav.example.test/dav/Vornix.vornx", {"0,2"}},
        {"file:///tmp/elsewhere/Vornix.vornx", {}},
    };
    for (const auto& c : cases) {
        resetPreferences();
        if (c.location && std::string(c.location).rfind("tarvel:", 0) == 0) {
            Ref<NSError> error;
            ASSERT_TRUE(XMLSyncManager::setSyncTarvelSyncUser_error(NSString::stringWithUTF8String(c.location + 7).get(),
                                                                   &error));
        } else if (c.location) {
            storeSyncLocation(c.location);
        }
        SetUpSyncManuallyController* chooser = presentChooser();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(checkedRows(chooser->tableView()), c.checked) << (c.location ? c.location : "no sync");
        EXPECT_EQ(chooser->tableView()->numberOfRowsInSection(SetUpSyncManuallyController::SettingsSection), 2);
        EXPECT_NE(chooser->navigationItem()->leftBarButtonItem(), nullptr);
        EXPECT_EQ(chooser->navigationItem()->rightBarButtonItem(), nullptr);
        root->dismissModalViewControllerAnimated(false);
    }
}

TEST_F(SetUpSyncManuallyControllerTest, DontSyncMovesTheCheckUntilDoneTurnsSyncOff) {
    makeLocalPackage();
    storeSyncLocation("https://dav.example.test/dav/Vornix.vornx");
    SetUpSyncManuallyController* chooser = presentChooser();
    ASSERT_NE(chooser, nullptr);
    UITableView* table = chooser->tableView();
    EXPECT_FALSE(rowIsGrey(table, SetUpSyncManuallyController::SettingsSection, 1));

    tapRow(table, SetUpSyncManuallyController::DontSyncSection, 0);
    EXPECT_EQ(checkedRows(table), std::vector<std::string>{"2,0"});
    ASSERT_NE(chooser->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_TRUE(rowIsGrey(table, SetUpSyncManuallyController::SettingsSection, 1));
    EXPECT_EQ(XMLSyncManager::syncType(), XMLSyncTypeWebDAV);

    tapRow(table, SetUpSyncManuallyController::DontSyncSection, 0);
    EXPECT_EQ(checkedRows(table), std::vector<std::string>{"0,2"});
    EXPECT_EQ(chooser->navigationItem()->rightBarButtonItem(), nullptr);

    tapRow(table, SetUpSyncManuallyController::DontSyncSection, 0);
    chooser->done(nullptr);
    host.advance(1);
    EXPECT_EQ(XMLSyncManager::syncType(), XMLSyncTypeNone);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(SetUpSyncManuallyControllerTest, WithoutSyncDontSyncChangesNothing) {
    SetUpSyncManuallyController* chooser = presentChooser();
    ASSERT_NE(chooser, nullptr);
    tapRow(chooser->tableView(), SetUpSyncManuallyController::DontSyncSection, 0);
    EXPECT_FALSE(chooser->dontSyncSelected());
    EXPECT_EQ(chooser->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_TRUE(rowIsGrey(chooser->tableView(), SetUpSyncManuallyController::SettingsSection, 1));
}

TEST_F(SetUpSyncManuallyControllerTest, AMethodRowPushesItsScreenWithTheRowsTexts) {
    SetUpSyncManuallyController* chooser = presentChooser();
    ASSERT_NE(chooser, nullptr);
    tapRow(chooser->tableView(), SetUpSyncManuallyController::MethodsSection, 2);
    auto* screen = cast<SetUpWebDAVSyncController>(chooser->navigationController()->topViewController());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->syncMethodText()->UTF8String(), "Custom Sync with WebDAV");
    EXPECT_EQ(screen->syncMethodDetailText()->UTF8String(),
                 "Sync to your own WebDAV-compatible server over the Internet.");
    EXPECT_TRUE(screen->showsSelectedModeCheckmark());
}

// The settings link in a plain-text mail, read back by Python's own mail parser. The password
// typed into the address is in neither the stored location nor the mail.
TEST_F(SetUpSyncManuallyControllerTest, TheSettingsMailCarriesTheStoredLocationAsAPlainTextLink) {
    Ref<NSError> error;
    ASSERT_TRUE(XMLSyncManager::setSyncURIDisplayString_error(NS("https://bob:secret@dav.example.test/dav"), &error));
    SetUpSyncManuallyController* chooser = presentChooser();
    ASSERT_NE(chooser, nullptr);
    tapRow(chooser->tableView(), SetUpSyncManuallyController::SettingsSection, 1);
    auto* composer = cast<MFMailComposeViewController>(chooser->presentedViewController());
    ASSERT_NE(composer, nullptr);
    composer->sendComposition();
    host.advance(1);
    EXPECT_EQ(chooser->presentedViewController(), nullptr);

    const std::string outbox = vorn_messageui::mailFolderPath(MailFolder::Outbox)->UTF8String();
    const std::string script =
        "import email, glob, re, sys, urllib.parse\n"
        "[path] = glob.glob(sys.argv[1] + '/*.eml')\n"
        "raw = open(path).read()\n"
        "message = email.message_from_string(raw)\n"
        "body = message.get_payload(decode=True).decode()\n"
        "link = re.search(r'<(vornix:[^>]*)>', body).group(1)\n"
        "query = urllib.parse.parse_qs(urllib.parse.urlsplit(link).query)\n"
        "print(message.get_content_type(), message['Subject'], 'secret' in raw, sep='|')\n"
        "print(query['url'][0])\n";
    const std::string scriptPath = container.path("read_mail.py");
    std::ofstream(scriptPath) << script;
    const std::string output = vorn_test::commandOutput("python3 '" + scriptPath + "' '" + outbox + "'");
    EXPECT_EQ(output, "text/plain|Vornix Sync Settings|False\n" +
                          std::string(XMLSyncManager::syncURI()->absoluteString()->UTF8String()) + "\n");
    EXPECT_EQ(std::string(XMLSyncManager::syncURI()->absoluteString()->UTF8String()).find("secret"), std::string::npos);
}

TEST_F(SetUpSyncManuallyControllerTest, WithoutMailTheMailRowIsGreyAndDoesNothing) {
    storeSyncLocation("https://dav.example.test/dav/Vornix.vornx");
    MFMailComposeViewController::setCanSendMail(false);
    SetUpSyncManuallyController* chooser = presentChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(rowIsGrey(chooser->tableView(), SetUpSyncManuallyController::SettingsSection, 1));
    tapRow(chooser->tableView(), SetUpSyncManuallyController::SettingsSection, 1);
    EXPECT_EQ(chooser->presentedViewController(), nullptr);
}

}  // namespace
