#pragma once
// The screen on which the user gives a context its place: six type buttons (current location, a
// contact's address, a pin dropped on the nearby map, an address or business search, always
// here, none), a caption of the working place, and, with the notification controls, the rows of
// the alert trigger and distance. The screen keeps a working place (type and value) and, while
// live updating, writes each choice to the context at once under its own undo action name.
//
// The working value by type: none for 0 and 4; a CLLocation for 1; for 2 {"location",
// "address"}; for 3 {"contact", "address", "location" once geocoded}; for 5 {"search",
// "location" when the search picker gave one}. Main thread only.
#include "app/Classes/VornViewController.h"
#include "app/Nearby/ContextLocationButton.h"
#include "app/Nearby/ContextLocationSearchResultsPickerDelegate.h"
#include "app/Nearby/ContextLocationValueLabel.h"
#include "app/Nearby/LocationNotificationRadiusEditorDelegate.h"
#include "platform/AddressBookUI/ABPeoplePickerNavigationController.h"
#include "platform/CoreLocation/CLGeocoder.h"
#include "platform/CoreLocation/CLLocationManager.h"
#include "platform/UIKit/UIActionSheet.h"
#include "platform/UIKit/UIActivityIndicatorView.h"
#include "platform/UIKit/UITableView.h"

class ContextLocationController;
class ContextLocationSearchResultsController;
class NSNotification;
class TQMContext;
class UILabel;

class ContextLocationControllerDelegate {
public:
    virtual ~ContextLocationControllerDelegate() = default;
    // The place's location for types 1, 2, 3 and 5, else null.
    virtual void contextLocationController_didChangeLocation_forContext(ContextLocationController* controller,
                                                                        CLLocation* location, TQMContext* context) = 0;
    virtual void contextLocationControllerNavigateToNearbyMapController_droppingPinForContext(
        ContextLocationController* controller, TQMContext* context) = 0;
    // Not answering is "no".
    virtual bool contextLocationControllerShouldPromptBeforeDroppingPin(ContextLocationController*) { return false; }
};

// The keys of the working value's dictionaries.
inline constexpr NSString* ContextLocationLocationKey = NS("location");
inline constexpr NSString* ContextLocationAddressKey = NS("address");
inline constexpr NSString* ContextLocationContactKey = NS("contact");
inline constexpr NSString* ContextLocationSearchKey = NS("search");

enum ContextLocationControllerOptions : NSUInteger {
    ContextLocationControllerShowsNotificationControls = 1,
};

