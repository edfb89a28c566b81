// The nearby map's pins: their views, selection and callout popovers, the alert circle, the
// place search, the dropped pin and the giving of places to contexts.
#include <cmath>

#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/LabeledCellFunctions.h"
#include "app/Nearby/CandidateContext.h"
#include "app/Nearby/CandidateLocationPopoverController.h"
#include "app/Nearby/DraggableAnnotationView.h"
#include "app/Nearby/EditingContextTargetPosition.h"
#include "app/Nearby/GeocodingResultsController.h"
#include "app/Nearby/InstructionView.h"
#include "app/Nearby/NearContextPopoverController.h"
#include "app/Nearby/NearbyAddressFormatting.h"
#include "app/Nearby/NearbyContextAnnotationView.h"
#include "app/Nearby/NearbyContextController.h"
#include "app/Nearby/NearbyMapController.h"
#include "app/Nearby/RadiusOverlayView.h"
#include "platform/MapKit/MKLocalSearch.h"
#include "app/UIKit-Extensions/UIImage+TQMExtensions.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "platform/CoreLocation/CLPlacemark.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/MapKit/MKOverlay.h"
#include "platform/MapKit/MKPinAnnotationView.h"
#include "platform/MapKit/MKPlacemark.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIPopoverArrowDirection.h"

namespace {

// The context popover points at a 20 point square placed relative to the pin's point in the map. A
// pin at (300.4, 280.2) gives the rectangle (289, 315, 20, 20), because both coordinates are
// rounded down after the offset.
constexpr CGFloat ContextPopoverAnchorSize = 20;
constexpr CGPoint ContextPopoverAnchorOffset = {-11, 35};
constexpr CGFloat PlacePopoverHorizontalOffset = 8;
constexpr CGFloat PlacePopoverVerticalOffset = 15;
// The "Did you mean..." list.
constexpr CGSize ResultsPopoverSize = {320, 280};
// Added to the pin button's frame in the coordinates of the button's superview, before the
// conversion to the toolbar container: a frame at (400, 7) anchors the list at (348, 2).
constexpr CGPoint ResultsPopoverAnchorShift = {-52, -5};
// A placemark of the list has no region of its own here: the map shows this many metres of it.
constexpr CLLocationDistance PlacemarkRegionRadius = 1000;

// Answers null for an annotation that is not a near context. Callers must therefore compare the
// result with a context that is not null, or found places, the dropped pin and the device's
// position would all match.
TQMContext* contextOf(NSObject* annotation) {
    auto* nearContext = cast<NearContext>(annotation);
    return nearContext ? nearContext->context() : nullptr;
}

}  // namespace

// Builds a new array on each call, so the caller may change the map while walking it. Without a
// map the array is empty.
Ref<NSArray> NearbyMapController::nearContextAnnotations() const {
    Ref<NSMutableArray> nearContexts = NSMutableArray::array();
    if (_mapView)
        for (Ref<NSArray> all = _mapView->annotations(); const id& annotation : *all)
            if (cast<NearContext>(annotation.get()))
                nearContexts->addObject(annotation.get());
    return nearContexts;
}

// Takes the pins off the map only: _targetPosition, _candidateLocations and _ephemeralNearContexts
// keep their objects. The pins are collected first and removed in one call, so the map is not
// changed during the walk.
void NearbyMapController::removeAllAnnotations() {
    if (!_mapView)
        return;
    Ref<NSMutableArray> removed = NSMutableArray::array();
    for (Ref<NSArray> all = _mapView->annotations(); const id& annotation : *all)
        if (!cast<MKUserLocation>(annotation.get()))
            removed->addObject(annotation.get());
    _mapView->removeAnnotations(removed.get());
}

// Views.

Ref<MKAnnotationView> NearbyMapController::mapView_viewForAnnotation(MKMapView* map, NSObject* annotation) {
    // Answering no view makes the map draw its standard marker for the device's position.
    if (cast<MKUserLocation>(annotation))
        return nullptr;
    // Compared by identity, so only the position currently held in _targetPosition gets the
    // draggable pin. dropTargetPosition must therefore set the field before it adds the
    // annotation.
    if (annotation == _targetPosition.get()) {
        Ref<MKAnnotationView> view = map->dequeueReusableAnnotationViewWithIdentifier(TargetPositionReuseIdentifier);
        auto* pin = cast<DraggableAnnotationView>(view.get());
        Ref<DraggableAnnotationView> made = pin ? Ref<DraggableAnnotationView>(pin)
                                                : make<DraggableAnnotationView>(annotation, TargetPositionReuseIdentifier);
        // A dequeued view still carries the settings of its last annotation, so everything is set
        // again on both new and reused views.
        made->setAnnotation(annotation);
        made->setEnabled(true);
        made->setAnimatesDrop(true);
        made->setCanShowCallout(true);
        made->setPinColor(MKPinAnnotationColorPurple);
        // The button is made for this annotation. A tap on it arrives in
        // mapView_annotationView_calloutAccessoryControlTapped, which either assigns the bound
        // context or opens the place popover.
        made->setRightCalloutAccessoryView(TargetPositionCheckmarkButton(annotation).get());
        return made;
    }
    if (cast<CandidateContext>(annotation)) {
        Ref<MKAnnotationView> view = map->dequeueReusableAnnotationViewWithIdentifier(CandidateReuseIdentifier);
        Ref<MKPinAnnotationView> pin = cast<MKPinAnnotationView>(view.get());
        if (!pin)
            pin = make<MKPinAnnotationView>(annotation, CandidateReuseIdentifier);
        pin->setAnnotation(annotation);
        pin->setEnabled(true);
        pin->setAnimatesDrop(true);
        // A found place has no map callout, because selecting its pin opens the place popover
        // through _panMapForPlace instead.
        pin->setCanShowCallout(false);
        return pin;
    }
    if (auto* nearContext = cast<NearContext>(annotation)) {
        Ref<MKAnnotationView> view = map->dequeueReusableAnnotationViewWithIdentifier(NearContextReuseIdentifier);
        Ref<NearbyContextAnnotationView> bubble = cast<NearbyContextAnnotationView>(view.get());
        if (!bubble)
            bubble = make<NearbyContextAnnotationView>(annotation, NearContextReuseIdentifier);
        bubble->setAnnotation(annotation);
        // A reused bubble may have had its body hidden by _positionCalloutForSelectedAnnotation
        // and its background set by showAlertCircleForView. Without these resets another context
        // would show up with them.
        bubble->setBodyHidden(false);
        bubble->setAnnotationBackgroundImage(nullptr);
        bubble->setAnnotationImage(ContextAnnotationDotImage(nearContext->context()).get());
        return bubble;
    }
    return nullptr;
}

