#pragma once
// Turns the due-soon calendar on or off and chooses its alarm. Section 0 holds the switch under a
// header that explains the feature; section 1, only while the feature is on, lists the alarm
// choices under a header whose button subscribes in the calendar application once the file is on
// the server, or syncs now to put it there. While a sync runs an indicator stands in for that
// button until the sync ends.
#include "platform/UIKit/UITableViewController.h"

class NSNotification;
class UIActivityIndicatorView;
class UIButton;
class UILabel;

inline constexpr NSString* SetUpCalendarAlarmsNibName = NS("SetUpCalendarAlarms");
// The page on the maker's support site about subscribing securely.
inline constexpr NSString* SetUpCalendarAlarmsSecurityInfoURL = NS("https://support.vornix.invalid/support/calendar-enable-ssl");

// A header text: wrapping, centred, shadowed, in the idiom's size.
void StyleSetUpHeaderLabel(UILabel* label);
// Its superview's width, inset by the idiom's margin on both sides.
void InsetViewInSuperviewWidth(UIView* view);
void CenterViewHorizontallyInSuperview(UIView* view);

class SetUpCalendarAlarmsController : public UITableViewController {
    VORN_DECLARE_CLASS(SetUpCalendarAlarmsController)
public:
    static constexpr NSString* AlarmIntervalCellIdentifier = NS("AlarmIntervalCell");
    static constexpr NSTimeInterval CheckMoveDelay = 0.2;

    explicit SetUpCalendarAlarmsController(UITableViewStyle style = UITableViewStyleGrouped);
    ~SetUpCalendarAlarmsController() override;

    // The space between a header's parts, by idiom.
    static CGFloat headerGap();

    bool isSyncInProgres() const { return _syncInProgress; }
    void setSyncInProgress(bool inProgress) { _syncInProgress = inProgress; }

    // Nib outlets.
    UIView* calendarSetupHeaderView() const { return _calendarSetupHeaderView.get(); }
    void setCalendarSetupHeaderView(UIView* view) { _calendarSetupHeaderView = view; }
    UIButton* securityInfoButton() const { return _securityInfoButton.get(); }
    void setSecurityInfoButton(UIButton* button);
    UIButton* calendarSetupButton() const { return _calendarSetupButton.get(); }
    void setCalendarSetupButton(UIButton* button);
    UILabel* calendarSetupTextLabel() const { return _calendarSetupTextLabel.get(); }
    void setCalendarSetupTextLabel(UILabel* label);
    UILabel* securityInfoTextLabel() const { return _securityInfoTextLabel.get(); }
    void setSecurityInfoTextLabel(UILabel* label);
    UIView* securityInfoHeaderView() const { return _securityInfoHeaderView.get(); }
    void setSecurityInfoHeaderView(UIView* view) { _securityInfoHeaderView = view; }
    UIActivityIndicatorView* calendarSetupActivityIndicator() const { return _calendarSetupActivityIndicator.get(); }
    void setCalendarSetupActivityIndicator(UIActivityIndicatorView* indicator);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    NSInteger numberOfSectionsInTableView(UITableView*) override { return 2; }
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    CGFloat tableView_heightForHeaderInSection(UITableView* tableView, NSInteger section) override;
    Ref<UIView> tableView_viewForHeaderInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    bool tableView_shouldHighlightRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    Ref<NSIndexPath> tableView_willSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    void toggleCalendarAlarmsEnabled(NSObject* sender);
    void securityInfoButtonAction(NSObject* sender);
    void calendarSetupButtonAction(NSObject* sender);

    void _layoutSecurityInfoHeaderView();
    void _layoutCalendarSetupHeaderView();
    void _ICSExporterDidExportCalendar(NSNotification* notification);
    void _xmlSyncManagerDidStartSync(NSNotification* notification);
    void _xmlSyncManagerDidFinishSync(NSNotification* notification);

private:
    bool featureEnabled() const;
    void stopObserving();

    bool _syncInProgress = false;
    Ref<UIView> _calendarSetupHeaderView;
    Ref<UIButton> _securityInfoButton;
    Ref<UIButton> _calendarSetupButton;
    Ref<UILabel> _calendarSetupTextLabel;
    Ref<UILabel> _securityInfoTextLabel;
    Ref<UIView> _securityInfoHeaderView;
    Ref<UIActivityIndicatorView> _calendarSetupActivityIndicator;
};
