/*
 * Runs a screen that shows contexts near a position, either as pins on a map or as a list, with a
 * segment button for each. A position from the location manager, or the map's first user position,
 * becomes _searchLocation and goes through _findContextsFromLocation to the contexts manager,
 * whose report rebuilds the pins and may move the map. Shared flags steer this:
 * _shouldUpdateRegion lets one report move the map, _locationShifted marks a search from the map
 * centre, and _hasHeardFromNearbyContextsManager holds back the "search again" offer during a
 * search. While editing, reports leave the pins alone. The last region and the map or list choice
 * are kept in preferences.
 */
#include "app/Nearby/NearbyMapController.h"

#include <cmath>

#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/SnippetExpansionController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornToolbar.h"
#include "app/Nearby/ActionableInstructionView.h"
#include "app/Nearby/CandidateLocationPopoverController.h"
#include "app/Nearby/InstructionView.h"
#include "app/Nearby/NearContextPopoverController.h"
#include "app/Nearby/NearbyContextController.h"
#include "app/Nearby/NearbyPreferences.h"
#include "app/UIKit-Extensions/UIImage+Stretchable.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TQMContext.h"
#include "platform/CoreLocation/CLError.h"
#include "app/Nearby/RadiusOverlayView.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UINibRegistry.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

VORN_DEFINE_CLASS(NearbyMapController, VornViewController)
VORN_REGISTER_RESTORABLE_SCREEN(NearbyMapController)

VORN_PROPERTIES(NearbyMapController,
                VORN_PROPERTY(assignCandidateLocationToContext, &NearbyMapController::assignCandidateLocationToContext,
                              &NearbyMapController::setAssignCandidateLocationToContext),
                VORN_PROPERTY(droppedPinContext, &NearbyMapController::droppedPinContext,
                              &NearbyMapController::setDroppedPinContext),
                VORN_PROPERTY(userLocationContext, &NearbyMapController::userLocationContext,
                              &NearbyMapController::setUserLocationContext))

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool nearbyMapOperationsRegistered = [] {
    // These strings are how a message sent by selector finds its method; buildSegmentButtons, for
    // one, wires its buttons to "showMap:" and "showList:". Renaming a method is harmless, but
    // changing a string here means changing every place that sends it, colon included.
    Class* cls = NearbyMapController::classObject();
    registerMethod<&NearbyMapController::showMap>(cls, "showMap:");
    registerMethod<&NearbyMapController::showList>(cls, "showList:");
    registerMethod<&NearbyMapController::searchFromMapSpan>(cls, "searchFromMapSpan:");
    registerMethod<&NearbyMapController::panMapToCurrentLocation>(cls, "panMapToCurrentLocation:");
    registerMethod<&NearbyMapController::dropPin>(cls, "dropPin:");
    registerMethod<&NearbyMapController::setSelectedContext>(cls, "setSelectedContext:");
    registerMethod<&NearbyMapController::navigateDroppingPinForContext>(
        cls, "contextLocationControllerNavigateToNearbyMapController:droppingPinForContext:");
    registerMethod<&NearbyMapController::searchBarResultsClearButtonClicked>(cls, "searchBarResultsClearButtonClicked:");
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Starting sizes for loadView, chosen by the interface orientation at that moment. The
// autoresizing masks adapt the views to later sizes.
constexpr CGSize PortraitSize = {768, 960};
constexpr CGSize LandscapeSize = {704, 704};
constexpr CGFloat SegmentButtonHeight = 30;
constexpr CGFloat SegmentButtonMinimumWidth = 70;
// Added to the measured title width. The title insets in segmentButton use 40 of these 46 points,
// 20 on each side, which leaves 6 to spare.
constexpr CGFloat SegmentButtonTitleAllowance = 46;
constexpr CLAuthorizationStatus AuthorizedStatus = kCLAuthorizationStatusAuthorized;

// The order is shared with the value arrays in NearbyMapStoredRegion and viewWillDisappear, which
// pair keys and values by index. Reordering one without the others would save a latitude under
// another name.
NSString* const DegreesKeys[] = {NS("latitude"), NS("longitude"), NS("latitudeDelta"), NS("longitudeDelta")};

// An undecided authorization counts as usable, so that the map can ask for the position before the
// user has answered.
bool showsPosition(CLAuthorizationStatus status) {
    return status == kCLAuthorizationStatusNotDetermined || status == kCLAuthorizationStatusAuthorized;
}

// Builds one half of the map and list switch. A tap only sends the action; the selected look
// follows from setSelected in showMap and showListWithTopLevelObject, so the two halves stay in
// step even when the view is switched from code.
Ref<UIButton> segmentButton(NSString* title, NSString* image, NSString* selectedImage, NSInteger cap, CGFloat width,
                            NSObject* target, SEL action) {
    Ref<UIButton> button = make<UIButton>(CGRectMake(0, 0, width, SegmentButtonHeight), UIButtonTypeCustom);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(12).get());
    button->setTitle_forState(title, UIControlStateNormal);
    button->setTitleEdgeInsets(UIEdgeInsetsMake(1, 20, 0, 20));
    // The cap is the width of the image's end that is kept unstretched, so the rounded edge keeps
    // its shape while the button grows with its title.
    button->setBackgroundImage_forState(StretchableImageNamed(image, cap, 0).get(), UIControlStateNormal);
    button->setBackgroundImage_forState(StretchableImageNamed(selectedImage, cap, 0).get(), UIControlStateSelected);
    button->setTitleColor_forState(UIColor::colorWithWhite_alpha(0.5, 1).get(), UIControlStateNormal);
    button->setTitleColor_forState(UIColor::whiteColor().get(), UIControlStateSelected);
    button->addTarget_action_forControlEvents(target, action, UIControlEventTouchUpInside);
    return button;
}

}  // namespace