// Completes selections that had to wait for a view: setSelectedContext may run before the
// context's pin is on the map, and the pin is then selected here once its view is added.
void NearbyMapController::mapView_didAddAnnotationViews(MKMapView* map, NSArray* views) {
    bool selectedContextPin = false;
    for (const id& object : *views) {
        auto* view = cast<MKAnnotationView>(object.get());
        if (!view)
            continue;
        if (cast<MKUserLocation>(view->annotation())) {
            // Tapping this button leads to the place popover for the device's position, from where
            // that position can be given to a context.
            view->setRightCalloutAccessoryView(UIButton::buttonWithType(UIButtonTypeDetailDisclosure).get());
            continue;
        }
        // Only the first pin of the selected context in this batch is selected, even if the
        // context has several.
        if (!selectedContextPin && _selectedContext && contextOf(view->annotation()) == _selectedContext.get()) {
            selectedContextPin = true;
            _selectedCandidateLocation = view->annotation();
            map->selectAnnotation_animated(view->annotation(), false);
        }
    }
    // Done after the loop, so a dropped pin on the map takes the selection over a context pin and
    // opens its callout without a tap.
    if (_targetPosition && map->annotations()->containsObject(_targetPosition.get()))
        map->selectAnnotation_animated(_targetPosition.get(), true);
}

// Hands out the view that showAlertCircleForView prepared together with the circle. A circle that
// is no longer the current _overlay gets no view.
Ref<MKOverlayView> NearbyMapController::mapView_viewForOverlay(MKMapView*, NSObject* overlay) {
    return overlay == _overlay.get() ? Ref<MKOverlayView>(_overlayView.get()) : nullptr;
}

// Selection.

void NearbyMapController::mapView_didSelectAnnotationView(MKMapView*, MKAnnotationView* view) {
    _hideInstructions();
    // The class must match exactly, so a view of a subclass does not take this path. It reaches
    // the check below, which clears the selected context and opens no popover.
    if (view->objectClass() == MKPinAnnotationView::classObject()) {
        _selectedCandidateLocation = view->annotation();
        _panMapForPlace();
        _selectedContext = nullptr;
        return;
    }
    auto* nearContext = cast<NearContext>(view->annotation());
    if (!cast<NearbyContextAnnotationView>(view) || !nearContext) {
        _selectedContext = nullptr;
        return;
    }
    // The selection is stored before the pan, because _panMapForContext and the later popover
    // placement both read it from the field rather than taking it as an argument.
    _selectedCandidateLocation = nearContext;
    _panMapForContext();
    showAlertCircleForView(nearContext, view);
}

void NearbyMapController::mapView_didDeselectAnnotationView(MKMapView*, MKAnnotationView* view) {
    auto* bubble = cast<NearbyContextAnnotationView>(view);
    auto* nearContext = cast<NearContext>(view->annotation());
    // A view that is not a context bubble has no hidden body and no alert circle to restore, so
    // only the selected context is cleared.
    if (!bubble || !nearContext) {
        _selectedContext = nullptr;
        return;
    }
    _hideInstructions();
    // Undoes the hiding done while the popover stood in for the bubble.
    bubble->setBodyHidden(false);
    // Both fields are cleared only if they still refer to this pin. A selection that has already
    // moved on to another pin or context is kept.
    if (_selectedCandidateLocation.get() == nearContext)
        _selectedCandidateLocation = nullptr;
    if (_selectedContext && _selectedContext.get() == nearContext->context())
        _selectedContext = nullptr;
    hideAlertCircleForView(nearContext, view);
}

// Shows the area in which the context alerts, if reminders are enabled, the context has a fixed
// place and its trigger is not 0. It also drops a selected context that is not the one whose pin
// was tapped.
void NearbyMapController::showAlertCircleForView(NearContext* nearContext, MKAnnotationView* view) {
    TQMContext* context = nearContext->context();
    if (!LocationManager::locationRemindersEnabled() || !context) {
        _selectedContext = nullptr;
        return;
    }
    if (_selectedContext && _selectedContext.get() != context)
        _selectedContext = nullptr;
    const NSInteger trigger = locationNotificationTrigger(context);
    if (!isFixedLocationType(context) || trigger == 0)
        return;
    // Where monitored regions have fixed sizes, the area is drawn as an image behind the bubble
    // and no overlay is added. hideAlertCircleForView clears that image, so it needs no record
    // here.
    if (LocationManager::usesFixedRegionSizesForRegionMonitoring()) {
        if (auto* bubble = cast<NearbyContextAnnotationView>(view))
            bubble->setAnnotationBackgroundImage(NearbyContextOverlayImage(context).get());
        return;
    }
    // Circle and view must both be in their fields before addOverlay, because the map then asks
    // mapView_viewForOverlay, which compares with _overlay and answers _overlayView.
    _overlay = MKCircle::circleWithCenterCoordinate_radius(nearContext->coordinate(),
                                                           ContextNotificationRadiusInMeters(context));
    _overlayView = make<RadiusOverlayView>(_overlay.get());
    _overlayView->setLocationNotificationTrigger(trigger);
    // The identifier ties the drawn circle to its context; hideAlertCircleForView finds the
    // circles to remove by it.
    _overlayView->setIdentifier(cast<NSString>(context->valueForKey(TQMPersistentIdentifierKey)).get());
    _mapView->addOverlay(_overlay.get());
}

