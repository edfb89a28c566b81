#pragma once
// The modal Settings screen, opened from the gear menu: the due-soon interval (a database
// setting, chosen in a popover), the row to the notification settings when the device has any
// notification feature, the capture rows (reminders capture where the device has an importer, the
// bookmarklet), and the database row with its counts and the Reset and Compact buttons. The table
// header holds the toggles of what the icon's badge counts, the footer the version and build date.
//
// Table sections map onto four logical sections; the notifications section is left out when the
// device offers no notification feature.
#include <cstdint>

#include "platform/UIKit/UIActionSheet.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UITableViewController.h"

class NSNotification;
class OptionPickerController;
class UIButton;
class UILabel;

inline constexpr NSString* VornSettingsNibName = NS("VornSettings");

class VornSettingsController : public UITableViewController,
                               public UIActionSheetDelegate,
                               public UIPopoverControllerDelegate {
    VORN_DECLARE_CLASS(VornSettingsController)
public:
    enum LogicalSection : NSInteger {
        DueSoonSection = 0,
        NotificationsSection = 1,
        CaptureSection = 2,
        DatabaseSection = 3,
    };

    // Counted once, then kept until a compaction invalidates them; `valid` is 0 until then.
    struct DatabaseStatistics {
        uint8_t valid = 0;
        uint32_t transactionCount = 0;
        uint32_t projectCount = 0;
        uint32_t actionCount = 0;
    };

    VornSettingsController();
    ~VornSettingsController() override;

    // In a navigation controller, as a form sheet rising from below.
    static void presentSettingsControllerModalForViewController(UIViewController* controller);
    // The six due-soon choices in seconds, a day to a week.
    static NSArray* dueSoonSecondSettingsOptions();
    // The database's due-soon interval in whole days; 0 with no database open.
    static NSInteger dueSoonDaysPreferenceInterval();
    // The saved actions of the open database: tasks that are no project and have no children.
    static NSUInteger actionCount();
    static NSUInteger _databaseActionCount();
    static NSUInteger _databaseProjectCount();
    // The transaction files of the open package; 0 when there is none or it cannot be read.
    static NSUInteger _databaseTransactionCount();
    // The width of the Install and Reset buttons: the wider title plus room around it.
    static CGFloat accessoryButtonWidth();

    // Nib outlets.
    UIView* tableHeaderView() const { return _tableHeaderView.get(); }
    void setTableHeaderView(UIView* view) { _tableHeaderView = view; }
    UIView* tableFooterView() const { return _tableFooterView.get(); }
    void setTableFooterView(UIView* view) { _tableFooterView = view; }
    UILabel* versionLabel() const { return _versionLabel.get(); }
    void setVersionLabel(UILabel* label);
    UILabel* buildDateLabel() const { return _buildDateLabel.get(); }
    void setBuildDateLabel(UILabel* label);
    UILabel* badgeCountHeaderLabel() const { return _badgeCountHeaderLabel.get(); }
    void setBadgeCountHeaderLabel(UILabel* label);
    UIButton* dueSoonButton() const { return _dueSoonButton.get(); }
    void setDueSoonButton(UIButton* button);
    UIButton* overdueButton() const { return _overdueButton.get(); }
    void setOverdueButton(UIButton* button);
    UIButton* flaggedButton() const { return _flaggedButton.get(); }
    void setFlaggedButton(UIButton* button);

    UIPopoverController* popover() const { return _popover.get(); }
    void setPopover(UIPopoverController* popover) { _popover = popover; }
    OptionPickerController* optionPicker() const { return _optionPicker.get(); }
    UIActionSheet* confirmResetDatabaseActionSheet() const { return _confirmResetDatabaseActionSheet.get(); }
    void setConfirmResetDatabaseActionSheet(UIActionSheet* sheet) { _confirmResetDatabaseActionSheet = sheet; }
    UIActionSheet* conformInstallSafariBookmarkletActionSheet() const {
        return _conformInstallSafariBookmarkletActionSheet.get();
    }
    void setConformInstallSafariBookmarkletActionSheet(UIActionSheet* sheet) {
        _conformInstallSafariBookmarkletActionSheet = sheet;
    }

    NSArray* soonTitles() const { return _soonTitles.get(); }
    NSArray* soonValueTitles() const { return _soonValueTitles.get(); }
    NSArray* soonSeconds() const { return _soonSeconds.get(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) override;

    NSInteger numberOfSectionsInTableView(UITableView* tableView) override;
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<NSString> tableView_titleForHeaderInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    // The logical section a table section shows.
    static NSInteger _sectionIndexByAdjustingIndexPathForFeatureIntegrationEnabled(NSInteger section);

    void _done(NSObject* sender);

    void _changeDueSoon();
    void _optionDueSoonPicked(NSObject* picker);
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;
    // The index of the stored interval among the choices; NSNotFound for any other value.
    NSUInteger _dueSoonChoiceIndex() const;

    void badgeCountsOverdueChange(NSObject* sender);
    void badgeCountsDueSoonChange(NSObject* sender);
    void badgeCountsFlaggedChange(NSObject* sender);
    void _updateBadgeButtons();

    void _installSafariBookmarklet(NSObject* sender);
    void _resetDatabase(NSObject* sender);
    void _compactDatabase(NSObject* sender);
    void actionSheet_clickedButtonAtIndex(UIActionSheet* sheet, NSInteger index) override;
    // The address the bookmarklet sheet's "Go to Safari" opens.
    static Ref<NSURL> bookmarkletInstallURL();

    const DatabaseStatistics& _databaseStatistics();
    void _invalidateDatabaseStatistics() { _statistics = DatabaseStatistics(); }
    Ref<NSString> _databaseStatsLabelText();
    static Ref<NSString> databaseStatsText(const DatabaseStatistics& statistics);
    bool _canCompactDatabase();
    void _databaseDidCompact(NSNotification* notification);

    void _updateVersionStrings();
    // The footer's build-date text for a build moment given as an XML date.
    static Ref<NSString> buildDateText(NSString* xmlBuildDate);

private:
    Ref<UITableViewCell> dueSoonCell();
    Ref<UITableViewCell> notificationsCell();
    Ref<UITableViewCell> remindersCaptureCell();
    Ref<UITableViewCell> bookmarkletCell();
    Ref<UITableViewCell> databaseCell();
    void toggleBadgePreference(NSString* key);
    void forgetActionSheet(Ref<UIActionSheet>& sheet);

    Ref<UIView> _tableHeaderView;
    Ref<UIView> _tableFooterView;
    Ref<UILabel> _versionLabel;
    Ref<UILabel> _buildDateLabel;
    Ref<UILabel> _badgeCountHeaderLabel;
    Ref<UIButton> _dueSoonButton;
    Ref<UIButton> _overdueButton;
    Ref<UIButton> _flaggedButton;
    Ref<NSArray> _soonTitles;
    Ref<NSArray> _soonValueTitles;
    Ref<NSArray> _soonSeconds;
    Ref<OptionPickerController> _optionPicker;
    Ref<UIPopoverController> _popover;
    Ref<UIActionSheet> _confirmResetDatabaseActionSheet;
    Ref<UIActionSheet> _conformInstallSafariBookmarkletActionSheet;
    DatabaseStatistics _statistics;
};