// Regions.

bool NearbyMapRegionIsValid(MKCoordinateRegion region) {
    // Checks a region before it reaches the map, since stored preferences can hold anything. All
    // four numbers must be finite.
    const double values[] = {region.center.latitude, region.center.longitude, region.span.latitudeDelta,
                             region.span.longitudeDelta};
    for (double value : values)
        if (!std::isfinite(value))
            return false;
    // The centre may lie on the limits, so a latitude of 90 passes, but a span must be greater
    // than zero. A latitude span of 180 is accepted and one of 181 is not.
    return std::fabs(region.center.latitude) <= 90 && std::fabs(region.center.longitude) <= 180 &&
           region.span.latitudeDelta > 0 && region.span.latitudeDelta <= 180 && region.span.longitudeDelta > 0 &&
           region.span.longitudeDelta <= 360;
}

// Reads back what viewWillDisappear stored. With nothing stored the default region is returned; a
// single missing or non-numeric entry takes only its own default, and the mixture is then checked
// as a whole.
MKCoordinateRegion NearbyMapStoredRegion() {
    Ref<NSDictionary> stored = TQPreferenceWrapper::sharedPreferenceWrapper()->dictionaryForKey(LastMapRegionKey);
    const MKCoordinateRegion fallback = NearbyMapController::DefaultRegion;
    if (!stored)
        return fallback;
    const double defaults[] = {fallback.center.latitude, fallback.center.longitude, fallback.span.latitudeDelta,
                               fallback.span.longitudeDelta};
    double values[4];
    for (size_t index = 0; index < 4; ++index) {
        auto* number = cast<NSNumber>(stored->objectForKey(DegreesKeys[index]));
        values[index] = number ? number->doubleValue() : defaults[index];
    }
    const MKCoordinateRegion region = {{values[0], values[1]}, {values[2], values[3]}};
    // One bad number discards the whole stored region: a longitudeDelta of 400 gives the default
    // centre too, not just the default span.
    return NearbyMapRegionIsValid(region) ? region : fallback;
}

// Turns the distance of the farthest context to be shown into the width of the map, in metres. A
// context 5000 m away gives 12000 m, which is 6000 m to each side of the position and so leaves a
// margin of 1000 m. Anything under 2000 m, including the -1 that _updateMapRegion passes when no
// context counts, gives the minimum span.
CLLocationDistance NearbyMapRegionSpanForReferenceDistance(CLLocationDistance reference) {
    if (reference < 2000)
        return NearbyMapController::MinimumRegionSpan;
    return 2.4 * reference;
}

// Making the screen.

NearbyMapController::NearbyMapController() : _locationManager(LocationManager::sharedLocationManager()) {
    // The manager reports back to this object, so the destructor has to clear the delegate again
    // in case the manager outlives the screen.
    _nearbyContextsManager = make<NearbyContextsManager>();
    _nearbyContextsManager->setDelegate(this);
}

// Cuts every link through which another object could still call back: the notification block and
// the region timer both hold a bare this, and the other objects hold it as client or delegate. A
// new timer or delegate added to the class needs its line here as well.
NearbyMapController::~NearbyMapController() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (_locationManager)
        _locationManager->cancelFindLocationRequestForClient(this);
    for (NSTimer* timer : {_regionUpdateTimer.get(), _calloutPlacementTimer.get()})
        if (timer)
            timer->invalidate();
    if (_nearbyContextsManager)
        _nearbyContextsManager->setDelegate(nullptr);
    if (_candidateSearcher) {
        // The search is cancelled before the delegate is cleared, so that no running search is
        // left behind without anyone to report to.
        _candidateSearcher->cancel();
        _candidateSearcher->setDelegate(nullptr);
    }
    if (_mapView) {
        _mapView->setShowsUserLocation(false);
        _mapView->setDelegate(nullptr);
    }
    if (_toolbar.searchBar)
        _toolbar.searchBar->setDelegate(nullptr);
    if (_actionableInstructionView)
        _actionableInstructionView->setDelegate(nullptr);
    if (_targetPosition)
        _targetPosition->setDelegate(nullptr);
    if (_geocodingResultsPopover)
        _geocodingResultsPopover->setDelegate(nullptr);
}

bool NearbyMapController::initWithArchiveDictionary(NSDictionary* archive) {
    // The shell makes the map without an archive; the map keeps nothing in one.
    return VornViewController::initWithArchiveDictionary(archive ? archive : NSDictionary::dictionary().get());
}

