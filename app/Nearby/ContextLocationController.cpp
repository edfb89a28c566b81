/*
 * Edits a context's place through a working copy: the type, a value whose shape depends on the
 * type, the reminder radius and the trigger. setContext fills the copy; buttons, pickers, location
 * fixes and geocoder answers change it. Most changes of place then run through
 * updateFromLatestLocation, which writes the copy to the context, tells the delegate and redraws.
 * Writing and telling happen just while live updating is on, which save() also switches on. Fixes
 * and geocoding answer later, so their handlers first check that the answer is still wanted.
 */
#include "app/Nearby/ContextLocationController.h"

#include <algorithm>
#include <cmath>

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/LabeledValueCell.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Nearby/ContextLocationNotificationRadiusController.h"
#include "app/Nearby/ContextLocationNotificationRegionSizeController.h"
#include "app/Nearby/ContextLocationSearchResultsController.h"
#include "app/Nearby/LocationManager.h"
#include "app/Nearby/NearbyAddressFormatting.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "app/UIKit-Extensions/UIView+VornExtensions.h"
#include "model/CLLocation+LocationAwareness.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "platform/CoreLocation/CLError.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/MapKit/MKPlacemark.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

VORN_DEFINE_CLASS(ContextLocationController, VornViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool contextLocationControllerOperationsRegistered = [] {
    // Buttons, bar items and option pickers name their actions as strings, and this table ties
    // those strings to methods. A new action string used below needs an entry here with exactly
    // the same spelling, colon included.
    Class* cls = ContextLocationController::classObject();
    registerMethod<&ContextLocationController::useCurrentLocation>(cls, "useCurrentLocation:");
    registerMethod<&ContextLocationController::useContact>(cls, "useContact:");
    registerMethod<&ContextLocationController::usePin>(cls, "usePin:");
    registerMethod<&ContextLocationController::useSearch>(cls, "useSearch:");
    registerMethod<&ContextLocationController::useAlwaysAvailable>(cls, "useAlwaysAvailable:");
    registerMethod<&ContextLocationController::useNone>(cls, "useNone:");
    registerMethod<&ContextLocationController::cancel>(cls, "cancel:");
    registerMethod<&ContextLocationController::save>(cls, "save:");
    registerMethod<&ContextLocationController::cancelModal>(cls, "cancelModal:");
    registerMethod<&ContextLocationController::locationNotificationTriggerPicked>(cls,
                                                                                 "locationNotificationTriggerPicked:");
    return registerMethod<&ContextLocationController::showLocationReminderHelp>(cls, "showLocationReminderHelp:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

bool isPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

// Lower case is applied to the translated text, so the lookup still uses the English text as
// written in the code.
Ref<NSString> rowLabel(NSString* englishText) {
    Ref<NSString> text = EditorLocalizedString(englishText);
    return isPad() ? text->lowercaseString() : text;
}

NSString* const HelpText = NS("Location reminders have limitations that you should keep in mind when setting them "
                              "up. Tap below to find out how to use them effectively.");

// Gives null when the object is not a dictionary, as with the bare CLLocation of an exact place,
// or when the key holds no string. Callers can therefore pass the working value without checking
// its shape first.
NSString* stringValue(NSObject* dictionary, NSString* key) {
    auto* values = cast<NSDictionary>(dictionary);
    return values ? cast<NSString>(values->objectForKey(key)) : nullptr;
}

CLLocation* locationValue(NSObject* dictionary) {
    auto* values = cast<NSDictionary>(dictionary);
    return values ? cast<CLLocation>(values->objectForKey(ContextLocationLocationKey)) : nullptr;
}

// Two missing texts are equal, while a missing text and an empty one are different. The pointer
// comparison comes first and settles the case of two nulls.
bool sameText(NSString* a, NSString* b) { return a == b || (a && b && a->isEqualToString(b)); }

// A dictionary of the pairs whose values are there.
id dictionaryOf(std::initializer_list<std::pair<NSString*, NSObject*>> pairs) {
    Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
    for (const auto& [key, value] : pairs)
        if (value)
            values->setObject_forKey(value, key);
    // Handed out as an immutable dictionary: a later change, such as adding the geocoded position,
    // makes a new dictionary and replaces the working value.
    return id(NSDictionary::dictionaryWithDictionary(values.get()));
}

// One row of the table in loadView. The pointer to member tells the loop which field keeps the
// finished button, and the action has to be one of the names registered above.
struct TypeButton {
    Ref<ContextLocationButton> ContextLocationController::*member;
    NSString* icon;
    NSString* title;
    const char* action;
};

}  // namespace

Ref<ABAddressBook> ContextLocationContactsAddressBook() {
    Ref<NSString> folder = NSString::stringWithFormat(
        NS("%@/Library/AddressBook"), ApplicationContainerPath(ApplicationContainerFolder::Root).get());
    Ref<NSError> error;
    Ref<ABAddressBook> book = ABAddressBook::addressBookWithVCardFolder_error(folder.get(), &error);
    // When the folder cannot be read, an empty address book takes its place, so the people picker
    // still opens and the error is not reported.
    return book ? book : make<ABAddressBook>();
}

ContextLocationController::ContextLocationController(NSUInteger options)
    : _usesMetric(LocationManager::useMetricDistances()),
      _showsLocationNotificationControls((options & ContextLocationControllerShowsNotificationControls) != 0) {
    setTitle(EditorLocalizedString(NS("Edit Location")).get());
    // The taller popover leaves room for the reminder rows, so it needs both the caller's option
    // and a device that supports location reminders.
    const bool tall = _showsLocationNotificationControls && LocationManager::hasLocationReminderSupport();
    setContentSizeForViewInPopover(CGSizeMake(PopoverWidth, tall ? PopoverHeightWithNotifications : PopoverHeight));
}

ContextLocationController::~ContextLocationController() {
    // Geocoder handlers hold a bare pointer to this controller, and the observers, search
    // controller, location manager and table refer back to it too. Each tie is cut here, so that
    // none of them calls an object that is gone.
    cancelGeocoding();
    if (_observing)
        NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (_searchController)
        _searchController->setDelegate(nullptr);
    if (_locationManager) {
        _locationManager->stopUpdatingLocation();
        _locationManager->setDelegate(nullptr);
    }
    if (_tableView) {
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
    }
}

CGFloat ContextLocationController::minimumLabelWidth() {
    // Measured once and kept for the life of the process. The width is that of the wider label but
    // at least 80: labels of 60 and 70 give 80, labels of 60 and 95 give 95. Both rows use it, so
    // their values line up.
    static const CGFloat width = [] {
        Ref<UIFont> font = LabeledValueCell::labelFontForStyle(LabeledValueCell::cellStyleForCurrentUserInterfaceIdiom());
        CGFloat widest = 80;
        for (NSString* label : {NS("Notification"), NS("Distance")})
            widest = std::max(widest, sizeWithFont(rowLabel(label).get(), font.get()).width);
        return widest;
    }();
    return width;
}

CLLocationManager* ContextLocationController::locationManager() {
    // Made on first use, so an editor that is never asked for the current location creates no
    // manager. Purpose text and activity type are in place before the caller can start updates.
    if (!_locationManager) {
        _locationManager = make<CLLocationManager>();
        _locationManager->setDelegate(this);
        LocationManager::setPurposeStringForCLLocationManagerInstance(_locationManager.get());
        LocationManager::setActivityTypeForCLLocationManagerInstance(_locationManager.get());
    }
    return _locationManager.get();
}

// The working state.

void ContextLocationController::setContext(TQMContext* context) {
    deselectAllLocationTypeButtons();
    // Setting the same context again keeps the working copy with its unsaved changes; another
    // context replaces it. Buttons and caption are refreshed in both cases.
    if (context != _context.get()) {
        _context = context;
        loadWorkingStateFromContext();
    }
    updateBackgroundSelection();
    populateCurrentValueLabel();
}

void ContextLocationController::loadWorkingStateFromContext() {
    _location = nullptr;
    // With no context, just the value is cleared; type, radius and trigger keep what they had.
    if (!_context)
        return;
    TQMContext* context = _context.get();
    _locationType = ::locationType(context);
    // The shape of the working value is decided here, and the rest of the class relies on it: a
    // dictionary for address, contact and search, nothing for none and always here, and a bare
    // CLLocation otherwise. A search loaded from the context has its text but no position.
    switch (_locationType) {
    case TQMContextLocationTypeAddress:
        _location = dictionaryOf({{ContextLocationAddressKey, locationAddress(context).get()},
                                  {ContextLocationLocationKey, location(context).get()}});
        break;
    case TQMContextLocationTypeContact:
        _location = dictionaryOf({{ContextLocationAddressKey, locationAddress(context).get()},
                                  {ContextLocationLocationKey, location(context).get()},
                                  {ContextLocationContactKey, locationContactName(context).get()}});
        break;
    case TQMContextLocationTypeSearch:
        _location = dictionaryOf({{ContextLocationSearchKey, locationSearchString(context).get()}});
        break;
    case TQMContextLocationTypeNone:
    case TQMContextLocationTypeAlwaysHere: break;
    default: _location = id(location(context)); break;
    }
    // The working radius is in metres; applyChangesToObject turns it into kilometres for the
    // model.
    _radius = static_cast<float>(ContextNotificationRadiusInMeters(context));
    _locationNotificationTrigger = ::locationNotificationTrigger(context);
}

CLLocation* ContextLocationController::workingPlaceLocation() const {
    // Follows the shapes set while loading: exact places and types numbered above search hold the
    // location itself, the others keep it in a dictionary. The result is null for none and always
    // here, for a search without a position, and for a contact whose address is not geocoded yet.
    if (_locationType == TQMContextLocationTypeExact || _locationType > TQMContextLocationTypeSearch)
        return cast<CLLocation>(_location.get());
    return locationValue(_location.get());
}

bool ContextLocationController::didChangeLocation() const {
    TQMContext* context = _context.get();
    if (!context)
        return false;
    // The type is compared first, because the values of two different types have different shapes.
    // Further down both sides have the same type, and just what that type stores is compared.
    if (_locationType != ::locationType(context))
        return true;
    if (_locationType == TQMContextLocationTypeNone || _locationType == TQMContextLocationTypeAlwaysHere)
        return false;
    // A search is told apart by its text alone; a position that came with the search result does
    // not count as a change.
    if (_locationType == TQMContextLocationTypeSearch)
        return !sameText(stringValue(_location.get(), ContextLocationSearchKey), locationSearchString(context).get());
    CLLocation* working = workingPlaceLocation();
    Ref<CLLocation> stored = location(context);
    // A place missing on either side counts as a change, and so does any distance above zero, as
    // there is no tolerance for small moves.
    if (!working || !stored || working->distanceFromLocation(stored.get()) > 0)
        return true;
    if (_locationType == TQMContextLocationTypeContact)
        return !(sameText(stringValue(_location.get(), ContextLocationContactKey), locationContactName(context).get()) &&
                 sameText(stringValue(_location.get(), ContextLocationAddressKey), locationAddress(context).get()));
    if (_locationType == TQMContextLocationTypeAddress)
        return !sameText(stringValue(_location.get(), ContextLocationAddressKey), locationAddress(context).get());
    return false;
}

void ContextLocationController::applyChangesToObject() {
    TQMContext* context = _context.get();
    if (!_liveUpdating || !context)
        return;
    // The undo name is set even when the place is unchanged, because trigger and radius are
    // written below in any case.
    EditorSetUndoActionName(_locationType != TQMContextLocationTypeNone ? NS("Set Location") : NS("Delete Location"));
    if (didChangeLocation()) {
        // The former place is cleared before the new one is written, so the cases below start from
        // a context without a place. For none, clearing is all there is to do.
        setLocation(context, nullptr);
        switch (_locationType) {
        case TQMContextLocationTypeNone: break;
        case TQMContextLocationTypeAddress:
            setLocation(context, locationValue(_location.get()));
            setLocationAddress(context, stringValue(_location.get(), ContextLocationAddressKey));
            break;
        case TQMContextLocationTypeContact:
            // A contact is written just when its address has a position; name and address text go
            // in together after it.
            if (CLLocation* place = locationValue(_location.get())) {
                setLocation(context, place);
                setLocationContact_withAddress(context, stringValue(_location.get(), ContextLocationContactKey),
                                               stringValue(_location.get(), ContextLocationAddressKey));
            }
            break;
        case TQMContextLocationTypeAlwaysHere: setLocationAlwaysHere(context); break;
        case TQMContextLocationTypeSearch:
            setLocationSearch(context, stringValue(_location.get(), ContextLocationSearchKey));
            break;
        default: setLocation(context, cast<CLLocation>(_location.get())); break;
        }
    }
    // Trigger and radius lie outside the test for a changed place, since the reminder rows can
    // change them alone. The model keeps kilometres, so a working radius of 500 is stored as 0.5.
    setLocationNotificationTrigger(context, _locationNotificationTrigger);
    context->setValue_forKey(NSNumber::numberWithFloat(_radius / 1000.0f).get(), TQMRadiusKey);
}

void ContextLocationController::notifyContextLocationChange() {
    if (!_liveUpdating || !_delegate)
        return;
    // Stays null for none and always here, and also for a search that has no position, so the
    // delegate has to expect a change without a place.
    CLLocation* place = nullptr;
    if (_locationType == TQMContextLocationTypeExact)
        place = cast<CLLocation>(_location.get());
    else if (_locationType == TQMContextLocationTypeAddress || _locationType == TQMContextLocationTypeContact ||
             _locationType == TQMContextLocationTypeSearch)
        place = locationValue(_location.get());
    _delegate->contextLocationController_didChangeLocation_forContext(this, place, _context.get());
}

void ContextLocationController::updateFromLatestLocation() {
    // The delegate may let go of this controller during the call, and the lines after it still use
    // the views, so it is kept alive until the end. The context is written first so that the
    // delegate already finds the new place in it.
    Ref<ContextLocationController> alive(this);
    applyChangesToObject();
    notifyContextLocationChange();
    populateCurrentValueLabel();
    updateBackgroundSelection();
    if (_tableView)
        _tableView->reloadData();
    // Comes last because the number of reminder rows depends on the type and place just set, and
    // the layout reserves height for them.
    layoutSubviews();
}

// Buttons and caption.

bool ContextLocationController::isRequestingCurrentLocation() const {
    // The spinner alone is not enough, as it also turns while a contact's address is geocoded; the
    // exact type with no value yet is what marks a request for the current location. Before the
    // view is loaded there is no spinner, so the answer is false.
    return _activityIndicatorView && _activityIndicatorView->isAnimating() &&
           _locationType == TQMContextLocationTypeExact && !_location;
}

void ContextLocationController::deselectAllLocationTypeButtons() {
    // The current location button is not in this list; its selection is handled where a request
    // starts, ends or is redrawn. The buttons are null until loadView has run, hence the test in
    // the loop.
    for (ContextLocationButton* button :
         {_noneButton.get(), _contactButton.get(), _searchButton.get(), _alwaysAvailableButton.get(), _pinButton.get()})
        if (button) {
            button->setSelected(false);
            button->setTitleHighlighted(false);
        }
}

void ContextLocationController::startSpinner() {
    if (_activityIndicatorView)
        _activityIndicatorView->startAnimating();
}

void ContextLocationController::stopSpinner() {
    if (_activityIndicatorView)
        _activityIndicatorView->stopAnimating();
}

// Address and search share a button because both come from the search page. Exact places and types
// not named here fall to the pin.
ContextLocationButton* ContextLocationController::buttonForWorkingType() const {
    switch (_locationType) {
    case TQMContextLocationTypeNone: return _noneButton.get();
    case TQMContextLocationTypeAddress:
    case TQMContextLocationTypeSearch: return _searchButton.get();
    case TQMContextLocationTypeContact: return _contactButton.get();
    case TQMContextLocationTypeAlwaysHere: return _alwaysAvailableButton.get();
    default: return _pinButton.get();
    }
}

void ContextLocationController::updateBackgroundSelection() {
    if (!_context || !_currentLocationButton)
        return;
    // While a fix is awaited, the current location button is lit in place of the type's own
    // button, and the spinner goes on. The early return also leaves a running geocoder alone.
    if (isRequestingCurrentLocation()) {
        _currentLocationButton->setSelected(true);
        _currentLocationButton->setTitleHighlighted(true);
        return;
    }
    stopSpinner();
    _currentLocationButton->setSelected(false);
    _currentLocationButton->setTitleHighlighted(false);
    // Whoever calls this outside a pending location request drops the running geocoder, including
    // one that is looking up a contact's address. So this must not be called between starting that
    // lookup and its answer.
    cancelGeocoding();
    ContextLocationButton* selected = buttonForWorkingType();
    selected->setSelected(true);
    selected->setTitleHighlighted(true);
    // Just a pin has nothing but coordinates to show; the other types bring their own text.
    if (selected == _pinButton.get())
        reverseGeocodeWorkingLocation();
}

void ContextLocationController::reverseGeocodeWorkingLocation() {
    CLLocation* place = cast<CLLocation>(_location.get());
    if (!place)
        return;
    _geocoder = make<CLGeocoder>();
    CLGeocoder* geocoder = _geocoder.get();
    // Keeps the location asked about, so that address and coordinates in the caption belong
    // together even if the working value has changed by then.
    Ref<CLLocation> held(place);
    geocoder->reverseGeocodeLocation_completionHandler(place, [this, geocoder, held](NSArray* placemarks, NSError* error) {
        // A cancelled request ends here before any member is touched, since the destructor cancels
        // too. The comparison after it drops answers from a geocoder that has been replaced in the
        // meantime.
        if (error && error->code() == kCLErrorGeocodeCanceled)
            return;
        if (geocoder != _geocoder.get())
            return;
        _geocoder = nullptr;
        if (!placemarks || placemarks->count() == 0 || !_valueView)
            return;
        Ref<NSString> address = NearbyOneLinePlacemarkAddress(cast<CLPlacemark>(placemarks->objectAtIndex(0)));
        // Replaces the bare coordinates that populateCurrentValueLabel has shown so far with the
        // address, followed by the same coordinates in brackets. Without a placemark the
        // coordinates stay.
        _valueView->setValue(
            NSString::stringWithFormat(NS("%@ (%@)"), address.get(), latitudeLongitudeString(held.get()).get()).get());
    });
}

void ContextLocationController::cancelGeocoding() {
    // The field is emptied before the cancel, so a handler that runs during cancelGeocode finds
    // that its geocoder is no longer the current one.
    Ref<CLGeocoder> geocoder = std::move(_geocoder);
    _geocoder = nullptr;
    if (geocoder)
        geocoder->cancelGeocode();
}

void ContextLocationController::populateCurrentValueLabel() {
    if (!_context || !_valueView)
        return;
    // The label is taken out first and goes back in just when no fix is awaited, so the spinner
    // stands alone during a request. It is inserted below the spinner, which is drawn over it.
    _valueView->removeFromSuperview();
    if (isRequestingCurrentLocation())
        return;
    _headerView->insertSubview_belowSubview(_valueView.get(), _activityIndicatorView.get());
    Ref<NSString> type;
    Ref<NSString> value;
    switch (_locationType) {
    case TQMContextLocationTypeNone:
        type = isPad() ? Ref<NSString>(NS("")) : EditorLocalizedString(NS("no location set"));
        break;
    case TQMContextLocationTypeAddress:
        type = EditorLocalizedString(NS("address"));
        value = stringValue(_location.get(), ContextLocationAddressKey);
        break;
    case TQMContextLocationTypeContact:
        // For a contact, the line that names the type in other cases carries the person's name.
        type = stringValue(_location.get(), ContextLocationContactKey);
        value = stringValue(_location.get(), ContextLocationAddressKey);
        break;
    case TQMContextLocationTypeAlwaysHere: type = EditorLocalizedString(NS("always consider this context nearby")); break;
    case TQMContextLocationTypeSearch:
        type = EditorLocalizedString(NS("search"));
        value = stringValue(_location.get(), ContextLocationSearchKey);
        break;
    default:
        // Shows the coordinates at once; for a pin, reverse geocoding may later put the address in
        // front of them.
        type = NS("");
        if (auto* place = cast<CLLocation>(_location.get()))
            value = latitudeLongitudeString(place);
        break;
    }
    _valueView->setType(type ? type.get() : NS(""));
    _valueView->setValue(value.get());
}

// The type actions.

void ContextLocationController::stopRequestingInProgressCurrentLocation() {
    // Without an open request nothing is changed, so the other type actions can call this first in
    // any state.
    if (!isRequestingCurrentLocation())
        return;
    if (_currentLocationButton) {
        _currentLocationButton->setSelected(false);
        _currentLocationButton->setTitleHighlighted(false);
    }
    stopSpinner();
    // Exact without a value would mean a request is still open, so the type falls back to none. A
    // fix that arrives late is then turned away by the type test in
    // locationManager_didUpdateLocations.
    _locationType = TQMContextLocationTypeNone;
    if (_locationManager)
        _locationManager->stopUpdatingLocation();
}

void ContextLocationController::useCurrentLocation(NSObject*) {
    deselectAllLocationTypeButtons();
    // Spinner, exact type and empty value together make isRequestingCurrentLocation() true. They
    // have to be set before caption and buttons are refreshed, otherwise updateBackgroundSelection
    // would stop the spinner and select the pin.
    startSpinner();
    _locationType = TQMContextLocationTypeExact;
    _location = nullptr;
    populateCurrentValueLabel();
    updateBackgroundSelection();
    CLLocationManager* manager = locationManager();
    manager->setDesiredAccuracy(CurrentLocationAccuracy);
    manager->setDistanceFilter(CurrentLocationDistanceFilter);
    manager->startUpdatingLocation();
}

void ContextLocationController::locationManager_didUpdateToLocation_fromLocation(CLLocationManager* manager,
                                                                                 CLLocation* location, CLLocation*) {
    // Wraps the single location in an array, so that both forms of the callback go through the
    // same checks.
    if (location)
        locationManager_didUpdateLocations(manager, NSArray::arrayWithObjects({id(location)}).get());
}

void ContextLocationController::locationManager_didUpdateLocations(CLLocationManager* manager, NSArray* locations) {
    // Another type was chosen while the fix was on its way: the fix is dropped and the updates
    // end.
    if (_locationType != TQMContextLocationTypeExact) {
        manager->stopUpdatingLocation();
        return;
    }
    // Core Location lists the oldest fix first, so the last one is the newest. A negative
    // horizontal accuracy marks coordinates that are not valid, and waiting goes on.
    auto* latest = locations && locations->count() ? cast<CLLocation>(locations->lastObject()) : nullptr;
    if (!latest || latest->horizontalAccuracy() < 0)
        return;
    // Accuracy is a radius in metres, so smaller is better. A coarser fix is still taken and
    // stored, but updates go on: with a limit of 100, a fix of 400 is used for now, and one of 80
    // replaces it and ends the updates.
    if (latest->horizontalAccuracy() <= CurrentLocationAccuracy)
        manager->stopUpdatingLocation();
    stopSpinner();
    _currentLocationButton->setSelected(false);
    _currentLocationButton->setTitleHighlighted(false);
    _locationType = TQMContextLocationTypeExact;
    _location = latest;
    updateFromLatestLocation();
}

void ContextLocationController::locationManager_didFailWithError(CLLocationManager* manager, NSError* error) {
    Ref<ContextLocationController> alive(this);
    stopSpinner();
    manager->stopUpdatingLocation();
    // The display is back at the stored place before the alert comes up, so no half-finished
    // request shows behind it.
    returnToStoredPlace();
    presentLocationError(error);
}

void ContextLocationController::returnToStoredPlace() {
    // A failed request says nothing about the place the context has: keep it, and show it again.
    loadWorkingStateFromContext();
    deselectAllLocationTypeButtons();
    populateCurrentValueLabel();
    updateBackgroundSelection();
    if (_tableView)
        _tableView->reloadData();
    layoutSubviews();
}

void ContextLocationController::presentLocationError(NSError* error) {
    Ref<NSError> shown(error);
    // Core Location errors get a text of the app's own, with a hint about Settings when access was
    // denied. Domain and code are kept and the first error goes along as the underlying one;
    // errors of other domains are shown as they are.
    if (error && error->domain()->isEqualToString(kCLErrorDomain)) {
        NSString* description =
            error->code() == kCLErrorDenied
                ? NS("Vornix could not determine your current location. If you have Location Services turned off for "
                     "this device, you can turn it back on in the Settings app.")
                : NS("Vornix could not determine your current location.");
        Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
        info->setObject_forKey(EditorLocalizedString(description).get(), NSLocalizedDescriptionKey);
        info->setObject_forKey(error, NSUnderlyingErrorKey);
        shown = NSError::errorWithDomain_code_userInfo(error->domain(), error->code(), info.get());
    }
    AppController::presentError_cancelButtonTitle(shown.get(), EditorLocalizedString(NS("OK")).get());
}

void ContextLocationController::presentContactGeocodingError(NSError* error) {
    Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
    info->setObject_forKey(EditorLocalizedString(NS("Vornix could not find the place of this address.")).get(),
                           NSLocalizedDescriptionKey);
    // The geocoder's own error stays reachable behind the general text.
    info->setObject_forKey(error, NSUnderlyingErrorKey);
    AppController::presentError_cancelButtonTitle(
        NSError::errorWithDomain_code_userInfo(error->domain(), error->code(), info.get()).get(),
        EditorLocalizedString(NS("OK")).get());
}

void ContextLocationController::presentModally(UIViewController* picker) {
    UINavigationController* navigation = navigationController();
    // On the pad the editor sits in a popover: the picker is shown in the current context to stay
    // inside it, and being modal there, it keeps a tap outside from closing the popover. Picker
    // and top page get the editor's size, so the popover does not change size between them.
    if (isPad()) {
        picker->setModalInPopover(true);
        picker->setModalPresentationStyle(UIModalPresentationCurrentContext);
        picker->setContentSizeForViewInPopover(contentSizeForViewInPopover());
        if (navigation && navigation->topViewController())
            navigation->topViewController()->setContentSizeForViewInPopover(contentSizeForViewInPopover());
    }
    // The navigation controller presents when there is one, and dismissModalViewController picks
    // its presenter by the same rule. The two have to stay in step, or the picker could not be
    // found again.
    UIViewController* presenter = navigation ? static_cast<UIViewController*>(navigation) : this;
    presenter->presentModalViewController_animated(picker, true);
}

void ContextLocationController::useContact(NSObject*) {
    stopRequestingInProgressCurrentLocation();
    Ref<ABPeoplePickerNavigationController> picker = make<ABPeoplePickerNavigationController>();
    // Limits the cards to postal addresses, the one property that the selection handler accepts.
    picker->setDisplayedProperties(NSArray::arrayWithObjects({id(NSNumber::numberWithInt(kABPersonAddressProperty))}).get());
    picker->setAddressBook(ContextLocationContactsAddressBook().get());
    picker->setPeoplePickerDelegate(this);
    presentModally(picker.get());
}

bool ContextLocationController::peoplePickerNavigationController_shouldContinueAfterSelectingPerson_property_identifier(
    ABPeoplePickerNavigationController*, ABRecord* person, ABPropertyID property, ABMultiValueIdentifier identifier) {
    // Returning false, here and at the end, tells the picker not to carry out its own action for
    // the tapped value.
    if (property != kABPersonAddressProperty)
        return false;
    Ref<ContextLocationController> alive(this);
    // The old caption goes away while the new address is looked up; updateFromLatestLocation or
    // returnToStoredPlace puts it back.
    if (_valueView)
        _valueView->removeFromSuperview();
    deselectAllLocationTypeButtons();
    Ref<NSString> name = ABRecordCopyCompositeName(person);
    Ref<NSObject> addresses = ABRecordCopyValue(person, kABPersonAddressProperty);
    auto* values = cast<ABMultiValue>(addresses.get());
    // The picker reports an identifier, not a position, so it is turned into an index first. An
    // identifier that is not found leaves no address, and the text becomes empty.
    const NSUInteger index = values ? ABMultiValueGetIndexForIdentifier(values, identifier) : NSNotFound;
    Ref<NSObject> chosen = index != static_cast<NSUInteger>(NSNotFound) ? ABMultiValueCopyValueAtIndex(values, index) : nullptr;
    auto* address = cast<NSDictionary>(chosen.get());
    Ref<NSString> formatted = address ? NearbyOneLineAddress(address) : Ref<NSString>(NS(""));
    _locationType = TQMContextLocationTypeContact;
    // The contact has no position at this point. It is added, and the context written, once
    // geocodeContactAddress has its answer.
    _location = dictionaryOf({{ContextLocationContactKey, name.get()}, {ContextLocationAddressKey, formatted.get()}});
    dismissModalViewController();
    geocodeContactAddress(address);
    startSpinner();
    return false;
}

void ContextLocationController::geocodeContactAddress(NSDictionary* address) {
    // Just one lookup runs at a time; a second address chosen quickly replaces the first, whose
    // answer is then ignored.
    cancelGeocoding();
    _geocoder = make<CLGeocoder>();
    CLGeocoder* geocoder = _geocoder.get();
    geocoder->geocodeAddressDictionary_completionHandler(address, [this, geocoder](NSArray* placemarks, NSError* error) {
        if (error && error->code() == kCLErrorGeocodeCanceled)
            return;
        if (geocoder != _geocoder.get())
            return;
        _geocoder = nullptr;
        // A request for the current location does not cancel this geocoder, because
        // updateBackgroundSelection returns early in that case. The type is therefore checked
        // again before the answer is used.
        if (_locationType != TQMContextLocationTypeContact)
            return;
        // A failed lookup leaves the context as it was and brings its stored place back into the
        // editor before the error is shown.
        if (error) {
            stopSpinner();
            returnToStoredPlace();
            presentContactGeocodingError(error);
            return;
        }
        if (!placemarks || placemarks->count() == 0)
            return;
        // Name and address text are carried over from the working value, and just the position is
        // added. With the position there, the contact is complete and can be written to the
        // context.
        Ref<NSMutableDictionary> value = NSMutableDictionary::dictionaryWithDictionary(cast<NSDictionary>(_location.get()));
        value->setObject_forKey(cast<CLPlacemark>(placemarks->objectAtIndex(0))->location(), ContextLocationLocationKey);
        _location = id(NSDictionary::dictionaryWithDictionary(value.get()));
        updateFromLatestLocation();
    });
}

void ContextLocationController::peoplePickerNavigationControllerDidCancel(ABPeoplePickerNavigationController*) {
    cancelModal(nullptr);
}

void ContextLocationController::usePin(NSObject*) {
    stopRequestingInProgressCurrentLocation();
    deselectAllLocationTypeButtons();
    if (_pinButton)
        _pinButton->setSelected(true);
    // Dropping the pin happens on the map, so the working type is not changed here. The delegate
    // decides whether leaving the editor needs to be confirmed first.
    if (_delegate && _delegate->contextLocationControllerShouldPromptBeforeDroppingPin(this)) {
        Ref<UIActionSheet> sheet = make<UIActionSheet>(nullptr, this, EditorLocalizedString(NS("Cancel")).get(), nullptr,
                                                       NSArray::arrayWithObjects({id(EditorLocalizedString(NS("Go to Map")))}).get());
        sheet->setTag(DropPinActionSheetTag);
        sheet->showInView(view());
        return;
    }
    if (_delegate)
        _delegate->contextLocationControllerNavigateToNearbyMapController_droppingPinForContext(this, _context.get());
}

void ContextLocationController::actionSheet_clickedButtonAtIndex(UIActionSheet* sheet, NSInteger index) {
    // The tag ties the answer to the sheet that usePin shows; other sheets are ignored.
    if (sheet->tag() != DropPinActionSheetTag)
        return;
    if (index != sheet->cancelButtonIndex() && _delegate) {
        _delegate->contextLocationControllerNavigateToNearbyMapController_droppingPinForContext(this, _context.get());
        return;
    }
    // After a cancel the pin button is still lit from usePin, so the button of the working type is
    // selected again.
    deselectAllLocationTypeButtons();
    populateCurrentValueLabel();
    updateBackgroundSelection();
}

void ContextLocationController::useSearch(NSObject*) {
    stopRequestingInProgressCurrentLocation();
    // An earlier search page may still be alive; without its delegate it can no longer report a
    // choice to this editor.
    if (_searchController)
        _searchController->setDelegate(nullptr);
    _searchController = make<ContextLocationSearchResultsController>();
    _searchController->setDelegate(this);
    // The search page starts with the text of the current search or address. Other types have no
    // text to search for, so it starts without one.
    if (_locationType == TQMContextLocationTypeSearch)
        _searchController->setPreviousSearch(stringValue(_location.get(), ContextLocationSearchKey));
    else if (_locationType == TQMContextLocationTypeAddress)
        _searchController->setPreviousSearch(stringValue(_location.get(), ContextLocationAddressKey));
    presentModally(_searchController.get());
}

void ContextLocationController::contextLocationSearchController_didPickLocationType_value_position(
    ContextLocationSearchResultsController*, NSInteger type, NSString* value, CLLocation* position) {
    Ref<ContextLocationController> alive(this);
    deselectAllLocationTypeButtons();
    _locationType = type;
    // The values take the same shapes as in loadWorkingStateFromContext. A missing position is
    // simply left out of the dictionary, so a search can be stored by its text alone.
    switch (type) {
    case TQMContextLocationTypeExact: _location = position; break;
    case TQMContextLocationTypeAddress:
        _location = dictionaryOf({{ContextLocationLocationKey, position}, {ContextLocationAddressKey, value}});
        break;
    case TQMContextLocationTypeSearch:
        _location = dictionaryOf({{ContextLocationSearchKey, value}, {ContextLocationLocationKey, position}});
        break;
    default: _location = nullptr; break;
    }
    dismissModalViewController();
    updateFromLatestLocation();
}

void ContextLocationController::useAlwaysAvailable(NSObject*) {
    stopRequestingInProgressCurrentLocation();
    deselectAllLocationTypeButtons();
    // Needs no value: the type by itself says that the context counts as nearby everywhere.
    _locationType = TQMContextLocationTypeAlwaysHere;
    _location = nullptr;
    updateFromLatestLocation();
}

void ContextLocationController::useNone(NSObject*) {
    stopRequestingInProgressCurrentLocation();
    deselectAllLocationTypeButtons();
    // Removing a place takes the same path as setting one: the type differs from the stored one,
    // so applyChangesToObject clears the context's place under the undo name "Delete Location".
    _locationType = TQMContextLocationTypeNone;
    _location = nullptr;
    updateFromLatestLocation();
}

void ContextLocationController::cancel(NSObject*) {
    UINavigationController* navigation = navigationController();
    // When the editor's navigation controller was itself presented, its presenter has to close it;
    // otherwise the navigation controller is asked. The working copy is not written either way.
    UIViewController* presenting = navigation ? navigation->presentingViewController() : nullptr;
    if (presenting)
        presenting->dismissModalViewControllerAnimated(true);
    else if (navigation)
        navigation->dismissModalViewControllerAnimated(true);
}

void ContextLocationController::save(NSObject*) {
    // Writing and notifying both do nothing unless live updating is on. It stays on afterwards, so
    // later changes in this editor are written at once.
    _liveUpdating = true;
    applyChangesToObject();
    notifyContextLocationChange();
}

void ContextLocationController::cancelModal(NSObject*) {
    // Opening a picker can end a running location request and change buttons, so both are redrawn
    // from the working type before the picker closes.
    populateCurrentValueLabel();
    updateBackgroundSelection();
    dismissModalViewController();
}

void ContextLocationController::dismissModalViewController() {
    UIViewController* presenter = navigationController() ? static_cast<UIViewController*>(navigationController()) : this;
    // A dismiss sent to a controller that presents nothing is passed on to its own presenter in
    // UIKit, which would close the editor itself. So it is sent just when something is presented.
    if (presenter->modalViewController())
        presenter->dismissModalViewControllerAnimated(true);
}

void ContextLocationController::showLocationReminderHelp(NSObject*) {
    if (AppController* application = AppController::appController())
        application->showHelpBookAnchor(NS("SettingUpLocationReminders"));
}

// The notification rows.

bool ContextLocationController::isShowingDisabledAlertsWarning() const {
    // The warning appears when a reminder is set on a fixed place but the app's reminders are
    // switched off. Without a trigger there is nothing to warn about.
    return _showsLocationNotificationControls && LocationManager::hasLocationReminderSupport() &&
           _locationNotificationTrigger != TQMContextLocationNotificationTriggerNone &&
           !LocationManager::locationRemindersEnabled() && TQMContext_LocationAwareness::isFixedLocationType(_locationType);
}

NSInteger ContextLocationController::numberOfNotificationRows() const {
    // The rows need reminders switched on while the warning needs them switched off, so the two
    // never show together. A contact still being geocoded has no place and thus no rows.
    if (!_showsLocationNotificationControls || !LocationManager::hasLocationReminderSupport() ||
        !LocationManager::locationRemindersEnabled() || !TQMContext_LocationAwareness::isFixedLocationType(_locationType) ||
        isShowingDisabledAlertsWarning() || !workingPlaceLocation())
        return 0;
    // With trigger "None" just the Notification row shows; with "When Arriving" or "When Leaving"
    // the Distance row joins it.
    return _locationNotificationTrigger != TQMContextLocationNotificationTriggerNone ? 2 : 1;
}

NSInteger ContextLocationController::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    return numberOfNotificationRows();
}

Ref<NSString> ContextLocationController::notificationRowValue() const {
    NSString* const triggers[] = {NS("None"), NS("When Arriving"), NS("When Leaving")};
    // The trigger serves as an index into the names, so a stored value outside 0 to 2 is pulled to
    // the nearest end: 5 reads as "When Leaving". The order has to match the items of the option
    // picker below.
    const NSInteger trigger = std::clamp<NSInteger>(_locationNotificationTrigger, 0, 2);
    return EditorLocalizedString(triggers[trigger]);
}

Ref<UITableViewCell> ContextLocationController::tableView_cellForRowAtIndexPath(UITableView* table,
                                                                               NSIndexPath* indexPath) {
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(NotificationCellIdentifier);
    // The labelled view is added once per new cell and found again by its tag when the cell is
    // reused.
    if (!cell) {
        cell = make<UITableViewCell>(UITableViewCellStyleDefault, NotificationCellIdentifier);
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
        auto labeled = make<LabeledValueCell>(cell->contentView()->bounds());
        labeled->setTag(LabeledValueCellTag);
        labeled->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        labeled->setMinimumLabelWidth(minimumLabelWidth());
        cell->contentView()->addSubview(labeled.get());
    }
    auto* labeled = cast<LabeledValueCell>(cell->contentView()->viewWithTag(LabeledValueCellTag));
    if (row(indexPath) == 0) {
        labeled->setLabel(rowLabel(NS("Notification")).get());
        labeled->setValue(notificationRowValue().get());
        // A reused cell may have shown the other row before, so each branch resets what it does
        // not use: the image here, the text where a picture stands for the size.
        labeled->setValueImage(nullptr);
    } else {
        labeled->setLabel(rowLabel(NS("Distance")).get());
        if (LocationManager::usesFixedRegionSizesForRegionMonitoring()) {
            NSString* const images[] = {NS("RegionSize-Minimum.png"), NS("RegionSize-Medium.png"),
                                        NS("RegionSize-Maximum.png")};
            // Clamped because the size picks one of three pictures.
            const NSInteger size = std::clamp<NSInteger>(LocationManager::regionSizeFromRegionRadius(_radius), 0, 2);
            labeled->setValue(nullptr);
            labeled->setValuePlaceholder(NS(""));
            labeled->setValueImage(UIImage::imageNamed(images[size]).get());
        } else {
            // The radius is held in metres: 1500 becomes "1.5 kilometers" or, in miles, "0.9
            // miles". This is for display; the stored value does not depend on the unit.
            const double kilometres = _radius / 1000.0;
            labeled->setValueImage(nullptr);
            labeled->setValue(_usesMetric ? NSString::stringWithFormat(EditorLocalizedString(NS("%0.1f %@")), kilometres,
                                                                      EditorLocalizedString(NS("kilometers")).get())
                                                .get()
                                          : NSString::stringWithFormat(EditorLocalizedString(NS("%0.1f %@")),
                                                                      kilometres * MilesPerKilometre,
                                                                      EditorLocalizedString(NS("miles")).get())
                                                .get());
        }
    }
    labeled->setNeedsDisplay();
    return cell;
}

void ContextLocationController::tableView_didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    table->deselectRowAtIndexPath_animated(indexPath, true);
    UINavigationController* navigation = navigationController();
    if (row(indexPath) == 0) {
        Ref<OptionPickerController> picker = make<OptionPickerController>(UITableViewStyleGrouped);
        picker->setTitle(EditorLocalizedString(NS("Notification")).get());
        picker->setItems(OptionPickerItem::optionPickerItemsWithTitles(
                             NSArray::arrayWithObjects({id(EditorLocalizedString(NS("None"))),
                                                        id(EditorLocalizedString(NS("When Arriving"))),
                                                        id(EditorLocalizedString(NS("When Leaving")))}))
                             .get());
        // The item's index is the trigger itself, so the three titles must stay in the order of
        // the trigger values; locationNotificationTriggerPicked reads the index back the same way.
        picker->setSelectedItemIndex(_locationNotificationTrigger);
        picker->setTarget(this);
        picker->setAction("locationNotificationTriggerPicked:");
        picker->setContentSizeForViewInPopover(
            CGSizeMake(contentSizeForViewInPopover().width, picker->idealSize().height));
        picker->setHelpText(EditorLocalizedString(HelpText).get());
        picker->setHelpButtonTarget(this);
        picker->setHelpButtonAction("showLocationReminderHelp:");
        if (navigation)
            navigation->pushViewController_animated(picker.get(), true);
        return;
    }
    // With fixed region sizes the user picks one of a few sizes instead of a free radius, and no
    // place is needed to open that page.
    if (LocationManager::usesFixedRegionSizesForRegionMonitoring()) {
        auto editor = make<ContextLocationNotificationRegionSizeController>(
            this, LocationManager::regionSizeFromRegionRadius(_radius), contentSizeForViewInPopover());
        editor->setHelpText(EditorLocalizedString(HelpText).get());
        editor->setHelpButtonTarget(this);
        editor->setHelpButtonAction("showLocationReminderHelp:");
        if (navigation)
            navigation->pushViewController_animated(editor.get(), true);
        return;
    }
    CLLocation* place = workingPlaceLocation();
    // The radius page is given an annotation at the place, so without a position it is not opened.
    if (!TQMContext_LocationAwareness::isFixedLocationType(_locationType) || !place)
        return;
    auto annotation = make<MKPlacemark>(place->coordinate(), nullptr);
    auto editor = make<ContextLocationNotificationRadiusController>(annotation.get(), this, _radius);
    editor->setContentSizeForViewInPopover(contentSizeForViewInPopover());
    editor->setLocationNotificationTrigger(_locationNotificationTrigger);
    if (navigation)
        navigation->pushViewController_animated(editor.get(), true);
}

