#pragma once
// The forecast's "View Options" popover: whether a day shows its starting actions and its
// calendar-event strip, and, with the strip on, which calendars feed it and the hours its day
// starts and ends at. Every choice is a preference the forecast observes.
#include "foundation/Preferences/TQPreference.h"
#include "platform/EventKit/EKEventStore.h"
#include "platform/EventKitUI/EKCalendarChooser.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/UIKit/UITableViewController.h"

class ForecastSettingsController : public UITableViewController, public EKCalendarChooserDelegate {
    VORN_DECLARE_CLASS(ForecastSettingsController)
public:
    static constexpr CGFloat PopoverWidth = 320;

    explicit ForecastSettingsController(UITableViewStyle style = UITableViewStyleGrouped);
    ~ForecastSettingsController() override;

    // 320 points wide; 289 high with the strip's section, 137 without it, 93 without a store.
    CGSize appropriateContentSizeForViewInPopover();
    bool hasEventKitAvailable() const { return _hasEventKitAvailable; }
    EKEventStore* eventStore() const { return _eventStore; }

    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    NSInteger numberOfSectionsInTableView(UITableView*) override;
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger section) override;
    Ref<NSString> tableView_titleForHeaderInSection(UITableView*, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    Ref<NSIndexPath> tableView_willSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void calendarChooserSelectionDidChange(EKCalendarChooser* chooser) override;
    void done(NSObject* sender);

    // "Midnight" for 0 and 24, "Noon" for 12, else the short time of that hour.
    static Ref<NSString> _formattedValueForHour(NSInteger hour);
    Ref<NSString> _valueForTimeBoundsRowAtIndexPath(NSIndexPath* indexPath);
    void _localeDidChange(NSNotification* notification);

private:
    bool showsTimelineSection();

    TQPreference* _forecastStartingSectionEnabledPreference = nullptr;
    TQPreference* _eventTimelineEnabledPreference = nullptr;
    TQPreference* _timelineStartTimePreference = nullptr;
    TQPreference* _timelineEndTimePreference = nullptr;
    bool _hasEventKitAvailable = false;
    Ref<EKEventStore> _eventStore;
};

// Picks the hour at which the strip's day starts (midnight to noon) or ends (noon to midnight).
class ForecastCalendarSettingsController : public UITableViewController {
    VORN_DECLARE_CLASS(ForecastCalendarSettingsController)
public:
    static constexpr NSInteger RowCount = 13;
    enum HourMode : NSInteger { HourModeStart = 0, HourModeEnd = 1 };

    explicit ForecastCalendarSettingsController(UITableViewStyle style = UITableViewStylePlain);
    ~ForecastCalendarSettingsController() override;

    NSInteger hourMode() const { return _hourMode; }
    void setHourMode(NSInteger mode) { _hourMode = mode; }
    NSArray* dates() const { return _dates; }

    void viewWillAppear(bool animated) override;
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    Ref<NSDate> _modeReferenceDate();
    Ref<NSIndexPath> _indexPathForSelectedHour();
    bool _isSelectedHour(NSInteger hour);
    NSInteger _hourComponentForRowAtIndex(NSInteger index);
    void _updatePreference(NSInteger hour);
    void _localeDidChange(NSNotification* notification);

private:
    TQPreference* modePreference() const;

    Ref<NSDate> _referenceDate;
    Ref<NSDateFormatter> _dateFormatter;
    TQPreference* _timelineStartTimePreference = nullptr;
    TQPreference* _timelineEndTimePreference = nullptr;
    Ref<NSArray> _dates;
    NSInteger _hourMode = HourModeStart;
};