// The old manager is let go only if it still reports to this object; one that has since been given
// to another delegate is left alone. The new manager gets its delegate when
// _findContextsFromLocation next runs, not here.
void NearbyMapController::setNearbyContextsManager(NearbyContextsManager* manager) {
    if (_nearbyContextsManager && _nearbyContextsManager->delegate() == this)
        _nearbyContextsManager->setDelegate(nullptr);
    _nearbyContextsManager = manager;
}

void NearbyMapController::setLastMapsSearchString(NSString* text) {
    // A copy, so that a mutable string changed later by the caller does not change the text used
    // for the next search. Null clears it, and with it the reason to offer a repeated place
    // search.
    _lastMapsSearchString = text ? cast<NSString>(text->copy()) : nullptr;
}

// Builds the view tree by hand: a clear outer container, inside it the map container, and in that
// the toolbar with the map below it. The extra map container lets showListWithTopLevelObject take
// map, toolbar and bubbles off the screen in one step.
void NearbyMapController::loadView() {
    const CGSize size = UIInterfaceOrientationIsLandscape(interfaceOrientation()) ? LandscapeSize : PortraitSize;
    _containerView = make<UIView>(CGRectMake(0, 0, size.width, size.height));
    _containerView->setBackgroundColor(UIColor::clearColor().get());
    _containerView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _mapContainerView = make<UIView>(_containerView->bounds());
    _mapContainerView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _containerView->addSubview(_mapContainerView.get());

    // The nib is loaded with this object as owner, so the parts of _toolbar are read only after
    // this call. Each part is tested before use, and the map is still built if one is absent.
    UINibRegistry::loadNibNamed_owner_options(NS("NearbyTasksToolbar"), this, nullptr);
    if (_toolbar.container) {
        _toolbar.container->setFrame(CGRectMake(0, 0, size.width, ToolbarHeight));
        _toolbar.container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        _mapContainerView->addSubview(_toolbar.container.get());
    }
    if (_toolbar.toolbar)
        _toolbar.toolbar->setBackgroundImage(StretchableImageNamed(NS("MapToolbarRepeat.png"), 10, 0).get());
    if (_toolbar.centerButton)
        _toolbar.centerButton->setImage_forState(
            UIImage::imageNamed(CLLocationManager::significantLocationChangeMonitoringAvailable() ? NS("compassArrow.png")
                                                                                                 : NS("crosshair.png"))
                .get(),
            UIControlStateNormal);
    if (_toolbar.searchBar) {
        _toolbar.searchBar->setPlaceholder(AppLocalizedString(NS("Address or keyword")).get());
        // The field keeps the wrapper alive, because a search bar does not own its delegate. If
        // the wrapper turns out not to be a search bar delegate, this controller takes the calls
        // directly.
        _snippetExpansionDelegate = SnippetExpansionController::wrapperDelegateWithDelegate(this);
        auto* wrapper = dynamic_cast<UISearchBarDelegate*>(_snippetExpansionDelegate.get());
        _toolbar.searchBar->setDelegate(wrapper ? wrapper : this);
    }

    _mapView = make<MKMapView>(CGRectMake(0, ToolbarHeight, size.width, size.height - ToolbarHeight));
    _mapView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _mapView->setDelegate(this);
    // Index 0 puts the map beneath the toolbar that was added before it. Bubbles are later
    // inserted just above the map.
    _mapContainerView->insertSubview_atIndex(_mapView.get(), 0);
    setView(_containerView.get());
}

void NearbyMapController::buildSegmentButtons() {
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(12);
    Ref<NSString> mapTitle = AppLocalizedString(NS("Map"));
    Ref<NSString> listTitle = AppLocalizedString(NS("List"));
    // Both halves get the width of the longer title, so the switch stays symmetrical in every
    // language. A widest title of 20 points would give 66 and is raised to the minimum of 70; one
    // of 50 points gives 96.
    const CGFloat widest = std::max(sizeWithFont(mapTitle.get(), font.get()).width, sizeWithFont(listTitle.get(), font.get()).width);
    const CGFloat width = std::max(SegmentButtonMinimumWidth, widest + SegmentButtonTitleAllowance);
    _mapButton = segmentButton(mapTitle.get(), NS("BlackInsetSegmentLeft.png"), NS("BlackInsetSegmentLeftSelected.png"),
                               10, width, this, "showMap:");
    _listButton = segmentButton(listTitle.get(), NS("BlackInsetSegmentRight.png"),
                                NS("BlackInsetSegmentRightSelected.png"), 2, width, this, "showList:");
    _listButton->setFrame(CGRectMake(width, 0, width, SegmentButtonHeight));
    _segmentButtonView = make<UIView>(CGRectMake(0, 0, 2 * width, SegmentButtonHeight));
    _segmentButtonView->addSubview(_mapButton.get());
    _segmentButtonView->addSubview(_listButton.get());
}