void ContextLocationController::locationNotificationTriggerPicked(NSObject* sender) {
    auto* picker = cast<OptionPickerController>(sender);
    if (!picker)
        return;
    // As in updateFromLatestLocation, the delegate may release this controller while it is told of
    // the change, and the layout still follows.
    Ref<ContextLocationController> alive(this);
    _locationNotificationTrigger = picker->selectedItemIndex();
    applyChangesToObject();
    // The Distance row appears or goes with the trigger. Reloading without animation lets the
    // table match the new number of rows before layoutSubviews changes its height.
    YJIWithoutAnimating([this] {
        if (_tableView)
            _tableView->reloadSections_withRowAnimation(NSIndexSet::indexSetWithIndex(0).get(),
                                                        UITableViewRowAnimationNone);
    });
    notifyContextLocationChange();
    layoutSubviews();
}

void ContextLocationController::locationNotificationRadiusEditor_didChangeRadius(
    ContextLocationNotificationRadiusController*, float metres) {
    _radius = metres;
    applyChangesToObject();
    // Just the Distance row shows the radius, so a reload is needed when there are two rows. The
    // delegate is not told, since the place itself stays the same.
    if (_tableView && numberOfNotificationRows() > 1)
        _tableView->reloadData();
}

void ContextLocationController::locationNotificationRegionSizeEditor_didChangeRegionSize(
    ContextLocationNotificationRegionSizeController*, NSInteger size) {
    // Just the radius is kept, even when a size was picked; the size is worked out from it again
    // whenever the row or the size page is shown.
    _radius = static_cast<float>(LocationManager::regionRadiusFromRegionSize(size));
    applyChangesToObject();
    if (_tableView && numberOfNotificationRows() > 1)
        _tableView->reloadData();
}