// Removes each circle drawn for the context, matched by persistent identifier and not by object,
// so a circle that is no longer in _overlay goes as well.
void NearbyMapController::hideAlertCircleForView(NearContext* nearContext, MKAnnotationView* view) {
    if (auto* bubble = cast<NearbyContextAnnotationView>(view))
        bubble->setAnnotationBackgroundImage(nullptr);
    TQMContext* context = nearContext->context();
    Ref<NSString> identifier = context ? cast<NSString>(context->valueForKey(TQMPersistentIdentifierKey)) : nullptr;
    if (!identifier)
        return;
    for (Ref<NSArray> all = _mapView->overlays(); const id& overlay : *all) {
        auto* drawn = cast<RadiusOverlayView>(_mapView->viewForOverlay(overlay.get()));
        if (drawn && drawn->identifier() && drawn->identifier()->isEqualToString(identifier.get()))
            _mapView->removeOverlay(overlay.get());
    }
    // The fields are released only when their circle has left the map. If _overlay belongs to
    // another context and is still shown, it stays.
    if (_overlay && !_mapView->overlays()->containsObject(_overlay.get())) {
        _overlay = nullptr;
        _overlayView = nullptr;
    }
}

// Brings the map to a context: leaves the list, closes the context popover, ends editing, then
// selects the context's pin and zooms to it. If the context has no pin yet, the field alone is set
// and mapView_didAddAnnotationViews selects the pin when it appears. Setting the same context
// again does nothing.
void NearbyMapController::setSelectedContext(TQMContext* context) {
    if (context == _selectedContext.get())
        return;
    _selectedContext = context;
    if (_showingList)
        showMap(nullptr);
    if (_nearPopoverController)
        _nearPopoverController->dismissPopoverAnimated(false);
    setEditing_animated(false, false);
    if (!context || !_mapView)
        return;
    for (Ref<NSArray> all = _mapView->annotations(); const id& annotation : *all) {
        if (contextOf(annotation.get()) != context)
            continue;
        _selectedCandidateLocation = annotation.get();
        _mapView->selectAnnotation_animated(annotation.get(), false);
        _shouldUpdateRegion = false;
        // Four radii are twice the circle's diameter, so the circle fills about half the span. A
        // radius of 200 m gives a span of 800 m around a circle 400 m wide.
        const CLLocationDistance span = 4 * ContextNotificationRadiusInMeters(context);
        _mapView->setRegion(MKCoordinateRegionMakeWithDistance(cast<NearContext>(annotation.get())->coordinate(), span,
                                                               span));
        return;
    }
}

// Pans and callout popovers.

CGPoint NearbyMapController::contextPanOffsetForPoint(CGPoint point) const {
    // The offset is how far the pin should move on screen, positive to the right and down. With a
    // map 768 points wide, a pin at x = 100 gets 80 and lands at 180; one at x = 700 gets 768 -
    // 180 - 700 = -112 and lands at 588. Between 180 and 588 it is not moved sideways.
    const CGFloat width = _mapView ? _mapView->bounds().size.width : 0;
    CGFloat dx = 0;
    if (point.x < ContextPanInset)
        dx = ContextPanInset - point.x;
    else if (point.x > width - ContextPanInset)
        dx = width - ContextPanInset - point.x;
    // The added slack works together with the threshold in _panMapByOffset. A pin at y = 280 gives
    // 5 and one at y = 290 gives -5, and both count as close enough; a pin at y = 500 gives -215
    // and is moved to 285.
    return CGPointMake(dx, std::ceil(ContextPanTop - point.y) + PanSlack);
}

CGPoint NearbyMapController::placePanOffsetForPoint(CGPoint point) const {
    const CGRect bounds = _mapView ? _mapView->bounds() : CGRectZero;
    // A pin within 25 points of the middle is moved 25 to the right, and others are not moved
    // sideways. On a map 768 points wide a pin at x = 390 goes to 415.
    const CGFloat dx = std::fabs(point.x - CGRectGetMidX(bounds)) <= PlacePanMiddleBand ? PlacePanMiddleBand : 0;
    // The target height is the middle of the area above a keyboard, whether or not one is showing.
    // With a map 960 points high in portrait this is (960 - 264) / 2 = 348, so a pin at y = 500
    // gets -152 + 5 = -147.
    const CGFloat keyboard =
        UIInterfaceOrientationIsLandscape(interfaceOrientation()) ? KeyboardHeightLandscape : KeyboardHeightPortrait;
    return CGPointMake(dx, std::ceil((bounds.size.height - keyboard) / 2 - point.y) + PanSlack);
}

void NearbyMapController::_panMapByOffset(CGPoint offset) {
    // Within the slack in both directions the map stays put and the popover is placed at once.
    // Without this shortcut a pin already in position would still cause a small pan and a delay.
    if (std::fabs(offset.x) <= PanSlack && std::fabs(offset.y) <= PanSlack) {
        _positionCalloutForSelectedAnnotation();
        return;
    }
    const CGRect bounds = _mapView->bounds();
    // To move the content by an offset, the map's centre goes the opposite way. With bounds of 768
    // by 960 and the offset (80, -215), the new centre is the place now shown at (304, 695).
    const CGPoint centre = CGPointMake(CGRectGetMidX(bounds) - offset.x, CGRectGetMidY(bounds) - offset.y);
    _mapView->setCenterCoordinate_animated(_mapView->convertPoint_toCoordinateFromView(centre, _mapView.get()), true);
    // The pan is animated, so the popover cannot be placed yet. The pin's point is computed again
    // when the timer fires.
    scheduleCalloutPlacement();
}

