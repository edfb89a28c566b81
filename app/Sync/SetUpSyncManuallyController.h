#pragma once
// The sync method chooser: the ways this device can sync, each leading to its set-up screen, the
// import of settings a desktop copy shares, the settings mailed as a link, and "Don't Sync".
// The check mark follows the effective sync type: the stored one, or none while "Don't Sync" has
// been tapped here and not yet confirmed with Done. Inside the first-run sheet there is no way
// back, no check mark and no mail row, and "Don't Sync" ends first-run set-up at once.
#include "platform/MessageUI/MFMailComposeViewController.h"
#include "platform/UIKit/UITableViewController.h"

class SetUpSyncBaseController;

class SetUpSyncManuallyController : public UITableViewController, public MFMailComposeViewControllerDelegate {
    VORN_DECLARE_CLASS(SetUpSyncManuallyController)
public:
    static constexpr NSInteger MethodsSection = 0;
    static constexpr NSInteger SettingsSection = 1;
    static constexpr NSInteger DontSyncSection = 2;
    // A view of this tag in a reused cell's content view is a badge left from another row.
    static constexpr NSInteger BadgeImageViewTag = 1000;

    explicit SetUpSyncManuallyController(UITableViewStyle style = UITableViewStyleGrouped);

    // Row texts by sync type (0 to 4) and by settings row (section 1, rows 0 and 1); anything
    // else is a programmer error.
    static Ref<NSString> localizedNameForSyncType(NSInteger type);
    static Ref<NSString> localizedDescriptionForSyncType(NSInteger type);
    static Ref<NSString> localizedNameForIndexPath(NSIndexPath* indexPath);
    static Ref<NSString> localizedDescriptionForIndexPath(NSIndexPath* indexPath);

    bool dontSyncSelected() const { return _dontSyncSelected; }
    NSInteger _effectiveSyncType() const;
    bool _canSendSettingsViaEmail() const;
    static Ref<NSString> _settingsEmailSubject();
    // The mail's plain text with the settings link; null when no link can be made.
    static Ref<NSString> _settingsEmailBody(Ref<NSError>* outError);
    // Turns sync off, creating the local database when there is none.
    static void _performSetupForDontSync();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void cancel(NSObject* sender);
    void done(NSObject* sender);

    NSInteger numberOfSectionsInTableView(UITableView*) override { return 3; }
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    void mailComposeController_didFinishWithResult_error(MFMailComposeViewController* composer,
                                                        MFMailComposeResult result, NSError* error) override;

private:
    void _updateDoneButtonItemForEffectiveSyncType();
    void _configureBarButtonItems();
    void _configureTableViewCell_withCheckImageForSyncType(UITableViewCell* cell, NSInteger type);
    void pushSetUpScreen(SetUpSyncBaseController* screen, NSIndexPath* indexPath);
    void composeSettingsMail();

    bool _dontSyncSelected = false;
};

// Presents the chooser in a navigation controller, as a form sheet rising from below.
void PresentSetUpSyncManuallyControllerModalForViewController(UIViewController* controller);