UILabel* ContextLocationController::nearbyAlertsDisabledWarningLabel() {
    // Made when first needed and kept afterwards: layoutSubviews puts it into the view or takes it
    // out as the warning comes and goes.
    if (!_nearbyAlertsDisabledWarningLabel) {
        _nearbyAlertsDisabledWarningLabel = make<UILabel>(CGRectZero);
        UILabel* label = _nearbyAlertsDisabledWarningLabel.get();
        label->setText(EditorLocalizedString(NS("Location reminders are turned off in Vornix settings.")).get());
        label->setFont(UIFont::systemFontOfSize(14).get());
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setLineBreakMode(NSLineBreakByWordWrapping);
        label->setNumberOfLines(3);
        label->setTextColor(UIColor_VornExtensions::warningColor().get());
        label->setShadowColor(UIColor_VornExtensions::shadowedLabelShadowColor().get());
        label->setShadowOffset(CGSizeMake(0, 1));
        label->setBackgroundColor(UIColor::clearColor().get());
        label->setOpaque(false);
    }
    return _nearbyAlertsDisabledWarningLabel.get();
}

// Views.

void ContextLocationController::loadView() {
    auto root = make<UIView>(UIScreen::mainScreen()->applicationFrame());
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (isPad())
        root->setBackgroundColor(UIColor_VornExtensions::grayPopoverBackgroundColor().get());
    else
        addGroupTableViewBackground(root.get());
    _headerView = make<UIView>(CGRectZero);
    root->addSubview(_headerView.get());
    _tableView = make<UITableView>(CGRectZero, UITableViewStyleGrouped);
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    root->addSubview(_tableView.get());

    // The order here is the order in which the buttons are added to the header; their places on
    // screen come from the list in layoutSubviews, so a new button has to be entered in both.
    static const TypeButton buttons[] = {
        {&ContextLocationController::_currentLocationButton, NS("LocationTypeHere.png"), NS("current\nlocation"),
         "useCurrentLocation:"},
        {&ContextLocationController::_contactButton, NS("LocationTypeContact.png"), NS("contact"), "useContact:"},
        {&ContextLocationController::_pinButton, NS("LocationTypePin.png"), NS("exact\nlocation"), "usePin:"},
        {&ContextLocationController::_searchButton, NS("LocationTypeSearch.png"), NS("address or\nsearch"), "useSearch:"},
        {&ContextLocationController::_alwaysAvailableButton, NS("LocationTypeAlways.png"), NS("always\navailable"),
         "useAlwaysAvailable:"},
        {&ContextLocationController::_noneButton, NS("LocationTypeNone.png"), NS("none"), "useNone:"},
    };
    for (const TypeButton& made : buttons) {
        auto button = make<ContextLocationButton>(CGRectMake(0, 0, ButtonWidth, ButtonHeight));
        button->setImage_forState(UIImage::imageNamed(made.icon).get(), UIControlStateNormal);
        // The 22 points at the bottom push the icon up and leave that strip to the title, which is
        // drawn from the bottom edge.
        button->setImageEdgeInsets(UIEdgeInsetsMake(0, 0, 22, 0));
        button->customTitleLabel()->setText(EditorLocalizedString(made.title).get());
        button->setBackgroundImage_forState(UIImage::imageNamed(NS("LocationTypeButton.png")).get(), UIControlStateNormal);
        button->setBackgroundImage_forState(UIImage::imageNamed(NS("LocationTypeButtonHighlighted.png")).get(),
                                            UIControlStateHighlighted);
        button->setBackgroundImage_forState(UIImage::imageNamed(NS("LocationTypeButtonSelected.png")).get(),
                                            UIControlStateSelected);
        button->setBackgroundImage_forState(UIImage::imageNamed(NS("LocationTypeButtonHighlighted+Selected.png")).get(),
                                            UIControlStateHighlighted | UIControlStateSelected);
        button->setShowsTouchWhenHighlighted(false);
        button->addTarget_action_forControlEvents(this, made.action, UIControlEventTouchUpInside);
        _headerView->addSubview(button.get());
        // Fills the field named by the table row, which is how the other methods reach this button
        // later.
        this->*made.member = button;
    }
    _valueView = make<ContextLocationValueLabel>(CGRectZero);
    _headerView->addSubview(_valueView.get());
    _activityIndicatorView = make<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
    _activityIndicatorView->setHidesWhenStopped(true);
    _headerView->addSubview(_activityIndicatorView.get());
    setView(root.get());
}