class ContextLocationController : public VornViewController,
                                  public UIActionSheetDelegate,
                                  public UITableViewDataSource,
                                  public UITableViewDelegate,
                                  public CLLocationManagerDelegate,
                                  public ABPeoplePickerNavigationControllerDelegate,
                                  public ContextLocationSearchResultsPickerDelegate,
                                  public LocationNotificationRadiusEditorDelegate {
    VORN_DECLARE_CLASS(ContextLocationController)
public:
    static constexpr CGFloat PopoverWidth = 320;
    static constexpr CGFloat PopoverHeightWithNotifications = 400;
    static constexpr CGFloat PopoverHeight = 320;
    static constexpr NSInteger DropPinActionSheetTag = 5000;
    static constexpr NSInteger LabeledValueCellTag = 4001;
    static constexpr NSString* NotificationCellIdentifier = NS("LocationNotificationCell");
    // The type buttons and their layout.
    static constexpr CGFloat ButtonWidth = 80;
    static constexpr CGFloat ButtonHeight = 68;
    static constexpr CGFloat Margin = 14;
    static constexpr CGFloat NarrowMargin = 5;
    static constexpr double MilesPerKilometre = 0.6213712;
    // The accuracy and distance filter of the current-location request, in metres.
    static constexpr CLLocationAccuracy CurrentLocationAccuracy = 100;
    static constexpr CLLocationDistance CurrentLocationDistanceFilter = 50;

    // There is no location editor without its options.
    explicit ContextLocationController(NSUInteger options);
    ~ContextLocationController() override;

    TQMContext* context() const { return _context.get(); }
    void setContext(TQMContext* context);
    NSInteger locationType() const { return _locationType; }
    void setLocationType(NSInteger type) { _locationType = type; }
    NSObject* workingLocation() const { return _location.get(); }
    NSInteger locationNotificationTrigger() const { return _locationNotificationTrigger; }
    float radius() const { return _radius; }
    ContextLocationControllerDelegate* delegate() const { return _delegate; }
    void setDelegate(ContextLocationControllerDelegate* delegate) { _delegate = delegate; }
    bool isLiveUpdating() const { return _liveUpdating; }
    void setLiveUpdating(bool live) { _liveUpdating = live; }
    bool showsLocationNotificationControls() const { return _showsLocationNotificationControls; }
    // Made on first use.
    CLLocationManager* locationManager();
    ContextLocationSearchResultsController* searchController() const { return _searchController.get(); }

    ContextLocationButton* currentLocationButton() const { return _currentLocationButton.get(); }
    ContextLocationButton* contactButton() const { return _contactButton.get(); }
    ContextLocationButton* pinButton() const { return _pinButton.get(); }
    ContextLocationButton* searchButton() const { return _searchButton.get(); }
    ContextLocationButton* alwaysAvailableButton() const { return _alwaysAvailableButton.get(); }
    ContextLocationButton* noneButton() const { return _noneButton.get(); }
    ContextLocationValueLabel* valueView() const { return _valueView.get(); }
    UIActivityIndicatorView* activityIndicatorView() const { return _activityIndicatorView.get(); }
    UIView* headerView() const { return _headerView.get(); }
    UITableView* tableView() const { return _tableView.get(); }
    UILabel* nearbyAlertsDisabledWarningLabel();
    bool isShowingDisabledAlertsWarning() const;
    // Whether the working state's current-location request is under way.
    bool isRequestingCurrentLocation() const;
    NSInteger numberOfNotificationRows() const;

    // The type buttons' actions.
    void useCurrentLocation(NSObject* sender);
    void useContact(NSObject* sender);
    void usePin(NSObject* sender);
    void useSearch(NSObject* sender);
    void useAlwaysAvailable(NSObject* sender);
    void useNone(NSObject* sender);
    void cancel(NSObject* sender);
    void save(NSObject* sender);
    void cancelModal(NSObject* sender) override;
    void dismissModalViewController();
    void locationNotificationTriggerPicked(NSObject* picker);
    void showLocationReminderHelp(NSObject* sender);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                            NSTimeInterval duration) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // The minimum width of the notification rows' labels.
    static CGFloat minimumLabelWidth();

    // UIActionSheetDelegate
    void actionSheet_clickedButtonAtIndex(UIActionSheet* sheet, NSInteger index) override;
    // UITableViewDataSource, UITableViewDelegate
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    // CLLocationManagerDelegate
    void locationManager_didUpdateLocations(CLLocationManager* manager, NSArray* locations) override;
    void locationManager_didUpdateToLocation_fromLocation(CLLocationManager* manager, CLLocation* location,
                                                          CLLocation* previous) override;
    void locationManager_didFailWithError(CLLocationManager* manager, NSError* error) override;
    // ABPeoplePickerNavigationControllerDelegate
    void peoplePickerNavigationControllerDidCancel(ABPeoplePickerNavigationController* picker) override;
    bool peoplePickerNavigationController_shouldContinueAfterSelectingPerson_property_identifier(
        ABPeoplePickerNavigationController* picker, ABRecord* person, ABPropertyID property,
        ABMultiValueIdentifier identifier) override;
    // ContextLocationSearchResultsPickerDelegate
    void contextLocationSearchController_didPickLocationType_value_position(ContextLocationSearchResultsController* picker,
                                                                            NSInteger type, NSString* value,
                                                                            CLLocation* position) override;
    // LocationNotificationRadiusEditorDelegate
    void locationNotificationRadiusEditor_didChangeRadius(ContextLocationNotificationRadiusController* editor,
                                                          float metres) override;
    void locationNotificationRegionSizeEditor_didChangeRegionSize(ContextLocationNotificationRegionSizeController* editor,
                                                                  NSInteger size) override;

    // The place of the working state: the value for type 1, else its "location".
    CLLocation* workingPlaceLocation() const;
    bool didChangeLocation() const;
    void layoutSubviews();

private:
    void loadWorkingStateFromContext();
    void applyChangesToObject();
    void updateFromLatestLocation();
    void notifyContextLocationChange();
    void populateCurrentValueLabel();
    void updateBackgroundSelection();
    void deselectAllLocationTypeButtons();
    void stopRequestingInProgressCurrentLocation();
    void stopSpinner();
    void startSpinner();
    void presentModally(UIViewController* picker);
    void geocodeContactAddress(NSDictionary* address);
    void reverseGeocodeWorkingLocation();
    void cancelGeocoding();
    void presentLocationError(NSError* error);
    void presentContactGeocodingError(NSError* error);
    // The working state becomes the context's stored place again, with nothing written.
    void returnToStoredPlace();
    Ref<NSString> notificationRowValue() const;
    void localeDidChange(NSNotification* notification);
    void applicationDidBecomeActive(NSNotification* notification);
    void enableCurrentLocationButton();
    ContextLocationButton* buttonForWorkingType() const;
    CGSize workingSize() const;

    Ref<TQMContext> _context;
    NSInteger _locationType = 0;
    Ref<NSObject> _location;
    NSInteger _locationNotificationTrigger = 0;
    float _radius = 0;
    bool _usesMetric = true;
    ContextLocationControllerDelegate* _delegate = nullptr;
    bool _liveUpdating = false;
    bool _showsLocationNotificationControls = false;
    bool _observing = false;
    Ref<CLLocationManager> _locationManager;
    Ref<CLGeocoder> _geocoder;
    Ref<ContextLocationSearchResultsController> _searchController;
    Ref<ContextLocationButton> _currentLocationButton;
    Ref<ContextLocationButton> _contactButton;
    Ref<ContextLocationButton> _pinButton;
    Ref<ContextLocationButton> _searchButton;
    Ref<ContextLocationButton> _alwaysAvailableButton;
    Ref<ContextLocationButton> _noneButton;
    Ref<ContextLocationValueLabel> _valueView;
    Ref<UIActivityIndicatorView> _activityIndicatorView;
    Ref<UIView> _headerView;
    Ref<UITableView> _tableView;
    Ref<UILabel> _nearbyAlertsDisabledWarningLabel;
};

// The contacts the people picker offers: the vCard files of the container's
// "Library/AddressBook" folder (none when it is missing).
Ref<ABAddressBook> ContextLocationContactsAddressBook();