void NearbyMapController::_panMapForContext() {
    // Acts on the stored selection, so callers must set _selectedCandidateLocation first. Without
    // a selection or a map neither a pan nor a popover follows. _panMapForPlace follows the same
    // rule with the offsets for places.
    MKAnnotation* selected = MKAnnotationOf(_selectedCandidateLocation.get());
    if (!selected || !_mapView)
        return;
    _panMapByOffset(contextPanOffsetForPoint(_mapView->convertCoordinate_toPointToView(selected->coordinate(), _mapView.get())));
}

void NearbyMapController::_panMapForPlace() {
    MKAnnotation* selected = MKAnnotationOf(_selectedCandidateLocation.get());
    if (!selected || !_mapView)
        return;
    _panMapByOffset(placePanOffsetForPoint(_mapView->convertCoordinate_toPointToView(selected->coordinate(), _mapView.get())));
}

// At most one placement is pending: scheduling again cancels the earlier one, so the delay counts
// from the latest pan. The block captures the controller without holding it, so the timer must be
// cancelled before the controller goes away.
void NearbyMapController::scheduleCalloutPlacement() {
    cancelCalloutPlacement();
    _calloutPlacementTimer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(
        CalloutPlacementDelay, false, [this](NSTimer*) {
            // The fired timer is forgotten before the placement runs, so a placement scheduled
            // from within it would not be wiped out afterwards.
            _calloutPlacementTimer = nullptr;
            _positionCalloutForSelectedAnnotation();
        });
}

void NearbyMapController::cancelCalloutPlacement() {
    if (_calloutPlacementTimer)
        _calloutPlacementTimer->invalidate();
    _calloutPlacementTimer = nullptr;
}

// Opens the popover for whatever is selected at this moment, which may differ from what was
// selected when the pan began. If the selection was cleared in the meantime, nothing opens.
void NearbyMapController::_positionCalloutForSelectedAnnotation() {
    NSObject* selected = _selectedCandidateLocation.get();
    MKAnnotation* annotation = MKAnnotationOf(selected);
    if (!annotation || !_mapView)
        return;
    const CGPoint point = _mapView->convertCoordinate_toPointToView(annotation->coordinate(), _mapView.get());
    if (auto* nearContext = cast<NearContext>(selected)) {
        // The popover takes the place of the bubble's body, which
        // mapView_didDeselectAnnotationView shows again.
        if (auto* bubble = cast<NearbyContextAnnotationView>(_mapView->viewForAnnotation(nearContext)))
            bubble->setBodyHidden(true);
        if (!_nearPopoverController)
            _nearPopoverController = make<NearContextPopoverController>();
        _nearPopoverController->setParentController(this);
        _nearPopoverController->setNearContext(nearContext);
        _nearPopoverController->presentPopoverFromRect(
            CGRectMake(std::floor(point.x + ContextPopoverAnchorOffset.x), std::floor(point.y + ContextPopoverAnchorOffset.y),
                       ContextPopoverAnchorSize, ContextPopoverAnchorSize));
        return;
    }
    if (!_candidatePopoverController)
        _candidatePopoverController = make<CandidateLocationPopoverController>();
    _candidatePopoverController->setParentController(this);
    // Despite the setter's name, this is a found place, a dropped pin or the device's position;
    // near contexts have returned above.
    _candidatePopoverController->setNearContext(selected);
    CGFloat below = PlacePopoverVerticalOffset;
    // The distance below the device's position follows the size of its marker: a view 20 points
    // high gives 40. If the map has no view for it, the usual 15 remains.
    if (cast<MKUserLocation>(selected))
        if (MKAnnotationView* position = _mapView->viewForAnnotation(selected))
            below = 2 * position->frame().size.height;
    // The one point anchor sits on the side of the pin that faces the middle of the map: to the
    // right in the left half, to the left in the right half. A pin at x = 100.2 in the left half
    // gives 109.
    const bool leftHalf = point.x <= CGRectGetMidX(_mapView->bounds());
    const CGFloat x = leftHalf ? std::ceil(point.x + PlacePopoverHorizontalOffset)
                               : std::ceil(point.x - PlacePopoverHorizontalOffset);
    _candidatePopoverController->presentPopoverFromRect(CGRectMake(x, std::ceil(point.y + below), 1, 1));
}

// Deselecting the pins runs mapView_didDeselectAnnotationView, which brings back the bubble's body
// and removes the alert circle. The selection is cleared afterwards for pins that are not context
// bubbles, since that method leaves it alone for them.
void NearbyMapController::willDismissCalloutPopover(NSObject*) {
    if (_mapView)
        for (Ref<NSArray> all = _mapView->selectedAnnotations(); const id& selected : *all)
            _mapView->deselectAnnotation_animated(selected.get(), false);
    _selectedCandidateLocation = nullptr;
}

// Both controllers are released, so the next selection makes a new one in
// _positionCalloutForSelectedAnnotation.
void NearbyMapController::didDismissCalloutPopover(NSObject*) {
    _nearPopoverController = nullptr;
    _candidatePopoverController = nullptr;
}

// Closes the popovers from this side. The parent link and the platform delegate are cut before
// each one closes, so that closing does not report back here, and the local references keep the
// controllers alive until the loop is done.
void NearbyMapController::dismissCalloutPopovers(bool animated) {
    Ref<NearContextPopoverController> near = _nearPopoverController;
    Ref<CandidateLocationPopoverController> place = _candidatePopoverController;
    for (BaseLocationPopoverController* popover : {static_cast<BaseLocationPopoverController*>(near.get()),
                                                   static_cast<BaseLocationPopoverController*>(place.get())}) {
        if (!popover)
            continue;
        popover->setParentController(nullptr);
        if (UIPopoverController* platform = popover->popoverController()) {
            platform->setDelegate(nullptr);
            platform->dismissPopoverAnimated(animated);
        }
    }
    _nearPopoverController = nullptr;
    _candidatePopoverController = nullptr;
}