void ContextLocationController::viewDidLoad() {
    VornViewController::viewDidLoad();
    // A context may have been set before the view existed, when these two calls returned without
    // doing anything, so they are repeated now that buttons and label are there.
    updateBackgroundSelection();
    populateCurrentValueLabel();
}

void ContextLocationController::enableCurrentLocationButton() {
    if (_currentLocationButton)
        _currentLocationButton->setEnabled(CLLocationManager::locationServicesEnabled());
}

void ContextLocationController::viewWillAppear(bool animated) {
    VornViewController::viewWillAppear(animated);
    // The flag keeps a second appearance without a disappearance in between from adding the
    // observers twice.
    if (!_observing) {
        NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
        center->addObserver_selector_name_object(
            this, [this](NSNotification* notification) { localeDidChange(notification); },
            NSCurrentLocaleDidChangeNotification, nullptr);
        center->addObserver_selector_name_object(
            this, [this](NSNotification* notification) { applicationDidBecomeActive(notification); },
            UIApplicationDidBecomeActiveNotification, nullptr);
        _observing = true;
    }
    // With live updating, changes are written as they are made, so there is nothing to save or
    // cancel and the bar items are left as they are.
    if (!_liveUpdating) {
        navigationItem()->setLeftBarButtonItem(UIBarButtonItem::itemWithTitle_style_target_action(
                                                   EditorLocalizedString(NS("Cancel")).get(), UIBarButtonItemStyleBordered,
                                                   this, "cancel:")
                                                   .get());
        navigationItem()->setRightBarButtonItem(UIBarButtonItem::itemWithTitle_style_target_action(
                                                    EditorLocalizedString(NS("Save")).get(), UIBarButtonItemStyleDone, this,
                                                    "save:")
                                                    .get());
    }
    enableCurrentLocationButton();
    layoutSubviews();
}

