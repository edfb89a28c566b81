#pragma once
// The forecast screen: nine segment buttons across the top (the past, seven days from today, the
// future), the selected segment's sections as an outline list below them, and along the bottom,
// while a day is selected and the preference allows it, the strip of that day's calendar events.
//
// The selection follows a date when one is given (a forecast link, the same day after midnight)
// and the kept index otherwise. Each change of the model reloads the sections whose actions may
// have changed and restyles the buttons' badges.
#include "app/Controllers/OutlineController.h"
#include "app/Forecast/ForecastSegmentNode.h"
#include "app/Forecast/ForecastSegmentedControl.h"
#include "foundation/Bindings/TQBinding.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSDateFormatter.h"

class ForecastEventKitCoordinator;
class ForecastEventListController;
class ForecastEventTimelineView;
class ForecastSettingsController;

inline constexpr NSString* ForecastArchiveSelectedDateKey = NS("SelectedDate");

class ForecastController : public OutlineController {
    VORN_DECLARE_CLASS(ForecastController)
public:
    static constexpr CGFloat SegmentedControlHeight = 68;
    static constexpr CGFloat TimelineHeight = 68;
    static constexpr uint32_t DaySegmentCount = 7;
    static constexpr NSUInteger TodaySegmentIndex = 1;

    ForecastController();
    ~ForecastController() override;

    // The archive: the base's, plus "SelectedDate" unless today is selected. The date is taken
    // back except on the first restoration after launch.
    bool initWithArchiveDictionary(NSDictionary* archive) override;
    Ref<NSMutableDictionary> archiveDictionary() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutForOrientation(UIInterfaceOrientation orientation) override;
    void updateOutlineNodes() override;
    bool onlyShowAddAction() override { return true; }
    bool shouldShowAddAction() override;
    Ref<NSString> addActionDetailText() override;
    // A day's new action is due that day at the database's default due time.
    void setPropertiesOnNewAction(TQMTask* action) override;
    void placeholderViewWillAppear() override;
    void dismissModalPickers(bool animated) override;
    void viewButton(NSObject* sender) override;
    bool popoverControllerShouldDismissPopover(UIPopoverController* popover) override;
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;

    NSDate* selectedSegmentDate() const { return _selectedSegmentDate; }
    void setSelectedSegmentDate(NSDate* date);
    // Shown by the event strip for the events of a tapped hour.
    void showPopoverForEvents_fromView_passthroughViews(NSArray* events, UIView* view, NSArray* passthroughViews);

    ForecastSegmentedControl* segmentedControl() const { return _segmentedControl; }
    void setSegmentedControl(ForecastSegmentedControl* control) { _segmentedControl = control; }
    NSArray* segments() const { return _segments; }
    NSUInteger selectedSegmentIndex() const { return _selectedSegmentIndex; }
    ForecastEventKitCoordinator* eventKitCoordinator() const { return _eventKitCoordinator; }
    ForecastEventTimelineView* timelineView() const { return _timelineView; }
    UIPopoverController* forecastEventPopoverController() const { return _forecastEventPopoverController; }
    ForecastSettingsController* forecastSettingsController() const { return _forecastSettingsController; }
    NSDateFormatter* mediumFormatter() const { return _mediumFormatter; }

    void startObservingNotifications();
    void stopObservingNotifications();
    void _selectSegmentForSegmentDate();
    void _setupSegments();
    void _setupMediumFormatter();
    void _forecastSegmentedControlDidSelectSegmentCell(NSNotification* notification);
    void _editingContextObjectsDidChange(NSNotification* notification);
    void _significantTimeChangeNotification(NSNotification* notification);
    void _localeDidChange(NSNotification* notification);
    void _sectionEnabledPreferenceDidChange(NSNotification* notification);
    void _prepareSelectedSegment();
    void _updateSelectedSegment();
    ForecastSegmentNode* _selectedSegment() const;
    Ref<NSArray> _sectionsForSelectedSegment() const;
    Ref<NSArray> _filledSectionsForSelectedSegment() const;
    bool _hasPopulatedFutureSections() const;
    void _populateFutureSectionsIfSelected();
    void _populateFutureSections();
    Ref<NSArray> _futureSections();
    bool _isFutureSegementSelected() const;
    bool _isPastSegmentSelected() const;
    bool _isTodaySegmentSelected() const;
    void _populateStartingSectionIfEnabled();
    void _populateStartingSection();
    CGRect _tableViewFrameForInterfaceOrientation_timelineViewHidden(UIInterfaceOrientation orientation, bool hidden);
    CGRect _timelineViewFrameForInterfaceOrientation_timelineViewHidden(UIInterfaceOrientation orientation, bool hidden);
    void _setTimelineViewHidden_animated(bool hidden, bool animated);
    void _dismissEventsPopoverAnimated(bool animated);
    void _willDismissEventsPopover();
    void _didDismissEventsPopoverAnimated(bool animated);
    void _updateEventKitData();
    void _addEventKitPreferenceObservers();
    void _removeEventKitPreferencesObservers();
    void _eventKitPreferenceChanged(NSNotification* notification);
    void _eventKitCoordinatorDidHandleEventStoreChanged(NSNotification* notification);
    void _synchronizeEventsListPopover();

private:
    void scrollToTopOfFirstSection();
    void selectSegmentIndex(NSUInteger index);
    bool isTimelineShown() const;
    void dropSettingsControllers();

    Ref<ForecastSegmentedControl> _segmentedControl;
    Ref<NSArray> _segments;
    NSUInteger _selectedSegmentIndex = TodaySegmentIndex;
    Ref<NSDate> _selectedSegmentDate;
    Ref<NSDateFormatter> _mediumFormatter;
    Ref<ForecastSettingsController> _forecastSettingsController;
    Ref<UINavigationController> _settingsWrapperNavigationController;
    Ref<ForecastEventKitCoordinator> _eventKitCoordinator;
    Ref<ForecastEventTimelineView> _timelineView;
    Ref<TQBinding> _timelineViewEventsBinding;
    Ref<TQBinding> _timelineViewDateBinding;
    Ref<UIPopoverController> _forecastEventPopoverController;
    TQPreference* _eventStartSectionEnabledPreference = nullptr;
    bool _hasAddedObservers = false;
};