void NearbyMapController::mapView_annotationView_calloutAccessoryControlTapped(MKMapView* map, MKAnnotationView* view,
                                                                               UIControl*) {
    NSObject* annotation = view->annotation();
    // Assigning a place can take the pin off the map and release it, yet the annotation is still
    // needed for the deselection at the end.
    Ref<NSObject> hold = annotation;
    // A pin dropped for a particular context already knows its target, so the checkmark assigns
    // the place at once, without the popover in which a context is picked.
    if (auto* bound = cast<EditingContextTargetPosition>(annotation)) {
        Ref<TQMContext> context = bound->context();
        setDroppedPinContext(context.get());
    } else {
        // For other annotations the pan ends in the place popover. The deselection below closes
        // the map's own callout, which would otherwise stand beside it.
        _selectedCandidateLocation = annotation;
        _panMapForPlace();
    }
    map->deselectAnnotation_animated(annotation, false);
}

// The place search.

void NearbyMapController::searchBarTextDidBeginEditing(UISearchBar*) { dismissResultsPopover(true); }

void NearbyMapController::searchBar_textDidChange(UISearchBar* searchBar, NSString*) {
    // The button belongs to the results of the last search, which no longer fit once the text
    // changes.
    searchBar->setShowsSearchResultsButton(false);
}

void NearbyMapController::searchBarSearchButtonClicked(UISearchBar* searchBar) {
    searchBar->setShowsSearchResultsButton(false);
    setLastMapsSearchString(searchBar->text());
    // The search runs on the stored string, which must be set first. updateLocation_forContext
    // later saves the same string as the place of a context assigned by search.
    startSearchForText(_lastMapsSearchString.get());
    searchBar->resignFirstResponder();
}

void NearbyMapController::searchBarTextDidEndEditing(UISearchBar* searchBar) {
    // Ending with text in the field leaves the found places alone, as when the search button gives
    // up the keyboard. Only an empty field counts as clearing the search.
    NSString* text = searchBar->text();
    if (text && text->length() > 0)
        return;
    searchBar->resignFirstResponder();
    _lastMapsSearchString = nullptr;
    searchBar->setShowsSearchResultsButton(false);
    removeFoundPlaces();
    // Editing goes on if a dropped pin is still on the map.
    leaveEditingIfNothingRemains();
}

void NearbyMapController::startSearchForText(NSString* text) {
    _hideInstructions();
    removeFoundPlaces();
    setEditing_animated(true, false);
    // The searcher is made on the first search and reused, with this controller as its delegate.
    if (!_candidateSearcher) {
        _candidateSearcher = make<NearbyContextCandidateSearch>();
        _candidateSearcher->setDelegate(this);
    }
    // Choices from an earlier search are dropped before the new one starts, so the results button
    // cannot list them.
    _geocodings = NSArray::array();
    _showInstruction_featured_animating(AppLocalizedString(NearbySearchingText).get(), false, true);
    _candidateSearcher->startAmbiguousSearch_relativeToRegion(text, _mapView->region());
}

void NearbyMapController::candidateSearch_didFindPlacemarks_boundingRegion(NearbyContextCandidateSearch*,
                                                                           NSArray* mapItems,
                                                                           MKCoordinateRegion boundingRegion) {
    hidePlainInstruction();
    for (const id& object : *mapItems) {
        auto* item = cast<MKMapItem>(object.get());
        // An item without a placemark or location has no coordinate for a pin and is skipped.
        MKPlacemark* placemark = item ? item->placemark() : nullptr;
        if (!placemark || !placemark->location())
            continue;
        Ref<CandidateContext> place = make<CandidateContext>(item->name(), NearbyOneLinePlacemarkAddress(placemark).get(),
                                                             placemark->location()->coordinate());
        // Places are appended here; startSearchForText has already emptied the array. The array is
        // also the record removeFoundPlaces uses to take the pins off the map again.
        _candidateLocations->addObject(place.get());
        _mapView->addAnnotation(place.get());
    }
    // The map moves only if there is a place to show and the region is usable; otherwise the user
    // keeps the current view.
    if (_candidateLocations->count() > 0 && NearbyMapRegionIsValid(boundingRegion))
        _mapView->setRegion_animated(boundingRegion, true);
}

// Ends the searching bubble for any error. Only MapKit's "placemark not found" error leads to a
// message; after other errors the bubble just disappears.
void NearbyMapController::candidateSearch_didFailWithError(NearbyContextCandidateSearch* search, NSError* error) {
    hidePlainInstruction();
    // A search that found nothing says so, rather than leaving the user with an empty map.
    if (search && error && error->domain()->isEqualToString(MKErrorDomain) && error->code() == MKErrorPlacemarkNotFound)
        candidateSearchFoundNoResultsForSearch(search);
}

void NearbyMapController::candidateSearchFoundNoResultsForSearch(NearbyContextCandidateSearch* search) {
    hidePlainInstruction();
    _showInstruction_featured_animating(
        NSString::stringWithFormat(AppLocalizedString(NS("No results found for %@")).get(), search->query()).get(), true,
        false);
}

void NearbyMapController::candidateSearch_didFindAmbigousGeocodingResults(NearbyContextCandidateSearch*,
                                                                          NSArray* results) {
    // A missing result becomes an empty array, since later code asks _geocodings for its count
    // without a check. Only the button appears now; the list opens when it is tapped.
    _geocodings = results ? results : NSArray::array().get();
    if (_toolbar.searchBar)
        _toolbar.searchBar->setShowsSearchResultsButton(true);
}