void ContextLocationController::viewDidDisappear(bool animated) {
    VornViewController::viewDidDisappear(animated);
    if (_observing) {
        // Observing lasts as long as the view is on screen; the flag is reset so that the next
        // appearance starts it again.
        NSNotificationCenter::defaultCenter()->removeObserver(this);
        _observing = false;
    }
}

void ContextLocationController::localeDidChange(NSNotification*) {
    const bool metric = LocationManager::useMetricDistances();
    // A change of locale matters just when the unit differs and rows are on screen to show it.
    if (numberOfNotificationRows() > 0 && metric != _usesMetric) {
        _usesMetric = metric;
        _tableView->reloadData();
    }
}

void ContextLocationController::applicationDidBecomeActive(NSNotification*) { enableCurrentLocationButton(); }

bool ContextLocationController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return YJI_defaultShouldAutorotateToInterfaceOrientation(this, orientation);
}

void ContextLocationController::willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation,
                                                                                  NSTimeInterval) {
    layoutSubviews();
}

void ContextLocationController::didRotateFromInterfaceOrientation(UIInterfaceOrientation) { layoutSubviews(); }

CGSize ContextLocationController::workingSize() const {
    // On the pad the popover's content size is the measure, whatever bounds the view has at the
    // moment. On the phone it is used just until the view is loaded.
    if (isPad())
        return contentSizeForViewInPopover();
    return isViewLoaded() ? const_cast<ContextLocationController*>(this)->view()->bounds().size
                          : contentSizeForViewInPopover();
}

