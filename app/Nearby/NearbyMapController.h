#pragma once
// The map of nearby contexts, the content screen behind the sidebar's "Map". Around the device's
// position it shows, as bubble pins, the contexts that have a place of their own and available
// actions; switches between that map and the nearby list; opens a popover on a tapped pin; lets
// the user search for places, drop a pin or use the current position and give any of these to a
// context as its place; shows the alert circle of a selected context; and tells what it is doing
// in instruction bubbles.
//
// The map browses (context pins) until a place search or a dropped pin enters editing, in which
// places are assigned; leaving editing runs the context search again. Everything runs on the main
// thread; delayed work (the region update after a report, the popover placement after a pan) is
// cancelled when the screen disappears.
#include "app/Classes/AppScreenAnswers.h"
#include "app/Classes/VornToolbar.h"
#include "app/Classes/VornViewController.h"
#include "app/Controllers/OutlineControllerContainer.h"
#include "app/Nearby/ContextLocationController.h"
#include "app/Nearby/LocationManager.h"
#include "app/Nearby/NearbyContextsManager.h"
#include "app/Nearby/TargetPosition.h"
#include "platform/MapKit/MKMapView.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UISearchBar.h"

class ActionableInstructionView;
class CandidateContext;
class CandidateLocationPopoverController;
class InstructionView;
class MKCircle;
class NearContextPopoverController;
class NearbyContextController;
class RadiusOverlayView;
class UIBarButtonItem;
class UIButton;

// A region that can be shown: finite, its centre on Earth, its spans positive and within the
// world. Stored regions come from an earlier run and are checked with it.
bool NearbyMapRegionIsValid(MKCoordinateRegion region);
// The region stored under "LastMapRegion", or the default region when there is none or it is not
// a valid one.
MKCoordinateRegion NearbyMapStoredRegion();
// The spans, in metres, that show the nearest of the pins from the position: 4,800 m for a
// reference below 2 km (or none), else 2.4 times the reference.
CLLocationDistance NearbyMapRegionSpanForReferenceDistance(CLLocationDistance reference);

// The outlets the "NearbyTasksToolbar" interface connects.
struct NearbyTasksToolbarOutlets {
    Ref<UIView> container;
    Ref<VornToolbar> toolbar;
    Ref<UIButton> pinButton;
    Ref<UIButton> centerButton;
    Ref<UIBarButtonItem> searchBarButtonItem;
    Ref<UISearchBar> searchBar;
};