void NearbyMapController::searchBarResultsListButtonClicked(UISearchBar* searchBar) {
    if (_geocodings->count() == 0) {
        searchBar->setShowsSearchResultsButton(false);
        return;
    }
    dismissResultsPopover(false);
    Ref<GeocodingResultsController> list = make<GeocodingResultsController>();
    list->setResults(_geocodings.get());
    // As the table's delegate this controller receives the choice in
    // tableView_didSelectRowAtIndexPath, whose row is an index into the same _geocodings array.
    list->tableView()->setDelegate(this);
    list->setContentSizeForViewInPopover(ResultsPopoverSize);
    _geocodingResultsPopover = make<UIPopoverController>(list.get());
    _geocodingResultsPopover->setDelegate(this);
    _geocodingResultsPopover->setPopoverContentSize(ResultsPopoverSize);
    UIButton* pin = _toolbar.pinButton.get();
    if (!pin || !_toolbar.container)
        return;
    const CGRect anchor = CGRectOffset(pin->frame(), ResultsPopoverAnchorShift.x, ResultsPopoverAnchorShift.y);
    _geocodingResultsPopover->presentPopoverFromRect_inView_permittedArrowDirections_animated(
        pin->superview()->convertRect_toView(anchor, _toolbar.container.get()), _toolbar.container.get(),
        UIPopoverArrowDirectionUp, true);
}

void NearbyMapController::tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    // A choice counts only while the list is on screen, so a late tap on a closing list is
    // ignored.
    if (!_geocodingResultsPopover || !_geocodingResultsPopover->isPopoverVisible())
        return;
    const NSInteger index = row(indexPath);
    auto* placemark = index >= 0 && index < static_cast<NSInteger>(_geocodings->count())
                          ? cast<CLPlacemark>(_geocodings->objectAtIndex(index))
                          : nullptr;
    if (!placemark || !placemark->location())
        return;
    // A placemark without a name is titled with its address, so the pin and the search field have
    // some text.
    Ref<NSString> title = placemark->name();
    if (!title || title->length() == 0)
        title = NearbyOneLinePlacemarkAddress(placemark);
    // The chosen place replaces the places found so far; it becomes the only entry in
    // _candidateLocations.
    removeFoundPlaces();
    Ref<CandidateContext> place =
        make<CandidateContext>(title.get(), NearbyOneLinePlacemarkAddress(placemark).get(), placemark->location()->coordinate());
    _candidateLocations->addObject(place.get());
    _mapView->addAnnotation(place.get());
    // The constant is passed as the full span in both directions, so the map shows about 500 m on
    // each side of the place.
    _mapView->setRegion_animated(MKCoordinateRegionMakeWithDistance(place->coordinate(), PlacemarkRegionRadius,
                                                                    PlacemarkRegionRadius),
                                 true);
    if (_toolbar.searchBar) {
        _toolbar.searchBar->setText(title.get());
        _toolbar.searchBar->setShowsSearchResultsButton(false);
    }
    // The title becomes the search string, so a context given this place by search stores the
    // chosen name and not the ambiguous text that was typed.
    setLastMapsSearchString(title.get());
    dismissResultsPopover(true);
}

void NearbyMapController::searchBarResultsClearButtonClicked(NSObject*) {
    if (_toolbar.searchBar) {
        _toolbar.searchBar->setText(NS(""));
        // Called directly so that clearing works even if the field is not being edited; it removes
        // the places and may leave editing.
        searchBarTextDidEndEditing(_toolbar.searchBar.get());
    }
    dismissResultsPopover(true);
}

void NearbyMapController::popoverControllerDidDismissPopover(UIPopoverController* popover) {
    if (popover == _geocodingResultsPopover.get())
        _geocodingResultsPopover = nullptr;
}

void NearbyMapController::dismissResultsPopover(bool animated) {
    if (!_geocodingResultsPopover)
        return;
    Ref<UIPopoverController> popover = _geocodingResultsPopover;
    // The field is emptied and the delegate cut before closing, so
    // popoverControllerDidDismissPopover is not involved. The local reference keeps the popover
    // alive through the call.
    _geocodingResultsPopover = nullptr;
    popover->setDelegate(nullptr);
    popover->dismissPopoverAnimated(animated);
}

void NearbyMapController::removeFoundPlaces() {
    // The pins must leave the map before the array is emptied, because the array is what tells
    // which pins came from the search. Context pins and the dropped pin stay.
    if (_mapView)
        _mapView->removeAnnotations(_candidateLocations.get());
    _candidateLocations->removeAllObjects();
}

// The dropped pin.

CLLocationCoordinate2D NearbyMapController::dropCoordinate() const {
    // The device's position is used only if it is visible and known. Otherwise the pin drops at
    // the centre of the map, so in either case it appears where the user is looking.
    if (_mapView->isUserLocationVisible() && _mapView->userLocation()->location())
        return _mapView->userLocation()->coordinate();
    return _mapView->centerCoordinate();
}

// Makes the given position the current dropped pin. The field takes ownership first, since dropPin
// passes an object held only by a temporary, and it must be set before addAnnotation for
// mapView_viewForAnnotation to recognise the pin. Callers remove an earlier pin themselves.
void NearbyMapController::dropTargetPosition(TargetPosition* position) {
    _hideInstructions();
    _targetPosition = position;
    _targetPosition->setDelegate(this);
    _targetPosition->setCoordinate(dropCoordinate());
    setEditing_animated(true, false);
    _mapView->addAnnotation(_targetPosition.get());
}