// Restores the last region and the last choice of map or list, then asks for a position. The
// searching bubble is put up before the request starts, so an answer that arrives at once can
// still take it down.
void NearbyMapController::viewDidLoad() {
    VornViewController::viewDidLoad();
    _region = NearbyMapStoredRegion();
    if (_targetPosition)
        _targetPosition->setCoordinate(_region.center);
    // Lets the first report of contexts move the map from the restored region to one around the
    // user. With a context already selected, the restored region is not applied at all.
    _shouldUpdateRegion = true;
    if (!_selectedContext)
        _mapView->setRegion(_region);
    // The buttons must exist before showMap or showList runs, as those mark the selected half.
    buildSegmentButtons();
    navigationItem()->setTitleView(_segmentButtonView.get());
    if (TQPreferenceWrapper::sharedPreferenceWrapper()->boolForKey(NearbyShowListKey))
        showList(nullptr);
    else
        showMap(nullptr);
    _showInstruction_featured_animating(AppLocalizedString(NearbySearchingText).get(), false, true);
    // The view can be loaded more than once in the controller's life; the flag keeps a second load
    // from adding a second observer.
    if (!_observingAuthorization) {
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            this, [this](NSNotification* notice) { _authorizationStatusDidChange(notice); },
            LocationManagerDidChangeAuthorizationStatus, nullptr);
        _observingAuthorization = true;
    }
    if (_locationManager)
        _locationManager->startFindLocationRequestForClient(this);
}

bool NearbyMapController::locationServicesUsable() const {
    return CLLocationManager::locationServicesEnabled() && showsPosition(CLLocationManager::authorizationStatus());
}

void NearbyMapController::viewWillAppear(bool animated) {
    VornViewController::viewWillAppear(animated);
    if (!_mapView)
        return;
    if (locationServicesUsable())
        _mapView->setShowsUserLocation(true);
    // Pins are rebuilt rather than trusted to be current. While editing, in a view that is in a
    // window, the target position is put back, and the found places only if there is still a
    // search text they belong to.
    removeAllAnnotations();
    if (isEditing() && view()->window()) {
        // The Ref holds the array for the length of the loop, since each deselection changes the
        // map's own selection.
        for (Ref<NSArray> all = _mapView->selectedAnnotations(); const id& selected : *all)
            _mapView->deselectAnnotation_animated(selected.get(), false);
        if (_targetPosition)
            _mapView->addAnnotation(_targetPosition.get());
        if (_lastMapsSearchString && _lastMapsSearchString->length() > 0)
            _mapView->addAnnotations(_candidateLocations.get());
    }
    _updatePinButtonState();
}

void NearbyMapController::viewWillDisappear(bool animated) {
    VornViewController::viewWillDisappear(animated);
    // A disappearing screen gives up its request, so no position arrives for a map that is out of
    // sight.
    if (_locationManager)
        _locationManager->cancelFindLocationRequestForClient(this);
    if (_mapView) {
        _mapView->setShowsUserLocation(false);
        // The region is read from the map itself, because the user may have panned since _region
        // was last set. It is stored as four numbers under DegreesKeys, the form
        // NearbyMapStoredRegion expects.
        _region = _mapView->region();
        Ref<NSMutableDictionary> stored = NSMutableDictionary::dictionary();
        const double values[] = {_region.center.latitude, _region.center.longitude, _region.span.latitudeDelta,
                                 _region.span.longitudeDelta};
        for (size_t index = 0; index < 4; ++index)
            stored->setObject_forKey(NSNumber::numberWithDouble(values[index]).get(), DegreesKeys[index]);
        TQPreferenceWrapper::sharedPreferenceWrapper()->setObject_forKey(stored.get(), LastMapRegionKey);
    }
    _selectedContext = nullptr;
    // Without this, the next report after the screen returns could move the map away from where
    // the user left it.
    _shouldUpdateRegion = false;
    // The timers act on the map and its callouts. Invalidating them and clearing the fields keeps
    // a pending one from firing after the screen has gone.
    for (Ref<NSTimer>* timer : {&_regionUpdateTimer, &_calloutPlacementTimer}) {
        if (*timer)
            (*timer)->invalidate();
        *timer = nullptr;
    }
    dismissCalloutPopovers(false);
    dismissResultsPopover(false);
}

void NearbyMapController::willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                     NSTimeInterval duration) {
    VornViewController::willRotateToInterfaceOrientation_duration(orientation, duration);
    // While this is set, mapView_regionDidChangeAnimated leaves the callout alone, as positions
    // measured in the middle of a rotation would be out of date at once.
    _rotationInProgress = true;
    // The local Ref keeps the popover controller alive while it is taken apart. Its parent and
    // delegate are cleared before the dismissal, so the dismissal is not reported back as though
    // the user had closed it.
    if (Ref<CandidateLocationPopoverController> place = _candidatePopoverController) {
        place->setParentController(nullptr);
        if (place->popoverController()) {
            place->popoverController()->setDelegate(nullptr);
            place->popoverController()->dismissPopoverAnimated(false);
        }
        _candidatePopoverController = nullptr;
    }
    if (_nearPopoverController)
        _nearPopoverController->hidePopoverForRotation();
    dismissResultsPopover(false);
}