class NearbyMapController : public VornViewController,
                            public OutlineControllerContainer,
                            public OutlineUpdating,
                            public AutomaticChangesAnswering,
                            public MKMapViewDelegate,
                            public UISearchBarDelegate,
                            public LocationManagerClient,
                            public NearbyLocalSearchDelegate,
                            public NearbyContextsManagerDelegate,
                            public ContextLocationControllerDelegate,
                            public TargetPositionDelegate,
                            public UITableViewDelegate,
                            public UIPopoverControllerDelegate {
    VORN_DECLARE_CLASS(NearbyMapController)
public:
    static constexpr CGFloat ToolbarHeight = 44;
    static constexpr NSTimeInterval RegionUpdateDelay = 1.0;
    static constexpr NSTimeInterval CalloutPlacementDelay = 0.2;
    static constexpr CLLocationDistance MinimumRegionSpan = 4800;
    static constexpr CLLocationDistance ReferenceDistanceLimit = 100000;
    static constexpr CLLocationDegrees SearchAgainLatitudeSpan = 4;
    // Where the pans leave a pin for its popover.
    static constexpr CGFloat ContextPanInset = 180;
    static constexpr CGFloat ContextPanTop = 280;
    static constexpr CGFloat PlacePanMiddleBand = 25;
    static constexpr CGFloat KeyboardHeightPortrait = 264;
    static constexpr CGFloat KeyboardHeightLandscape = 352;
    static constexpr CGFloat PanSlack = 5;
    // The plain bubble's room: the map's height less this; its distance from top or bottom.
    static constexpr CGFloat BubbleHeightAllowance = 200;
    static constexpr CGFloat BubbleEdgeDistance = 100;
    static constexpr MKCoordinateRegion DefaultRegion = {{47.649, -122.377}, {1.0, 1.0}};
    static constexpr NSString* NearContextReuseIdentifier = NS("NearContext");
    static constexpr NSString* CandidateReuseIdentifier = NS("NearbyCandidateContext");
    static constexpr NSString* TargetPositionReuseIdentifier = NS("TargetPosition");

    NearbyMapController();
    ~NearbyMapController() override;
    bool initWithArchiveDictionary(NSDictionary* archive) override;

    // The screen.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation, NSTimeInterval duration) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void setEditing_animated(bool editing, bool animated) override;

    // The answers of a content screen, the list's while it shows.
    OutlineController* outlineController() override;
    bool showsEditButton() override;
    UIToolbar* customToolbar() override;
    bool shouldAutoSyncNow() override;
    bool shouldApplyAutomaticChanges() override;
    void updateOutlineWithAnimation(bool animated) override;

    // Modes.
    void showMap(NSObject* sender);
    void showList(NSObject* sender);
    void showListWithTopLevelObject(NSObject* nearContext);
    bool isShowingList() const { return _showingList; }

    // The toolbar's and the bubble's actions.
    void searchFromMapSpan(NSObject* sender);
    void panMapToCurrentLocation(NSObject* sender);
    void dropPin(NSObject* sender);

    // Selection and popovers.
    TQMContext* selectedContext() const { return _selectedContext.get(); }
    void setSelectedContext(TQMContext* context);
    void zoomToFitCoordinate(CLLocationCoordinate2D coordinate);
    void willDismissCalloutPopover(NSObject* popover);
    void didDismissCalloutPopover(NSObject* popover);

    // Assigning a place: the context picker writes these keys; the getters answer none.
    void setAssignCandidateLocationToContext(TQMContext* context);
    void setDroppedPinContext(TQMContext* context);
    void setUserLocationContext(TQMContext* context);
    TQMContext* assignCandidateLocationToContext() const { return nullptr; }
    TQMContext* droppedPinContext() const { return nullptr; }
    TQMContext* userLocationContext() const { return nullptr; }
    void addEditedMKAnnotation(NearContext* nearContext);

    // Accessors.
    NSInteger locationType() const { return _locationType; }
    void setLocationType(NSInteger type) { _locationType = type; }
    NSObject* selectedCandidateLocation() const { return _selectedCandidateLocation.get(); }
    void setSelectedCandidateLocation(NSObject* annotation) { _selectedCandidateLocation = annotation; }
    NSString* lastMapsSearchString() const { return _lastMapsSearchString.get(); }
    void setLastMapsSearchString(NSString* text);
    NearbyContextsManager* nearbyContextsManager() const { return _nearbyContextsManager.get(); }
    void setNearbyContextsManager(NearbyContextsManager* manager);
    bool isLocationShifted() const { return _locationShifted; }
    void setLocationShifted(bool shifted) { _locationShifted = shifted; }
    MKCircle* overlay() const { return _overlay.get(); }
    RadiusOverlayView* overlayView() const { return _overlayView.get(); }
    MKMapView* mapView() const { return _mapView.get(); }
    NearbyContextController* listController() const { return _listController.get(); }
    InstructionView* instructionView() const { return _instructionView.get(); }
    ActionableInstructionView* actionableInstructionView() const { return _actionableInstructionView.get(); }
    UIButton* mapButton() const { return _mapButton.get(); }
    UIButton* listButton() const { return _listButton.get(); }
    UIView* segmentButtonView() const { return _segmentButtonView.get(); }
    const NearbyTasksToolbarOutlets& toolbarOutlets() const { return _toolbar; }
    void setToolbarOutlets(NearbyTasksToolbarOutlets outlets) { _toolbar = std::move(outlets); }
    TargetPosition* targetPosition() const { return _targetPosition.get(); }
    NSArray* candidateLocations() const { return _candidateLocations.get(); }
    NSArray* ephemeralNearContexts() const { return _ephemeralNearContexts.get(); }
    CLLocation* searchLocation() const { return _searchLocation.get(); }
    MKCoordinateRegion storedRegion() const { return _region; }
    NearContextPopoverController* nearPopoverController() const { return _nearPopoverController.get(); }
    CandidateLocationPopoverController* candidatePopoverController() const { return _candidatePopoverController.get(); }
    NSObject* snippetExpansionDelegate() const { return _snippetExpansionDelegate.get(); }
    bool hasHeardFromNearbyContextsManager() const { return _hasHeardFromNearbyContextsManager; }
    // The near contexts on the map, in the map's order.
    Ref<NSArray> nearContextAnnotations() const;
    // The offsets of the pans for a pin's point in the map.
    CGPoint contextPanOffsetForPoint(CGPoint point) const;
    CGPoint placePanOffsetForPoint(CGPoint point) const;

    // Delegates.
    void locationManager_didUpdateToLocation_meetsDesiredAccuracyThreshold(LocationManager* manager, CLLocation* location,
                                                                          bool meetsThreshold) override;
    void locationManager_didFailWithError(LocationManager* manager, NSError* error) override;
    void nearbyContextsManager_didFindNearbyContexts(NearbyContextsManager* manager, NSArray* nearContexts) override;
    void candidateSearch_didFindPlacemarks_boundingRegion(NearbyContextCandidateSearch* search, NSArray* mapItems,
                                                          MKCoordinateRegion boundingRegion) override;
    void candidateSearch_didFailWithError(NearbyContextCandidateSearch* search, NSError* error) override;
    void candidateSearchFoundNoResultsForSearch(NearbyContextCandidateSearch* search) override;
    void candidateSearch_didFindAmbigousGeocodingResults(NearbyContextCandidateSearch* search, NSArray* results) override;
    void targetPositionDidGeoCode(TargetPosition* position) override;
    void contextLocationController_didChangeLocation_forContext(ContextLocationController* controller,
                                                                CLLocation* location, TQMContext* context) override;
    void contextLocationControllerNavigateToNearbyMapController_droppingPinForContext(ContextLocationController* controller,
                                                                                      TQMContext* context) override;
    // The shell sends the pin request by name, with objects.
    void navigateDroppingPinForContext(NSObject* controller, NSObject* context);

    Ref<MKAnnotationView> mapView_viewForAnnotation(MKMapView* map, NSObject* annotation) override;
    void mapView_didAddAnnotationViews(MKMapView* map, NSArray* views) override;
    void mapView_didSelectAnnotationView(MKMapView* map, MKAnnotationView* view) override;
    void mapView_didDeselectAnnotationView(MKMapView* map, MKAnnotationView* view) override;
    void mapView_annotationView_calloutAccessoryControlTapped(MKMapView* map, MKAnnotationView* view,
                                                              UIControl* control) override;
    Ref<MKOverlayView> mapView_viewForOverlay(MKMapView* map, NSObject* overlay) override;
    void mapView_regionWillChangeAnimated(MKMapView* map, bool animated) override;
    void mapView_regionDidChangeAnimated(MKMapView* map, bool animated) override;
    void mapView_didUpdateUserLocation(MKMapView* map, MKUserLocation* location) override;

    void searchBarTextDidBeginEditing(UISearchBar* searchBar) override;
    void searchBar_textDidChange(UISearchBar* searchBar, NSString* text) override;
    void searchBarSearchButtonClicked(UISearchBar* searchBar) override;
    void searchBarTextDidEndEditing(UISearchBar* searchBar) override;
    void searchBarResultsListButtonClicked(UISearchBar* searchBar) override;
    void searchBarResultsClearButtonClicked(NSObject* sender);
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;

    // The steps, for the popovers and tests.
    void _findContextsFromLocation(CLLocation* location);
    void _updateMapRegion();
    void _positionCalloutForSelectedAnnotation();
    void _panMapByOffset(CGPoint offset);
    void _panMapForContext();
    void _panMapForPlace();
    void _showInstruction_featured_animating(NSString* text, bool featured, bool animating);
    void _hideInstructions();
    void _showSearchAgainOffer();
    void _updatePinButtonState();
    bool _nearContextHasSomethingToShow(NearContext* nearContext);
    void _authorizationStatusDidChange(NSNotification* notification);

private:
    void buildSegmentButtons();
    // Every annotation but the device's position.
    void removeAllAnnotations();
    void hidePlainInstruction();
    void startSearchForText(NSString* text);
    void removeFoundPlaces();
    void removeTargetPosition();
    void leaveEditingIfNothingRemains();
    void dropTargetPosition(TargetPosition* position);
    void togglePinButton();
    void updateLocation_forContext(CLLocation* location, TQMContext* context);
    void dropEphemeralNearContextOfContext(TQMContext* context);
    void removeNearContextPinsOfContext(TQMContext* context);
    void showAlertCircleForView(NearContext* nearContext, MKAnnotationView* view);
    void hideAlertCircleForView(NearContext* nearContext, MKAnnotationView* view);
    void scheduleRegionUpdate();
    void scheduleCalloutPlacement();
    void cancelCalloutPlacement();
    void dismissCalloutPopovers(bool animated);
    void dismissResultsPopover(bool animated);
    bool locationServicesUsable() const;
    CLLocationCoordinate2D dropCoordinate() const;

    LocationManager* _locationManager = nullptr;
    Ref<CLLocation> _searchLocation;
    Ref<NearbyContextsManager> _nearbyContextsManager;
    bool _hasHeardFromNearbyContextsManager = false;
    bool _hasShiftingNearbyContexts = false;
    bool _locationShifted = false;
    MKCoordinateRegion _region = DefaultRegion;
    bool _shouldUpdateRegion = false;
    Ref<MKMapView> _mapView;
    Ref<UIView> _containerView;
    Ref<UIView> _mapContainerView;
    Ref<NearbyContextController> _listController;
    bool _showingList = false;
    Ref<InstructionView> _instructionView;
    Ref<ActionableInstructionView> _actionableInstructionView;
    Ref<UIView> _segmentButtonView;
    Ref<UIButton> _mapButton;
    Ref<UIButton> _listButton;
    NearbyTasksToolbarOutlets _toolbar;
    Ref<NSObject> _snippetExpansionDelegate;
    Ref<TargetPosition> _targetPosition;
    Ref<NearbyContextCandidateSearch> _candidateSearcher;
    Ref<NSMutableArray> _candidateLocations = NSMutableArray::array();
    Ref<NSString> _lastMapsSearchString;
    Ref<NSArray> _geocodings = NSArray::array();
    Ref<NSObject> _selectedCandidateLocation;
    NSInteger _locationType = 0;
    Ref<NSMutableArray> _ephemeralNearContexts = NSMutableArray::array();
    Ref<NearContextPopoverController> _nearPopoverController;
    Ref<CandidateLocationPopoverController> _candidatePopoverController;
    Ref<UIPopoverController> _geocodingResultsPopover;
    Ref<MKCircle> _overlay;
    Ref<RadiusOverlayView> _overlayView;
    Ref<TQMContext> _selectedContext;
    bool _rotationInProgress = false;
    bool _observingAuthorization = false;
    Ref<NSTimer> _regionUpdateTimer;
    Ref<NSTimer> _calloutPlacementTimer;
};