// Also works when no pin exists; the button is then just set back to unselected, so that it agrees
// with the map.
void NearbyMapController::removeTargetPosition() {
    if (_targetPosition) {
        _targetPosition->setDelegate(nullptr);
        if (_mapView)
            _mapView->removeAnnotation(_targetPosition.get());
    }
    _targetPosition = nullptr;
    if (_toolbar.pinButton)
        _toolbar.pinButton->setSelected(false);
}

void NearbyMapController::leaveEditingIfNothingRemains() {
    // The map is asked too, because the field can still hold a position whose pin has already been
    // taken off, for example by removeAllAnnotations.
    const bool pinShown = _targetPosition && _mapView && _mapView->annotations()->containsObject(_targetPosition.get());
    if (_candidateLocations->count() == 0 && !pinShown)
        setEditing_animated(false, false);
}

void NearbyMapController::togglePinButton() {
    if (_toolbar.pinButton)
        _toolbar.pinButton->setSelected(!_toolbar.pinButton->isSelected());
}

void NearbyMapController::dropPin(NSObject*) {
    // The button's selected state is the switch: it is flipped first, and the new state decides
    // between dropping a pin and taking it away. Without a button the pin is taken away.
    togglePinButton();
    if (_toolbar.pinButton && _toolbar.pinButton->isSelected()) {
        // The old pin is removed here step by step, because removeTargetPosition would also
        // unselect the button that has just been selected.
        if (_targetPosition) {
            _targetPosition->setDelegate(nullptr);
            _mapView->removeAnnotation(_targetPosition.get());
        }
        dropTargetPosition(make<TargetPosition>().get());
        return;
    }
    removeTargetPosition();
    leaveEditingIfNothingRemains();
}

void NearbyMapController::navigateDroppingPinForContext(NSObject* controller, NSObject* context) {
    contextLocationControllerNavigateToNearbyMapController_droppingPinForContext(
        cast<ContextLocationController>(controller), cast<TQMContext>(context));
}

void NearbyMapController::contextLocationControllerNavigateToNearbyMapController_droppingPinForContext(
    ContextLocationController*, TQMContext* context) {
    // The pin and its button belong to the map, so the list gives way first.
    if (_showingList)
        showMap(nullptr);
    togglePinButton();
    // The request goes through the same switch as dropPin. If a pin is already out, the request
    // takes it away, whichever context it was meant for. Unlike in dropPin, a pin is dropped when
    // there is no button.
    if (_toolbar.pinButton && !_toolbar.pinButton->isSelected()) {
        removeTargetPosition();
        leaveEditingIfNothingRemains();
        return;
    }
    if (_targetPosition) {
        _targetPosition->setDelegate(nullptr);
        _mapView->removeAnnotation(_targetPosition.get());
    }
    // This kind of position carries its context, so the checkmark in its callout can assign the
    // place directly.
    Ref<EditingContextTargetPosition> pin = make<EditingContextTargetPosition>();
    pin->setContext(context);
    dropTargetPosition(pin.get());
    if (_nearPopoverController)
        _nearPopoverController->dismissPopoverAnimated(false);
}

void NearbyMapController::targetPositionDidGeoCode(TargetPosition* position) {
    if (!_mapView || !_mapView->annotations()->containsObject(position))
        return;
    // Selecting again makes the callout appear anew with the address just found. Both steps go
    // without animation, so the change does not look like a closing and reopening. A position that
    // has left the map by now is ignored.
    _mapView->deselectAnnotation_animated(position, false);
    _mapView->selectAnnotation_animated(position, false);
}

// Giving a context a place.

void NearbyMapController::setAssignCandidateLocationToContext(TQMContext* context) {
    MKAnnotation* selected = MKAnnotationOf(_selectedCandidateLocation.get());
    // The location type must have been set before the context is written, since it decides how the
    // place is stored. With type 0 or no selected pin nothing happens.
    if (!selected || _locationType == 0)
        return;
    const CLLocationCoordinate2D at = selected->coordinate();
    updateLocation_forContext(make<CLLocation>(at.latitude, at.longitude).get(), context);
}

void NearbyMapController::setDroppedPinContext(TQMContext* context) {
    _locationType = TQMContextLocationTypeExact;
    // Without a dropped pin the location stays null, which updateLocation_forContext treats as a
    // cancelled assignment: it clears the selection and leaves editing. setUserLocationContext
    // relies on the same when the device's position is unknown.
    Ref<CLLocation> location;
    if (_targetPosition)
        location = make<CLLocation>(_targetPosition->coordinate().latitude, _targetPosition->coordinate().longitude);
    updateLocation_forContext(location.get(), context);
}

void NearbyMapController::setUserLocationContext(TQMContext* context) {
    _locationType = TQMContextLocationTypeExact;
    Ref<CLLocation> location = _mapView ? _mapView->userLocation()->location() : nullptr;
    updateLocation_forContext(location.get(), context);
}