void NearbyMapController::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) {
    VornViewController::didRotateFromInterfaceOrientation(orientation);
    _rotationInProgress = false;
    if (_instructionView)
        _instructionView->viewDidRotate();
    if (_actionableInstructionView)
        _actionableInstructionView->viewDidRotate();
    // The callout for the selected place was dismissed when the rotation began; it is placed anew
    // now that the map has its final size.
    if (_selectedCandidateLocation) {
        scheduleCalloutPlacement();
        _panMapForContext();
    }
}

// The answers of a content screen.

OutlineController* NearbyMapController::outlineController() {
    // The content screen's questions are passed to the list only while it is showing. In map mode
    // there is no outline, no edit button and no toolbar of its own.
    return _showingList ? static_cast<OutlineController*>(_listController.get()) : nullptr;
}

bool NearbyMapController::showsEditButton() { return _showingList; }

UIToolbar* NearbyMapController::customToolbar() {
    return _showingList && _listController ? _listController->customToolbar() : nullptr;
}

bool NearbyMapController::shouldAutoSyncNow() {
    return _showingList && _listController ? _listController->shouldAutoSyncNow() : VornViewController::shouldAutoSyncNow();
}

bool NearbyMapController::shouldApplyAutomaticChanges() {
    // In map mode changes may be applied at any time; only the list can ask for them to wait.
    return _showingList && _listController ? _listController->shouldApplyAutomaticChanges() : true;
}

// Refreshes the list if it is showing, and then the nearby contexts. With a known position the
// search is repeated from there; without one, a position is requested and the search follows in
// locationManager_didUpdateToLocation_meetsDesiredAccuracyThreshold.
void NearbyMapController::updateOutlineWithAnimation(bool) {
    if (_showingList && _listController)
        _listController->update();
    if (isEditing())
        return;
    if (_searchLocation) {
        _findContextsFromLocation(_searchLocation.get());
    } else {
        _showInstruction_featured_animating(AppLocalizedString(NearbySearchingText).get(), false, true);
        if (_locationManager)
            _locationManager->startFindLocationRequestForClient(this);
    }
}

// Switches between browsing contexts and placing a location. Calling it with the current state
// does nothing, which lets showMap and showList call it freely.
void NearbyMapController::setEditing_animated(bool editing, bool animated) {
    if (editing == isEditing())
        return;
    // The base class goes first, because _updatePinButtonState below asks isEditing and must see
    // the new value.
    VornViewController::setEditing_animated(editing, animated);
    if (_showingList && _listController)
        _listController->setEditing_animated(editing, animated);
    if (_mapView)
        for (Ref<NSArray> all = _mapView->selectedAnnotations(); const id& selected : *all)
            _mapView->deselectAnnotation_animated(selected.get(), false);
    _updatePinButtonState();
    if (editing) {
        removeAllAnnotations();
        return;
    }
    // Old bubbles go before the new search, which puts up its own searching bubble; the other
    // order would remove that one. Without a known position the search does nothing.
    _hideInstructions();
    _findContextsFromLocation(_searchLocation.get());
    removeTargetPosition();
    removeFoundPlaces();
    navigationItem()->setTitleView(_segmentButtonView.get());
}

// Map and list.

void NearbyMapController::showMap(NSObject*) {
    // Editing ends while _showingList still has its old value, so a list on screen is told about
    // it too.
    setEditing_animated(false, false);
    TQPreferenceWrapper::sharedPreferenceWrapper()->setBool_forKey(false, NearbyShowListKey);
    if (_mapButton) {
        _mapButton->setSelected(true);
        _listButton->setSelected(false);
    }
    _showingList = false;
    if (_listController && _listController->isViewLoaded()) {
        // The list is a child whose appearance calls are sent by hand: viewWillDisappear before
        // its view is removed and viewDidDisappear after the map is back.
        // showListWithTopLevelObject does the same for its appearance.
        _listController->viewWillDisappear(false);
        _listController->view()->removeFromSuperview();
    }
    _mapContainerView->setFrame(view()->bounds());
    if (!_mapContainerView->superview())
        view()->addSubview(_mapContainerView.get());
    if (_listController && _listController->isViewLoaded())
        _listController->viewDidDisappear(false);
    // Comes last because the toolbar depends on customToolbar, which answers according to
    // _showingList.
    if (auto* content = dynamic_cast<VornContentViewController*>(navigationController()))
        content->updateToolbarAnimated(true);
}

void NearbyMapController::showList(NSObject*) {
    setEditing_animated(false, false);
    showListWithTopLevelObject(nullptr);
}

