// The set-up screens that take a typed location, the base they share, and the informative views.
#include "app/Sync/InformativeLabelContainerView.h"
#include "app/Sync/SetUpTarvelSyncServerController.h"
#include "app/Sync/SetUpWebDAVSyncController.h"
#include "app/TestSupport/SyncSetUpFixture.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UITableViewCell.h"
#include "platform/UIKit/UITextField.h"

namespace {

class SetUpSyncScreensTest : public vorn_test::SyncSetUpFixture {
protected:
    ~SetUpSyncScreensTest() override {
        if (root->presentedViewController())
            root->dismissModalViewControllerAnimated(false);
    }
    template <class Screen>
    Screen* show() {
        Ref<Screen> made = make<Screen>();
        Screen* screen = made.get();
        screen->setSyncMethodText(NS("Method"));
        screen->setSyncMethodDetailText(NS("How it syncs."));
        root->presentModalViewController_animated(make<UINavigationController>(screen).get(), false);
        host.advance(1);
        return screen;
    }
    // Taps the field and types the text into it.
    void type(UITextField* field, const std::string& text) {
        ASSERT_NE(field, nullptr);
        const CGRect frame = field->convertRect_toView(field->bounds(), nullptr);
        tapAt(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
        run("text \"" + text + "\"");
    }
    static std::string text(UITextField* field) { return field && field->text() ? field->text()->UTF8String() : ""; }
    static std::string storedLocation() {
        Ref<NSURL> uri = XMLSyncManager::syncURI();
        return uri ? uri->absoluteString()->UTF8String() : "";
    }
};

TEST_F(SetUpSyncScreensTest, AWebDAVAddressIsStoredAsTheDocumentInsideIt) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"https://dav.example.test/dav", "https://dav.example.test/dav/Vornix.vornx"},
        {"https://dav.example.test/dav/", "https://dav.example.test/dav/Vornix.vornx"},
        {"https://dav.example.test/dav/Mine.vornx", "https://dav.example.test/dav/Mine.vornx"},
        {"https://dav.example.test/dav/Mine.vornx/", "https://dav.example.test/dav/Mine.vornx"},
        // The password typed into the address is left out; the server's challenge asks for it.
        {"https://bob:secret@dav.example.test/dav", "https://bob@dav.example.test/dav/Vornix.vornx"},
    };
    for (const auto& c : cases) {
        resetPreferences();
        SetUpWebDAVSyncController* screen = show<SetUpWebDAVSyncController>();
        EXPECT_FALSE(screen->syncBarButtonItem()->isEnabled()) << c.typed;
        type(screen->locationField(), c.typed);
        EXPECT_TRUE(screen->syncBarButtonItem()->isEnabled()) << c.typed;
        screen->saveSettingsAndSync();
        EXPECT_EQ(storedLocation(), c.stored) << c.typed;
        EXPECT_EQ(XMLSyncManager::syncType(), XMLSyncTypeWebDAV) << c.typed;
        root->dismissModalViewControllerAnimated(false);
    }
}

TEST_F(SetUpSyncScreensTest, AnAddressTheSyncManagerRefusesShowsItsErrorAndStoresNothing) {
    const char* refused[] = {"ftp://dav.example.test/dav", "https:///dav", "not an address"};
    for (const char* typed : refused) {
        SetUpWebDAVSyncController* screen = show<SetUpWebDAVSyncController>();
        type(screen->locationField(), typed);
        screen->saveSettingsAndSync();
        UIAlertView* alert = vorn_test::shownAlert();
        ASSERT_NE(alert, nullptr) << typed;
        EXPECT_EQ(alert->title()->UTF8String(), "Unable to change sync location.") << typed;
        alert->dismissWithClickedButtonIndex_animated(0, false);
        EXPECT_EQ(XMLSyncManager::syncType(), XMLSyncTypeNone) << typed;
        EXPECT_EQ(text(screen->locationField()), typed);
        root->dismissModalViewControllerAnimated(false);
    }
}

// Typing arrives in lower case, deleting works as usual, and the sign-up row follows the field.
TEST_F(SetUpSyncScreensTest, TheAccountFieldLowerCasesWhatIsTyped) {
    SetUpTarvelSyncServerController* screen = show<SetUpTarvelSyncServerController>();
    auto signUpText = [&] {
        UITableViewCell* cell = screen->tableView()->cellForRowAtIndexPath(
            indexPathForRow_inSection(0, SetUpTarvelSyncServerController::SignUpSection).get());
        return std::string(cell ? cell->textLabel()->text()->UTF8String() : "");
    };
    EXPECT_EQ(signUpText(), "Sign Up For a New Account");
    EXPECT_FALSE(screen->syncBarButtonItem()->isEnabled());

    type(screen->locationField(), "JoHn.Doe");
    EXPECT_EQ(text(screen->locationField()), "john.doe");
    EXPECT_TRUE(screen->syncBarButtonItem()->isEnabled());
    EXPECT_EQ(signUpText(), "Account Info");

    run("key Backspace down\nkey Backspace up\ntext \"E\"");
    EXPECT_EQ(text(screen->locationField()), "john.doe");

    screen->saveSettingsAndSync();
    EXPECT_EQ(XMLSyncManager::syncType(), XMLSyncTypeSyncService);
    EXPECT_EQ(XMLSyncManager::tarvelSyncUser()->UTF8String(), "john.doe");
}