void NearbyMapController::updateLocation_forContext(CLLocation* location, TQMContext* context) {
    // Keeps the controller alive while popovers close and editing ends.
    Ref<NearbyMapController> hold = this;
    // Clears what belongs to one assignment. On the successful path it runs last, because the
    // location type is still needed to choose how the place is stored.
    auto finish = [this] {
        _selectedCandidateLocation = nullptr;
        _locationType = 0;
        if (_candidatePopoverController)
            _candidatePopoverController->dismissPopoverAnimated(false);
    };
    if (!context || !location) {
        finish();
        setEditing_animated(false, false);
        return;
    }
    // Must be read before the place is changed below; afterwards the context has a place in either
    // branch.
    const bool hadOwnPlace = ::locationType(context) != TQMContextLocationTypeNone;
    Ref<NearContext> nearContext;
    if (_locationType == TQMContextLocationTypeExact) {
        setLocation(context, nullptr);
        setLocation(context, location);
        nearContext = make<NearContext>(context, location, nullptr);
    } else if (_locationType == TQMContextLocationTypeSearch) {
        // A place by search stores the search text and no coordinate of its own, so an earlier
        // fixed location is cleared first.
        setLocation(context, nullptr);
        setLocationSearch(context, _lastMapsSearchString.get());
        Ref<CLLocation> shownAt = location;
        // The probe only serves to ask whether the context has something to show at the tapped
        // place. If so, the pin goes to the first found place, which need not be the tapped one;
        // if not, it stays at the tapped place.
        Ref<NearContext> probe = make<NearContext>(context, location, nullptr);
        if (_nearContextHasSomethingToShow(probe.get()) && _candidateLocations->count() > 0) {
            const CLLocationCoordinate2D first = cast<CandidateContext>(_candidateLocations->objectAtIndex(0))->coordinate();
            shownAt = make<CLLocation>(first.latitude, first.longitude);
        }
        nearContext = make<NearContext>(context, shownAt.get(), nullptr);
    } else {
        return;
    }
    EditorSetUndoActionName(NS("Set Location"));
    nearContext->setStartLocation(_searchLocation.get());
    // Distances are measured from where the contexts were searched, not from the centre of the
    // map. Without a search location the distance is left unset.
    if (_searchLocation && nearContext->contextLocation())
        nearContext->setDistance(nearContext->contextLocation()->distanceFromLocation(_searchLocation.get()));
    // The old pins go before the new one is added, or the context would appear at both its former
    // and its new place.
    if (hadOwnPlace)
        removeNearContextPinsOfContext(context);
    setEditing_animated(false, false);
    addEditedMKAnnotation(nearContext.get());
    finish();
}

// The context must not be null, because contextOf answers null for other kinds of annotation and
// these would be removed too.
void NearbyMapController::removeNearContextPinsOfContext(TQMContext* context) {
    Ref<NSMutableArray> removed = NSMutableArray::array();
    for (Ref<NSArray> all = _mapView->annotations(); const id& annotation : *all)
        if (contextOf(annotation.get()) == context)
            removed->addObject(annotation.get());
    _mapView->removeAnnotations(removed.get());
}

void NearbyMapController::dropEphemeralNearContextOfContext(TQMContext* context) {
    // Walks from the end, so a removal does not shift entries still to be visited. With three
    // entries it visits 2, 1 and 0; counting down to 1 and subtracting inside keeps the unsigned
    // index from wrapping below zero.
    for (NSUInteger index = _ephemeralNearContexts->count(); index > 0; --index)
        if (contextOf(_ephemeralNearContexts->objectAtIndex(index - 1)) == context)
            _ephemeralNearContexts->removeObjectAtIndex(index - 1);
}

void NearbyMapController::addEditedMKAnnotation(NearContext* nearContext) {
    TQMContext* context = nearContext ? nearContext->context() : nullptr;
    // Without a lasting place of its own a context gets no pin, and an entry kept from an earlier
    // edit is dropped.
    if (!nearContext || !context || nearContext->hasTransientLocation() ||
        ::locationType(context) == TQMContextLocationTypeNone) {
        if (context)
            dropEphemeralNearContextOfContext(context);
        return;
    }
    // A context with nothing to show still gets its pin and is also kept in the ephemeral list.
    // Removing its older entry first leaves one entry per context, with the latest place.
    if (!_nearContextHasSomethingToShow(nearContext)) {
        dropEphemeralNearContextOfContext(context);
        _ephemeralNearContexts->addObject(nearContext);
    }
    _mapView->addAnnotation(nearContext);
    zoomToFitCoordinate(nearContext->coordinate());
}

void NearbyMapController::zoomToFitCoordinate(CLLocationCoordinate2D coordinate) {
    const CGPoint point = _mapView->convertCoordinate_toPointToView(coordinate, _mapView.get());
    // A coordinate already in view does not move the map.
    if (CGRectContainsPoint(_mapView->bounds(), point))
        return;
    const CLLocationCoordinate2D centre = _mapView->centerCoordinate();
    // The new region is centred halfway between the old centre and the coordinate and spans just
    // their difference, so both lie on its edge. From the centre (47, -122) to (49, -120) it is
    // centred on (48, -121) with spans of 2 degrees.
    const MKCoordinateRegion region = {
        {(centre.latitude + coordinate.latitude) / 2, (centre.longitude + coordinate.longitude) / 2},
        {std::fabs(centre.latitude - coordinate.latitude), std::fabs(centre.longitude - coordinate.longitude)}};
    _mapView->setRegion_animated(region, true);
}

void NearbyMapController::contextLocationController_didChangeLocation_forContext(ContextLocationController*,
                                                                                 CLLocation* location,
                                                                                 TQMContext* context) {
    // The selected pin still stands at the old place, so it is removed before a new one is added.
    if (NSObject* selected = _selectedCandidateLocation.get())
        _mapView->removeAnnotation(selected);
    Ref<NearContext> nearContext = NearContext::nearContextWithContext_delegate(context, nullptr);
    if (nearContext && location) {
        nearContext->setContextLocation(location);
        nearContext->setStartLocation(_searchLocation.get());
        if (_searchLocation)
            nearContext->setDistance(location->distanceFromLocation(_searchLocation.get()));
    }
    // addEditedMKAnnotation receives null in this case and cannot tell which context is meant, so
    // the ephemeral entry is dropped here.
    if (!nearContext && context)
        dropEphemeralNearContextOfContext(context);
    addEditedMKAnnotation(nearContext.get());
    // Once the context has a place, the popover closes and the selection is reset. If its place
    // was taken away, the popover and the selection stay as they are.
    if (context && ::locationType(context) != TQMContextLocationTypeNone) {
        if (_nearPopoverController)
            _nearPopoverController->dismissPopoverAnimated(true);
        _selectedCandidateLocation = nullptr;
        _locationType = 0;
    }
}