// Shows the list, opened at the given context, or at its top level for null. Unlike showList it
// does not end editing first.
void NearbyMapController::showListWithTopLevelObject(NSObject* nearContext) {
    TQPreferenceWrapper::sharedPreferenceWrapper()->setBool_forKey(true, NearbyShowListKey);
    if (_mapButton) {
        _listButton->setSelected(true);
        _mapButton->setSelected(false);
    }
    // The list is made on first use and then kept, so later switches only move views.
    if (!_listController) {
        _listController = make<NearbyContextController>();
        _listController->initWithArchiveDictionary(NSDictionary::dictionary().get());
        addChildViewController(_listController.get());
    }
    _showingList = true;
    // Keeps this controller alive until the block is done, whatever the calls into the list set
    // off.
    Ref<NearbyMapController> hold = this;
    YJIWithoutAnimating([&] {
        _listController->viewWillAppear(false);
        _mapContainerView->removeFromSuperview();
        _listController->view()->setFrame(view()->bounds());
        view()->addSubview(_listController->view());
        _listController->showWithTopLevelObject(nearContext);
        _listController->viewDidAppear(false);
    });
    if (auto* content = dynamic_cast<VornContentViewController*>(navigationController()))
        content->updateToolbarAnimated(true);
}

// Position and context search.

void NearbyMapController::locationManager_didUpdateToLocation_meetsDesiredAccuracyThreshold(LocationManager*,
                                                                                            CLLocation* location, bool) {
    hidePlainInstruction();
    _searchLocation = location;
    _findContextsFromLocation(location);
    _updatePinButtonState();
}

void NearbyMapController::locationManager_didFailWithError(LocationManager*, NSError* error) {
    // No report will follow a failed request, so the wait for one is ended here.
    _hasHeardFromNearbyContextsManager = true;
    hidePlainInstruction();
    // The code is compared only together with its domain, since other domains may use the same
    // number. A refusal by the user gets its own text; every other failure shares the general one.
    const bool denied = error && error->domain()->isEqualToString(kCLErrorDomain) && error->code() == kCLErrorDenied;
    _showInstruction_featured_animating(AppLocalizedString(denied ? NearbyDeniedText : NearbyLocationFailedText).get(),
                                        true, false);
    _updatePinButtonState();
}

void NearbyMapController::mapView_didUpdateUserLocation(MKMapView*, MKUserLocation* userLocation) {
    _updatePinButtonState();
    // The map may know the position before the location manager does. Only the first such position
    // is used, while _searchLocation is still null; it is handled just like one from the manager,
    // and later updates only refresh the pin button.
    if (!_searchLocation && userLocation && userLocation->location()) {
        Ref<CLLocation> location = userLocation->location();
        locationManager_didUpdateToLocation_meetsDesiredAccuracyThreshold(_locationManager, location.get(), true);
        panMapToCurrentLocation(nullptr);
    }
}

void NearbyMapController::panMapToCurrentLocation(NSObject*) {
    _locationShifted = false;
    // A request already under way will deliver its position anyway, so no second one is started.
    if (_locationManager && _locationManager->hasFindLocationRequestForClient(this))
        return;
    _showInstruction_featured_animating(AppLocalizedString(NearbySearchingText).get(), false, true);
    _shouldUpdateRegion = true;
    if (_locationManager)
        _locationManager->startFindLocationRequestForClient(this);
}

// The one way into a context search. It resets what was learned from the last search; the answer
// arrives in nearbyContextsManager_didFindNearbyContexts, or, if findContexts returns false, is
// dealt with here. A null location leaves everything as it was.
void NearbyMapController::_findContextsFromLocation(CLLocation* location) {
    if (!location)
        return;
    _hasHeardFromNearbyContextsManager = false;
    _hasShiftingNearbyContexts = false;
    _showInstruction_featured_animating(AppLocalizedString(NearbySearchingText).get(), false, true);
    // Set on each search, as setNearbyContextsManager can put in a manager that does not yet
    // report to this object.
    _nearbyContextsManager->setDelegate(this);
    _nearbyContextsManager->setRelativeToLocation(location);
    if (_nearbyContextsManager->findContexts())
        return;
    // False means no report is to be waited for, so this branch ends the wait itself, frames the
    // user's position and says that there are no locations.
    _hasHeardFromNearbyContextsManager = true;
    _updateMapRegion();
    hidePlainInstruction();
    _showInstruction_featured_animating(AppLocalizedString(NearbyNoLocationsText).get(), true, false);
}

// A context earns a pin if it has available tasks of its own or in a child without a location.
// With none of its own and three in a child that has a location, it gets no pin on the child's
// account.
bool NearbyMapController::_nearContextHasSomethingToShow(NearContext* nearContext) {
    TQMContext* context = nearContext ? nearContext->context() : nullptr;
    if (!context)
        return false;
    if (NearbyAvailableTaskCount(context) > 0)
        return true;
    for (Ref<NSArray> all = NearbyChildContexts(context); const id& child : *all)
        if (!NearContext::isLocationAwareContext(cast<TQMContext>(child.get())) &&
            NearbyAvailableTaskCount(cast<TQMContext>(child.get())) > 0)
            return true;
    return false;
}