void ContextLocationController::layoutSubviews() {
    if (!isViewLoaded() || !_headerView)
        return;
    const CGSize size = workingSize();
    const CGRect bounds = view()->bounds();
    const bool landscape = UIInterfaceOrientationIsLandscape(interfaceOrientation());
    // Six buttons stand in one row on a phone in landscape, otherwise in two rows of three.
    const int columns = !isPad() && landscape ? 6 : 3;
    // The narrow margin is taken when the buttons of a row and two normal margins do not fit into
    // the width.
    const CGFloat margin = size.width < columns * ButtonWidth + 2 * Margin ? NarrowMargin : Margin;
    CGRect rest = CGRectInset(CGRectMake(0, 0, size.width, size.height), margin, margin);
    // What the buttons leave over is split among the gaps and rounded down to whole points. For
    // example, 300 points with three buttons 90 wide leave 30 for two gaps, so the spacing is 15.
    const CGFloat spacing = std::floor((rest.size.width - columns * ButtonWidth) / (columns - 1));
    const bool narrow = margin == NarrowMargin;
    ContextLocationButton* const ordered[] = {_currentLocationButton.get(), _contactButton.get(), _pinButton.get(),
                                              _searchButton.get(), _alwaysAvailableButton.get(), _noneButton.get()};
    int index = 0;
    // The free rectangle shrinks from the top as rows are placed, and at the end it is the space
    // for caption and table. A gap is taken off between rows but not after the last one, since
    // that gap is handled below the loop.
    while (index < 6) {
        CGFloat x = rest.origin.x;
        for (int column = 0; column < columns && index < 6; ++column, ++index) {
            ordered[index]->setFrame(CGRectMake(x, rest.origin.y, ButtonWidth, ButtonHeight));
            x += ButtonWidth + spacing - (narrow ? 2 : 0);
        }
        rest.origin.y += ButtonHeight;
        rest.size.height -= ButtonHeight;
        if (index < 6) {
            rest.origin.y += spacing;
            rest.size.height -= spacing;
        }
    }
    rest = CGRectInset(rest, 5, 0);
    rest.origin.y += spacing;
    rest.size.height -= spacing;
    rest = CGRectInset(rest, 5, 0);

    const NSInteger rows = numberOfNotificationRows();
    // For two rows of 44 points this gives 14 + 88 + 20 = 122 in portrait and 108 in landscape.
    // Without rows 20 points are still kept free at the bottom.
    CGFloat tableHeight = rows ? (landscape ? 0 : 14) + _tableView->rowHeight() * rows + 20 : 20;
    _valueView->setDrawsVerticallyCenter(rows != 0);
    if (isShowingDisabledAlertsWarning()) {
        UILabel* warning = nearbyAlertsDisabledWarningLabel();
        // Measured at the available width and capped at 100 points, so a long translation cannot
        // take the whole caption.
        const CGFloat warningHeight =
            std::min<CGFloat>(100, sizeWithFont_constrainedToSize_lineBreakMode(warning->text(), warning->font(),
                                                                                CGSizeMake(rest.size.width, 100),
                                                                                NSLineBreakByWordWrapping)
                                       .height);
        // The warning's height plus a gap above and below is added to the space reserved at the
        // bottom, which makes the caption shorter and keeps it off the warning.
        tableHeight += warningHeight + 2 * spacing;
        warning->setFrame(CGRectMake(rest.origin.x, bounds.size.height - spacing - warningHeight, rest.size.width,
                                     warningHeight));
        if (warning->superview() != view())
            view()->addSubview(warning);
    } else if (_nearbyAlertsDisabledWarningLabel) {
        _nearbyAlertsDisabledWarningLabel->removeFromSuperview();
    }
    // The caption gets what lies between the buttons and the reserved bottom part, and never a
    // negative height when the view is very low.
    const CGRect caption = CGRectMake(rest.origin.x, rest.origin.y, rest.size.width,
                                      std::max<CGFloat>(0, rest.size.height - tableHeight));
    _valueView->setFrame(caption);
    // Rounded to whole points, as a spinner centred on a fraction would be drawn blurred.
    _activityIndicatorView->setCenter(
        CGPointMake(std::round(CGRectGetMidX(caption)), std::round(CGRectGetMidY(caption))));
    _headerView->setFrame(CGRectMake(0, 0, bounds.size.width, CGRectGetMaxY(caption)));
    // The table is placed from the bottom upwards, so its last row keeps its distance to the edge
    // whatever the caption's height.
    const CGFloat tableTop = (isPad() ? size.height : CGRectGetMaxY(bounds)) - tableHeight;
    // Reaches 6 points further out than the margin on both sides: with a margin of 10 and a width
    // of 320, it starts at 4 and is 312 wide.
    _tableView->setFrame(CGRectMake(margin - 6 + (isPad() ? 0 : bounds.origin.x), tableTop, size.width - 2 * margin + 12,
                                    tableHeight));
    // The height was worked out from the number of rows, so the table stands still and looks like
    // part of the page.
    _tableView->setBounces(false);
    _tableView->setScrollEnabled(false);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setBackgroundColor(UIColor::clearColor().get());
}