// Every appearance of a set-up screen remembers the location in effect under its type; with no
// sync, or a file location, nothing is remembered. A screen then offers what it remembers.
TEST_F(SetUpSyncScreensTest, TheLastLocationOfEachTypeIsRememberedAndOfferedAgain) {
    const struct {
        const char* location;
        std::string user, address, server;
    } cases[] = {
        {nullptr, "kept", "kept", "kept"},
        {"file:///tmp/elsewhere/Vornix.vornx", "kept", "kept", "kept"},
        {"x-vornix-sync:///client/server-one", "kept", "kept", "server-one"},
        {"https://dav.example.test/dav/Vornix.vornx", "kept", "https://dav.example.test/dav/", "kept"},
    };
    for (const auto& c : cases) {
        resetPreferences();
        for (NSString* key : {LastSyncTarvelSyncUserPreferenceKey, LastSyncWebDAVURLPreferenceKey,
                              LastSyncLocalWebServerIdentifierPreferenceKey})
            TQPreference::preferenceForKey(key)->setStringValue(NS("kept"));
        if (c.location)
            storeSyncLocation(c.location);
        show<SetUpTarvelSyncServerController>();
        const char* name = c.location ? c.location : "no sync";
        EXPECT_EQ(stored(LastSyncTarvelSyncUserPreferenceKey), c.user) << name;
        EXPECT_EQ(stored(LastSyncWebDAVURLPreferenceKey), c.address) << name;
        EXPECT_EQ(stored(LastSyncLocalWebServerIdentifierPreferenceKey), c.server) << name;
        root->dismissModalViewControllerAnimated(false);
    }
    SetUpWebDAVSyncController* screen = show<SetUpWebDAVSyncController>();
    EXPECT_EQ(text(screen->locationField()), "https://dav.example.test/dav/");
    EXPECT_TRUE(screen->syncBarButtonItem()->isEnabled());
}

TEST_F(SetUpSyncScreensTest, TheMethodRowIsTallOnlyWithADetail) {
    SetUpWebDAVSyncController* screen = show<SetUpWebDAVSyncController>();
    UITableView* table = screen->tableView();
    Ref<NSIndexPath> method = indexPathForRow_inSection(0, SetUpSyncBaseController::MethodSection);
    EXPECT_EQ(screen->tableView_heightForRowAtIndexPath(table, method.get()), 64);
    screen->setSyncMethodDetailText(NS(""));
    EXPECT_EQ(screen->tableView_heightForRowAtIndexPath(table, method.get()), table->rowHeight());
    UIDeviceProfile::shared().setIdiom(UIUserInterfaceIdiomPhone);
    screen->setSyncMethodDetailText(NS("How it syncs."));
    EXPECT_EQ(screen->tableView_heightForRowAtIndexPath(table, method.get()), 50);
    UIDeviceProfile::shared().setIdiom(UIUserInterfaceIdiomPad);
}

TEST_F(SetUpSyncScreensTest, InformativeViewsTakeTheWidthOfTheIdiomAndOrientation) {
    const struct {
        UIUserInterfaceIdiom idiom;
        UIInterfaceOrientation orientation;
        CGFloat width, labelWidth, labelX;
    } cases[] = {
        {UIUserInterfaceIdiomPad, UIInterfaceOrientationPortrait, 500, 380, 60},
        {UIUserInterfaceIdiomPad, UIInterfaceOrientationLandscapeLeft, 500, 380, 60},
        {UIUserInterfaceIdiomPhone, UIInterfaceOrientationPortrait, 300, 270, 15},
        {UIUserInterfaceIdiomPhone, UIInterfaceOrientationLandscapeRight, 460, 430, 15},
    };
    for (const auto& c : cases) {
        UIDeviceProfile::shared().setIdiom(c.idiom);
        Ref<UIView> view = SetUpSyncBaseController::informativeViewWithText_topMargin_bottomMargin_interfaceOrientation(
            NS("Enter the location of your WebDAV space."), 16, 4, c.orientation);
        UIView* label = view->viewWithTag(InformativeLabelContainerView::LabelTag);
        ASSERT_NE(label, nullptr);
        const UIEdgeInsets insets = InformativeLabelContainerView::labelEdgeInsets();
        EXPECT_EQ(view->frame().size.width, c.width);
        EXPECT_EQ(label->frame().size.width, c.labelWidth);
        EXPECT_EQ(label->frame().origin.x, c.labelX);
        EXPECT_EQ(label->frame().origin.y, 16 + insets.top);
        EXPECT_EQ(view->frame().size.height, 16 + 2 * insets.top + label->frame().size.height + 4);
        EXPECT_GT(label->frame().size.height, 0);
    }
    UIDeviceProfile::shared().setIdiom(UIUserInterfaceIdiomPad);
}

}  // namespace