void NearbyMapController::nearbyContextsManager_didFindNearbyContexts(NearbyContextsManager*, NSArray* nearContexts) {
    _hasHeardFromNearbyContextsManager = true;
    hidePlainInstruction();
    if (isEditing())
        return;
    // The Ref keeps the selected context alive while the pins are removed and the field is
    // cleared. With the field null, setSelectedContext receives the context as a new selection
    // rather than as the one already held.
    Ref<TQMContext> kept = _selectedContext;
    removeAllAnnotations();
    _selectedContext = nullptr;
    setSelectedContext(kept.get());
    bool anyWithinLimit = false;
    for (Ref<NSArray> all = NearContextsInDisplayOrder(nearContexts); const id& object : *all) {
        auto* nearContext = cast<NearContext>(object.get());
        TQMContext* context = nearContext->context();
        if (!context || nearContext->hasTransientLocation() || ::locationType(context) == TQMContextLocationTypeNone ||
            !_nearContextHasSomethingToShow(nearContext))
            continue;
        _mapView->addAnnotation(nearContext);
        // A context found by searching can have other places near another point, so searching
        // again elsewhere is worth offering.
        if (::locationType(context) == TQMContextLocationTypeSearch)
            _hasShiftingNearbyContexts = true;
        // Dropped before the ephemeral contexts are added below, so that one context does not get
        // two pins.
        dropEphemeralNearContextOfContext(context);
        anyWithinLimit = anyWithinLimit || NearContextIsWithinDistanceLimit(nearContext);
    }
    _mapView->addAnnotations(_ephemeralNearContexts.get());
    // Moves the map once per request: a selected context or a search from the map centre keeps the
    // view where it is, and the flag then stays set for a later report.
    if (_shouldUpdateRegion && !_selectedContext && !_locationShifted) {
        scheduleRegionUpdate();
        _shouldUpdateRegion = false;
    }
    if (!anyWithinLimit)
        _showInstruction_featured_animating(AppLocalizedString(NearbyNoActionsText).get(), false, false);
    _updatePinButtonState();
}

// Only one update is pending at a time; a further call starts the delay afresh. The block holds a
// bare this, which is why the destructor and viewWillDisappear invalidate the timer.
void NearbyMapController::scheduleRegionUpdate() {
    if (_regionUpdateTimer)
        _regionUpdateTimer->invalidate();
    _regionUpdateTimer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(RegionUpdateDelay, false, [this](NSTimer*) {
        _regionUpdateTimer = nullptr;
        _updateMapRegion();
    });
}

// Centres the map on the user, wide enough for the contexts that count. Without a position it asks
// for one, unless a request is already running or the authorization rules it out, and leaves the
// region as it is.
void NearbyMapController::_updateMapRegion() {
    Ref<CLLocation> position = _locationManager ? _locationManager->location() : nullptr;
    if (!position) {
        if (showsPosition(CLLocationManager::authorizationStatus()) && _locationManager &&
            !_locationManager->hasFindLocationRequestForClient(this)) {
            _showInstruction_featured_animating(AppLocalizedString(NearbySearchingText).get(), false, true);
            _locationManager->startFindLocationRequestForClient(this);
        }
        return;
    }
    // Stays at -1 if no context pin counts, which leads to the minimum span.
    CLLocationDistance reference = -1;
    for (Ref<NSArray> all = _mapView->annotations(); const id& annotation : *all) {
        if (annotation->objectClass() != NearContext::classObject())
            continue;
        const CLLocationDistance distance = cast<NearContext>(annotation.get())->distance();
        // Stops at the first context beyond the limit, so the reference is the distance of the
        // last one read before it.
        if (distance > ReferenceDistanceLimit)
            break;
        reference = distance;
    }
    const CLLocationDistance span = NearbyMapRegionSpanForReferenceDistance(reference);
    _region = MKCoordinateRegionMakeWithDistance(position->coordinate(), span, span);
    _mapView->setRegion_animated(_region, true);
}

// "Search again in this area".

void NearbyMapController::mapView_regionWillChangeAnimated(MKMapView*, bool) { cancelCalloutPlacement(); }

// Decides whether to offer a new search after the map has moved. If the user is in view and the
// last search began there, or the map is too wide with the user out of view, the bubble is taken
// down. Otherwise the offer needs something that a search could change: a search text, or, outside
// editing, contexts found by searching.
void NearbyMapController::mapView_regionDidChangeAnimated(MKMapView*, bool) {
    if (!_rotationInProgress)
        _positionCalloutForSelectedAnnotation();
    const bool positionVisible = _mapView->isUserLocationVisible();
    const bool hasSearchText = _lastMapsSearchString && _lastMapsSearchString->length() > 0;
    bool offer = false;
    if (positionVisible || _mapView->region().span.latitudeDelta >= SearchAgainLatitudeSpan) {
        // With the user back in view after a search from elsewhere, the offer remains possible, as
        // it is the way back to results around the user.
        if (!(_locationShifted && positionVisible)) {
            if (_actionableInstructionView)
                _actionableInstructionView->disable();
            return;
        }
        offer = isEditing() ? hasSearchText : _hasShiftingNearbyContexts;
    } else {
        offer = hasSearchText || (!isEditing() && _hasShiftingNearbyContexts);
    }
    if (offer)
        _showSearchAgainOffer();
}

// Carries out the offer. With the user in view the search starts from the last known position,
// otherwise from the map centre; _locationShifted records which, and so keeps the report from
// pulling the map back to the user.
void NearbyMapController::searchFromMapSpan(NSObject*) {
    _hideInstructions();
    Ref<CLLocation> from;
    if (_mapView->isUserLocationVisible()) {
        _locationShifted = false;
        from = _searchLocation;
    } else {
        _locationShifted = true;
        const CLLocationCoordinate2D centre = _mapView->centerCoordinate();
        from = make<CLLocation>(centre.latitude, centre.longitude);
    }
    // While editing, the search text is looked up again instead, and the contexts are left alone.
    if (isEditing()) {
        startSearchForText(_lastMapsSearchString.get());
        return;
    }
    removeAllAnnotations();
    _findContextsFromLocation(from.get());
}

// Bubbles.

void NearbyMapController::_showInstruction_featured_animating(NSString* text, bool featured, bool animating) {
    _hideInstructions();
    if (!_mapView)
        return;
    if (!_instructionView)
        _instructionView = make<InstructionView>(CGRectZero);
    _instructionView->setInstruction(text);
    _instructionView->setFeatured(featured);
    const CGRect map = _mapView->frame();
    const CGFloat width = map.size.width / 2;
    _instructionView->setFrame(CGRectMake(0, 0, width, 0));
    const CGFloat room = map.size.height - BubbleHeightAllowance;
    // The height follows the text but is capped, so that a long text cannot grow past the map.
    const CGFloat height = std::min(room, _instructionView->sizeThatFits(CGSizeMake(width, room)).height);
    const CGFloat y = featured ? map.origin.y + BubbleEdgeDistance : CGRectGetMaxY(map) - BubbleEdgeDistance - height;
    _instructionView->setFrame(InstructionPixelAlignedRect(CGRectMake(map.origin.x + map.size.width / 4, y, width, height)));
    _instructionView->setAnimating(animating);
    _mapContainerView->insertSubview_aboveSubview(_instructionView.get(), _mapView.get());
    _instructionView->setNeedsDisplay();
}

// Takes down the text bubble, featured or not, since both use the same view; the "search again"
// bubble is left alone.
void NearbyMapController::hidePlainInstruction() {
    if (_instructionView && _instructionView->superview())
        _instructionView->disable();
}

void NearbyMapController::_hideInstructions() {
    hidePlainInstruction();
    if (_actionableInstructionView && _actionableInstructionView->superview())
        _actionableInstructionView->disable();
}

void NearbyMapController::_showSearchAgainOffer() {
    const bool featuredShowing = _instructionView && _instructionView->superview() && _instructionView->isFeatured();
    // A featured text is not covered by an offer, and no offer is made while a search is still
    // unanswered or location services are off.
    if (featuredShowing || !_hasHeardFromNearbyContextsManager || !CLLocationManager::locationServicesEnabled())
        return;
    hidePlainInstruction();
    if (!_actionableInstructionView)
        _actionableInstructionView = make<ActionableInstructionView>(CGRectZero);
    _actionableInstructionView->setInstruction(AppLocalizedString(NS("Search again in this area")).get());
    _actionableInstructionView->setActionButtonTitle(AppLocalizedString(NS("Search")).get());
    const CGRect map = _mapView->frame();
    const CGSize size =
        _actionableInstructionView->sizeThatFits(CGSizeMake(map.size.width, map.size.height - BubbleHeightAllowance));
    // Rounded down to whole points, so the text is not blurred by a fractional origin.
    _actionableInstructionView->setFrame(CGRectMake(std::floor(CGRectGetMidX(map) - size.width / 2),
                                                    std::floor(CGRectGetMaxY(map) - BubbleEdgeDistance - size.height),
                                                    size.width, size.height));
    _actionableInstructionView->setDelegate(this);
    _mapContainerView->insertSubview_aboveSubview(_actionableInstructionView.get(), _mapView.get());
    _actionableInstructionView->setNeedsDisplay();
}

// The pin button and the authorization.

void NearbyMapController::_updatePinButtonState() {
    UIButton* pin = _toolbar.pinButton.get();
    if (!pin)
        return;
    const CLAuthorizationStatus status = CLLocationManager::authorizationStatus();
    // While editing the pin works without the user's position. Otherwise services must be on and
    // not refused; an undecided authorization leaves the button enabled.
    pin->setEnabled(isEditing() || (CLLocationManager::locationServicesEnabled() &&
                                    status != kCLAuthorizationStatusRestricted &&
                                    status != kCLAuthorizationStatusDenied));
}

void NearbyMapController::_authorizationStatusDidChange(NSNotification* notification) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    auto* status = info ? cast<NSNumber>(info->objectForKey(LocationManagerAuthorizationStatusKey)) : nullptr;
    // Every other case, including a notice without a status and an undecided one, ends the wait
    // for a report and removes the bubble, so that the searching text does not stay up for a
    // position that may not come.
    if (status && status->intValue() == AuthorizedStatus) {
        if (_mapView)
            _mapView->setShowsUserLocation(true);
    } else {
        _hasHeardFromNearbyContextsManager = true;
        hidePlainInstruction();
    }
    _updatePinButtonState();
}
