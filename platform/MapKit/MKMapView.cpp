/*
 * Shows one rectangle of the map plane and places everything else from it. Setting a region,
 * animating and panning all end in storing a new visible rectangle and asking for layout; the
 * layout pass then positions the graticule, overlays, annotation views and callout. Views are
 * requested from the delegate during that pass, not when an annotation or overlay is added.
 * Annotation views no longer wanted are queued by reuse identifier. Delegate calls can come back
 * into the map, so several methods hold a reference to it and look entries up afresh afterwards.
 */
#include "platform/MapKit/MKMapView.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/MapKit/MKCalloutView.h"
#include "platform/MapKit/MKPinAnnotationView.h"
#include "platform/MapKit/MapDrawing.h"
#include "platform/UIKit/UIControl.h"
#include "platform/UIKit/UIPanGestureRecognizer.h"
#include "platform/UIKit/UITapGestureRecognizer.h"
#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(MKMapView, UIView)

namespace {

// Makes the three handlers callable by name. The strings must match those given to the gesture
// recognizers and to the accessory controls, since that is how the actions are found.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool mapActionsRegistered =
    registerMethod<&MKMapView::handlePan>(MKMapView::classObject(), "handlePan:") &&
    registerMethod<&MKMapView::handleTap>(MKMapView::classObject(), "handleTap:") &&
    registerMethod<&MKMapView::calloutAccessoryTapped>(MKMapView::classObject(), "calloutAccessoryTapped:");
VORN_LOAD_TIME_REGISTRATION_END

constexpr const char* AccessoryAction = "calloutAccessoryTapped:";

bool sameRect(MKMapRect a, MKMapRect b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

// The objects a list of entries holds under the member, in order.
template <class Entry>
Ref<NSArray> objectsOf(const std::vector<Entry>& entries, Ref<NSObject> Entry::*member) {
    Ref<NSMutableArray> all = NSMutableArray::array();
    for (const Entry& entry : entries)
        all->addObject((entry.*member).get());
    return all;
}

}  // namespace

MKMapView::MKMapView(CGRect frame) : UIView(frame) {
    setClipsToBounds(true);
    setOpaque(true);
    // What shows beyond the projection's poles, where a view taller than the world has no tiles.
    setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(0.80, 0.82, 0.85, 1).get());
    // Added from bottom to top: land, then overlays, then annotations with the callout.
    for (UIView* layer : {_landLayer.get(), _overlayLayer.get(), _annotationLayer.get()}) {
        // No background at all: a clear one would still be filled on every frame.
        layer->setFrame(bounds());
        layer->setBackgroundColor(nullptr);
        layer->setOpaque(false);
        addSubview(layer);
    }
    _landLayer->setUserInteractionEnabled(false);
    _overlayLayer->setUserInteractionEnabled(false);
    _pan = make<UIPanGestureRecognizer>(this, "handlePan:");
    _pan->delegate = this;
    addGestureRecognizer(_pan.get());
    _tap = make<UITapGestureRecognizer>(this, "handleTap:");
    _tap->delegate = this;
    addGestureRecognizer(_tap.get());
    // Starts with as much of the world as the frame's shape allows. With an empty frame the
    // rectangle stays unfitted until a size is set.
    _visible = clampedToWorld(mapRectThatFits(MKMapRectWorld));
}

MKMapView::~MKMapView() {
    // The display link's callback holds a plain pointer to this map, so the link must stop before
    // the map goes. Annotation views can outlive the map in other hands, so their pointers back to
    // it are cleared as well.
    if (_link)
        _link->invalidate();
    if (_locationManager)
        _locationManager->setDelegate(nullptr);
    _pan->delegate = nullptr;
    _tap->delegate = nullptr;
    for (Marked& m : _annotations)
        if (m.view)
            m.view->setMapView(nullptr);
    _delegate = nullptr;
}

// Geometry.

void MKMapView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    // The new size must be in place first, because the fit reads the shape from bounds().
    showMapRect(clampedToWorld(mapRectThatFits(_visible)));
}

void MKMapView::setBounds(CGRect bounds) {
    UIView::setBounds(bounds);
    showMapRect(clampedToWorld(mapRectThatFits(_visible)));
}

double MKMapView::pointsPerMapPoint() const {
    const CGFloat width = bounds().size.width;
    // Zero stands for "no scale yet", when the view or the rectangle has no width. Code that
    // divides by the result checks for it first.
    return _visible.size.width > 0 && width > 0 ? width / _visible.size.width : 0;
}

MKMapRect MKMapView::mapRectThatFits(MKMapRect rect) const {
    const CGSize size = bounds().size;
    if (size.width <= 0 || size.height <= 0 || MKMapRectIsNull(rect))
        return rect;
    // Grows the shorter side about the same middle until the shape matches. In a 320 by 480 view a
    // 1000 by 1000 rectangle becomes 1000 by 1500, and one of 100 by 100 becomes 320 by 480. The
    // whole world would need 1.5 worlds of height, so it is cut back to one world high and two
    // thirds of a world wide.
    const double aspect = size.width / size.height;
    const double midX = MKMapRectGetMidX(rect), midY = MKMapRectGetMidY(rect);
    // Never closer than one map point a view point, nor taller than the world.
    double width = std::max(rect.size.width, double(size.width));
    double height = std::max(rect.size.height, width / aspect);
    width = std::max(width, height * aspect);
    if (height > MKMapSizeWorldWidth) {
        height = MKMapSizeWorldWidth;
        width = height * aspect;
    }
    return MKMapRectMake(midX - width / 2, midY - height / 2, width, height);
}

MKMapRect MKMapView::clampedToWorld(MKMapRect rect) const {
    // A rectangle that cannot be shown is answered with the current one, so the map stays where it
    // is.
    if (MKMapRectIsNull(rect) || !std::isfinite(rect.size.width) || !std::isfinite(rect.size.height))
        return _visible;
    const double height = rect.size.height;
    // A rectangle as tall as the world or taller is centred on it; a smaller one slides until both
    // edges are inside.
    rect.origin.y = height >= MKMapSizeWorldWidth ? (MKMapSizeWorldWidth - height) / 2
                                                  : std::clamp(rect.origin.y, 0.0, MKMapSizeWorldWidth - height);
    // The plane repeats eastwards: keep the middle on the first copy.
    const double midX = MKMapRectGetMidX(rect);
    // Puts the middle between 0 and one world: a middle at 1.25 worlds moves back by one, and one
    // at -0.1 moves forward to 0.9. The edges may still lie outside.
    rect.origin.x -= std::floor(midX / MKMapSizeWorldWidth) * MKMapSizeWorldWidth;
    return rect;
}

MKCoordinateRegion MKMapView::regionThatFits(MKCoordinateRegion region) const {
    // Takes the same path as setting a region, so the result is what the map would really show.
    return MKCoordinateRegionForMapRect(clampedToWorld(mapRectThatFits(MKMapRectForCoordinateRegion(region))));
}

CLLocationCoordinate2D MKMapView::centerCoordinate() const {
    return MKCoordinateForMapPoint(MKMapPointMake(MKMapRectGetMidX(_visible), MKMapRectGetMidY(_visible)));
}

MKMapPoint MKMapView::nearestMapPoint(CLLocationCoordinate2D coordinate) const {
    MKMapPoint p = MKMapPointForCoordinate(coordinate);
    // Chooses the copy of the point nearest the middle of the view. With the middle at 0.99
    // worlds, a point at 0.01 moves to 1.01 and appears just to the east instead of far to the
    // west.
    p.x += MKMapSizeWorldWidth * std::round((MKMapRectGetMidX(_visible) - p.x) / MKMapSizeWorldWidth);
    return p;
}

CGPoint MKMapView::pointForMapPoint(MKMapPoint p) const {
    const double s = pointsPerMapPoint();
    return CGPointMake((p.x - _visible.origin.x) * s, (p.y - _visible.origin.y) * s);
}

MKMapPoint MKMapView::mapPointForPoint(CGPoint p) const {
    const double s = pointsPerMapPoint();
    // The inverse of pointForMapPoint. Without a scale there is nothing to divide by, so each
    // point answers with the middle of the map.
    return s > 0 ? MKMapPointMake(_visible.origin.x + p.x / s, _visible.origin.y + p.y / s)
                 : MKMapPointMake(MKMapRectGetMidX(_visible), MKMapRectGetMidY(_visible));
}

CGPoint MKMapView::convertCoordinate_toPointToView(CLLocationCoordinate2D coordinate, UIView* view) const {
    return convertPoint_toView(pointForMapPoint(nearestMapPoint(coordinate)), view);
}

CLLocationCoordinate2D MKMapView::convertPoint_toCoordinateFromView(CGPoint point, UIView* view) const {
    return MKCoordinateForMapPoint(mapPointForPoint(convertPoint_fromView(point, view)));
}

// Changing the region.

void MKMapView::setRegion_animated(MKCoordinateRegion region, bool animated) {
    if (!CLLocationCoordinate2DIsValid(region.center))
        return;
    setVisibleMapRect_animated(MKMapRectForCoordinateRegion(region), animated);
}

void MKMapView::setCenterCoordinate_animated(CLLocationCoordinate2D center, bool animated) {
    if (!CLLocationCoordinate2DIsValid(center))
        return;
    const MKMapPoint p = MKMapPointForCoordinate(center);
    // Keeps the present size, so moving the centre does not change the zoom.
    setVisibleMapRect_animated(MKMapRectMake(p.x - _visible.size.width / 2, p.y - _visible.size.height / 2,
                                             _visible.size.width, _visible.size.height),
                               animated);
}

void MKMapView::setVisibleMapRect_animated(MKMapRect rect, bool animated) {
    // An animation under way ends first and sends its own did change report, so the delegate hears
    // that before the will change of the new move.
    const MKMapRect target = clampedToWorld(mapRectThatFits(rect));
    stopAnimation();
    // The delegate may let go of the map during a call; this reference keeps it alive to the end
    // of the method.
    Ref<MKMapView> hold = this;
    if (_delegate)
        _delegate->mapView_regionWillChangeAnimated(this, animated);
    // Outside a window the move is made at once, and the did change report says it was not
    // animated.
    if (!animated || !window()) {
        showMapRect(target);
        if (_delegate)
            _delegate->mapView_regionDidChangeAnimated(this, false);
        return;
    }
    _animationFrom = _visible;
    _animationTo = target;
    // Slide the short way round the world.
    const double dx = MKMapRectGetMidX(_animationTo) - MKMapRectGetMidX(_animationFrom);
    // From 0.95 to 0.05 worlds the difference is -0.9, which rounds to -1, so the target becomes
    // 1.05 and the map slides a tenth of a world east. The target may therefore lie past the
    // world's edge.
    _animationTo.origin.x -= MKMapSizeWorldWidth * std::round(dx / MKMapSizeWorldWidth);
    // A negative start means no frame has come yet. The first frame sets it, so time spent waiting
    // for that frame is not counted.
    _animationStart = -1;
    _link = CADisplayLink::displayLinkWithCallback([this](CADisplayLink* link) { stepAnimation(link->timestamp()); });
    _link->addToRunLoop_forMode(NSRunLoop::currentRunLoop().get(), NSRunLoopCommonModes);
}

void MKMapView::stepAnimation(NSTimeInterval now) {
    if (_animationStart < 0)
        _animationStart = now;
    const double t = std::clamp((now - _animationStart) / AnimationDuration, 0.0, 1.0);
    // Eases in and out: a quarter of the time covers about 0.16 of the way, half the time covers
    // half, and the speed is zero at both ends.
    const double eased = t * t * (3 - 2 * t);
    auto mix = [eased](double a, double b) { return a + (b - a) * eased; };
    // The ends stay unwrapped for a continuous slide, and each mixed rectangle is brought back to
    // the first copy as it is shown.
    showMapRect(clampedToWorld(MKMapRectMake(mix(_animationFrom.origin.x, _animationTo.origin.x),
                                             mix(_animationFrom.origin.y, _animationTo.origin.y),
                                             mix(_animationFrom.size.width, _animationTo.size.width),
                                             mix(_animationFrom.size.height, _animationTo.size.height))));
    // The last frame is stored before stopping, so the did change report finds the map at its
    // target.
    if (t >= 1)
        stopAnimation();
}

// Ends an animation under way where it stands, with its did change report.
void MKMapView::stopAnimation() {
    if (!_link)
        return;
    // The link is cleared before the delegate is told, so a delegate that sets a new region from
    // the report does not stop the same animation twice.
    _link->invalidate();
    _link = nullptr;
    Ref<MKMapView> hold = this;
    if (_delegate)
        _delegate->mapView_regionDidChangeAnimated(this, true);
}

void MKMapView::showMapRect(MKMapRect rect) {
    // Layout is requested only for a real change. Storing the rectangle moves nothing by itself;
    // the views follow in layoutSubviews.
    if (sameRect(rect, _visible))
        return;
    _visible = rect;
    setNeedsLayout();
}

// Drawing and placing.

void MKMapView::layoutSubviews() {
    for (UIView* layer : {_landLayer.get(), _overlayLayer.get(), _annotationLayer.get()})
        layer->setFrame(bounds());
    _graticule.place(bounds(), _visible, pointsPerMapPoint(), contentScaleFactor());
    placeOverlayViews();
    placeAnnotationViews();
    // Comes last because the callout points at the frame its annotation view has just been given.
    placeCallout();
}

MKMapRect MKMapView::visibleRectWithMargin(double pointsPerMapPoint) const {
    // The margin is the same width on screen at every zoom, so it is divided by the scale: at 0.5
    // points per map point it takes twice as many map points. The scale must be above zero.
    const double margin = AnnotationMargin / pointsPerMapPoint;
    return MKMapRectMake(_visible.origin.x - margin, _visible.origin.y - margin, _visible.size.width + 2 * margin,
                         _visible.size.height + 2 * margin);
}

void MKMapView::placeOverlayViews() {
    const double s = pointsPerMapPoint();
    if (s <= 0)
        return;
    const MKMapRect around = visibleRectWithMargin(s);
    for (Laid& laid : _overlays) {
        MKOverlay* overlay = MKOverlayOf(laid.overlay.get());
        MKMapRect covered = overlay->boundingMapRect();
        // Shifts the overlay by whole worlds to the copy nearest the middle in view, as
        // nearestMapPoint does for a point.
        covered.origin.x += MKMapSizeWorldWidth * std::round((MKMapRectGetMidX(_visible) - MKMapRectGetMidX(covered)) /
                                                             MKMapSizeWorldWidth);
        // The view is asked for at the first layout with a scale, in sight or not, and then kept.
        // While the delegate gives none, each layout asks again.
        if (!laid.view && _delegate)
            if ((laid.view = _delegate->mapView_viewForOverlay(this, laid.overlay.get())))
                _overlayLayer->addSubview(laid.view.get());
        if (!laid.view)
            continue;
        // Only the part in sight gets pixels: a circle of a city's size seen up close would not fit a backing store.
        const double minX = std::max(covered.origin.x, around.origin.x), minY = std::max(covered.origin.y, around.origin.y);
        const double maxX = std::min(MKMapRectGetMaxX(covered), MKMapRectGetMaxX(around));
        const double maxY = std::min(MKMapRectGetMaxY(covered), MKMapRectGetMaxY(around));
        // Out of sight the view is hidden but stays with its overlay, unlike an annotation view,
        // which is retired.
        if (maxX <= minX || maxY <= minY) {
            laid.view->setHidden(true);
            continue;
        }
        laid.view->setHidden(false);
        const MKMapRect shown = MKMapRectMake(minX, minY, maxX - minX, maxY - minY);
        const CGPoint origin = pointForMapPoint(shown.origin);
        // The view receives the visible part twice: in map points for what to draw, and in view
        // points for where it sits.
        laid.view->placeForMap(shown, s, CGRectMake(origin.x, origin.y, shown.size.width * s, shown.size.height * s));
    }
}

Ref<MKAnnotationView> MKMapView::makeViewForAnnotation(NSObject* annotation) {
    Ref<MKAnnotationView> view = _delegate ? _delegate->mapView_viewForAnnotation(this, annotation) : nullptr;
    // Without a view from the delegate, the user's location gets its own image and other
    // annotations get a pin; both may show a callout.
    if (!view && annotation == _userLocation.get()) {
        view = make<MKAnnotationView>(annotation, nullptr);
        view->setImage(vorn_mapkit::userLocationImage());
        view->setCanShowCallout(true);
    } else if (!view) {
        auto pin = make<MKPinAnnotationView>(annotation, nullptr);
        pin->setCanShowCallout(true);
        view = Ref<MKAnnotationView>(pin.get());
    }
    // A delegate that dequeues a view sets its annotation itself; setting it again would make a
    // view that reads its texts from the annotation read them twice.
    if (view->annotation() != annotation)
        view->setAnnotation(annotation);
    view->setMapView(this);
    _annotationLayer->addSubview(view.get());
    return view;
}

void MKMapView::retireView(Marked& marked) {
    // The local reference keeps the view alive while it is taken down. The entry must have a view.
    // One without a reuse identifier is not queued, so the map lets it go here.
    Ref<MKAnnotationView> view = std::move(marked.view);
    marked.view = nullptr;
    view->removeFromSuperview();
    view->setMapView(nullptr);
    if (NSString* identifier = view->reuseIdentifier())
        _reusable[identifier->UTF8String()].push_back(view);
}

void MKMapView::placeAnnotationViews() {
    const double s = pointsPerMapPoint();
    if (s <= 0)
        return;
    const MKMapRect around = visibleRectWithMargin(s);
    const CGFloat scale = contentScaleFactor();
    Ref<NSMutableArray> added;
    // A delegate may add or remove annotations while it makes a view: walk by index.
    for (size_t i = 0; i < _annotations.size(); ++i) {
        NSObject* annotation = _annotations[i].annotation.get();
        const CLLocationCoordinate2D coordinate = _annotations[i].adopted->coordinate();
        const bool valid = CLLocationCoordinate2DIsValid(coordinate);
        const MKMapPoint p = nearestMapPoint(coordinate);
        // The selected annotation keeps its view even outside the margin, because the callout
        // hangs on that view. An invalid coordinate never has one.
        const bool wanted = valid && (MKMapRectContainsPoint(around, p) || annotation == _selected.get());
        if (!wanted) {
            if (_annotations[i].view)
                retireView(_annotations[i]);
            continue;
        }
        if (!_annotations[i].view) {
            Ref<MKAnnotationView> view = makeViewForAnnotation(annotation);
            // Making the view may have called the delegate, which can change the list. The entry
            // is stored only if this index still holds the same annotation.
            if (i >= _annotations.size() || _annotations[i].annotation.get() != annotation)
                continue;
            _annotations[i].view = view;
            if (!added)
                added = NSMutableArray::array();
            added->addObject(view.get());
        }
        MKAnnotationView* view = _annotations[i].view.get();
        // A view being dragged follows the finger, so layout leaves its position alone until the
        // drag is over.
        if (view->dragState() != MKAnnotationViewDragStateNone)
            continue;
        const CGPoint at = pointForMapPoint(p);
        const CGPoint offset = view->centerOffset();
        // The view's corner on whole device pixels, whatever its size, so that its picture stays
        // sharp and is copied rather than resampled.
        const CGSize half = CGSizeMake(view->bounds().size.width / 2, view->bounds().size.height / 2);
        // Rounds the corner, not the centre. At scale 2, a point at 100.3 with a half width of 16
        // has its corner at 84.3, which rounds to 84.5 and puts the centre at 100.5.
        view->setCenter(CGPointMake(std::round((at.x + offset.x - half.width) * scale) / scale + half.width,
                                    std::round((at.y + offset.y - half.height) * scale) / scale + half.height));
    }
    if (!added)
        return;
    for (const id& item : *added) {
        auto* pin = cast<MKPinAnnotationView>(item.get());
        if (!pin || !pin->animatesDrop() || !window())
            continue;
        // The pin already stands at its place, so that point is remembered, the pin is lifted
        // above the top edge and then animated back down.
        const CGPoint resting = pin->center();
        pin->setCenter(CGPointMake(resting.x, -pin->bounds().size.height));
        UIView::animateWithDuration_animations(MKPinAnnotationView::DropDuration, [&] { pin->setCenter(resting); });
    }
    // Reported once for the whole pass, after the new views have been positioned.
    if (_delegate)
        _delegate->mapView_didAddAnnotationViews(this, added.get());
}

// Annotations.

MKMapView::Marked* MKMapView::markedFor(NSObject* annotation) {
    // Compares by identity. The pointer returned leads into the vector, so it holds only until an
    // annotation is added or removed.
    auto found = std::find_if(_annotations.begin(), _annotations.end(),
                              [&](const Marked& m) { return m.annotation.get() == annotation; });
    return found == _annotations.end() ? nullptr : &*found;
}

const MKMapView::Marked* MKMapView::markedFor(NSObject* annotation) const {
    return const_cast<MKMapView*>(this)->markedFor(annotation);
}

Ref<NSArray> MKMapView::annotations() const { return objectsOf(_annotations, &Marked::annotation); }

void MKMapView::addAnnotation(NSObject* annotation) {
    MKAnnotation* adopted = MKAnnotationOf(annotation);
    // Objects that are not annotations, and those already on the map, are ignored. The view itself
    // is made by the next layout that wants it.
    if (!adopted || markedFor(annotation))
        return;
    _annotations.push_back({annotation, adopted, nullptr});
    setNeedsLayout();
}

void MKMapView::addAnnotations(NSArray* annotations) {
    for (const id& annotation : *annotations)
        addAnnotation(annotation.get());
}

void MKMapView::removeAnnotation(NSObject* annotation) {
    Marked* marked = markedFor(annotation);
    if (!marked)
        return;
    // The list may own the last reference, and the argument is still compared while the entry is
    // erased.
    Ref<NSObject> hold = annotation;
    if (annotation == _selected.get())
        deselectAnnotation_animated(annotation, false);
    // Deselecting calls the delegate, which may have changed the list, so the earlier pointer
    // cannot be used any more.
    marked = markedFor(annotation);
    if (!marked)
        return;
    if (marked->view)
        retireView(*marked);
    std::erase_if(_annotations, [&](const Marked& m) { return m.annotation.get() == annotation; });
}

void MKMapView::removeAnnotations(NSArray* annotations) {
    for (const id& annotation : *annotations)
        removeAnnotation(annotation.get());
}

MKAnnotationView* MKMapView::viewForAnnotation(NSObject* annotation) const {
    const Marked* marked = markedFor(annotation);
    return marked ? marked->view.get() : nullptr;
}

Ref<MKAnnotationView> MKMapView::dequeueReusableAnnotationViewWithIdentifier(NSString* identifier) {
    if (!identifier)
        return nullptr;
    auto found = _reusable.find(identifier->UTF8String());
    if (found == _reusable.end() || found->second.empty())
        return nullptr;
    // Takes the view that has waited longest, since retired views join at the back, and resets it
    // before handing it out.
    Ref<MKAnnotationView> view = found->second.front();
    found->second.pop_front();
    view->prepareForReuse();
    return view;
}

// Selection and the callout.

Ref<NSArray> MKMapView::selectedAnnotations() const {
    return _selected ? NSArray::arrayWithObject(_selected.get()) : NSArray::array();
}

void MKMapView::selectAnnotation_animated(NSObject* annotation, bool animated) {
    if (!annotation || annotation == _selected.get() || !markedFor(annotation))
        return;
    Ref<MKMapView> hold = this;
    if (_selected)
        deselectAnnotation_animated(_selected.get(), animated);
    // Set before the layout, because placeAnnotationViews makes a view for an annotation outside
    // the margin only if it is the selected one.
    _selected = annotation;
    layoutIfNeeded();
    setNeedsLayout();
    layoutIfNeeded();
    MKAnnotationView* view = viewForAnnotation(annotation);
    // Still no view, for instance because the coordinate is invalid or the map has no size: the
    // selection is taken back and the delegate hears nothing.
    if (!view) {
        _selected = nullptr;
        return;
    }
    Ref<MKAnnotationView> holdView = view;
    view->setSelected_animated(true, animated);
    Ref<NSString> title = MKAnnotationOf(annotation)->title();
    // A callout needs both the view's consent and a title that is not empty; the annotation counts
    // as selected either way.
    if (view->canShowCallout() && title && title->length() > 0)
        showCallout(view);
    if (_delegate)
        _delegate->mapView_didSelectAnnotationView(this, view);
}

void MKMapView::deselectAnnotation_animated(NSObject* annotation, bool animated) {
    if (!annotation || annotation != _selected.get())
        return;
    Ref<MKMapView> hold = this;
    Ref<MKAnnotationView> view = viewForAnnotation(annotation);
    // Cleared before the delegate is told, so a second call for the same annotation from there
    // returns at once.
    _selected = nullptr;
    hideCallout();
    if (view) {
        view->setSelected_animated(false, animated);
        if (_delegate)
            _delegate->mapView_didDeselectAnnotationView(this, view.get());
    }
    // The view may have been kept only because it was selected, so a new layout decides whether it
    // is still wanted.
    setNeedsLayout();
}

void MKMapView::showCallout(MKAnnotationView* view) {
    hideCallout();
    _callout = make<MKCalloutView>(view);
    // Controls used as accessories report their taps to this map for as long as the callout is up;
    // hideCallout undoes exactly this.
    for (UIView* accessory : {view->leftCalloutAccessoryView(), view->rightCalloutAccessoryView()})
        if (auto* control = cast<UIControl>(accessory))
            control->addTarget_action_forControlEvents(this, AccessoryAction, UIControlEventTouchUpInside);
    _annotationLayer->addSubview(_callout.get());
    placeCallout();
}

void MKMapView::hideCallout() {
    if (!_callout)
        return;
    // The accessories are reached through the callout, so their targets are removed before the
    // callout is let go.
    MKAnnotationView* view = _callout->annotationView();
    for (UIView* accessory : {view->leftCalloutAccessoryView(), view->rightCalloutAccessoryView()})
        if (auto* control = cast<UIControl>(accessory))
            control->removeTarget_action_forControlEvents(this, AccessoryAction, UIControlEventTouchUpInside);
    _callout->removeFromSuperview();
    _callout = nullptr;
}

void MKMapView::placeCallout() {
    if (!_callout)
        return;
    MKAnnotationView* view = _callout->annotationView();
    const CGRect frame = view->frame();
    const CGPoint offset = view->calloutOffset();
    _callout->pointAt(CGPointMake(CGRectGetMidX(frame) + offset.x, CGRectGetMinY(frame) + offset.y));
    // Annotation views made after the callout was shown are added above it, so each placing brings
    // it to the front again.
    _annotationLayer->bringSubviewToFront(_callout.get());
}

UIView* MKMapView::calloutView() const { return _callout.get(); }

void MKMapView::calloutAccessoryTapped(NSObject* sender) {
    auto* control = cast<UIControl>(sender);
    if (_callout && control && _delegate)
        _delegate->mapView_annotationView_calloutAccessoryControlTapped(this, _callout->annotationView(), control);
}

// Overlays.

Ref<NSArray> MKMapView::overlays() const { return objectsOf(_overlays, &Laid::overlay); }

void MKMapView::addOverlay(NSObject* overlay) {
    // The same overlay is accepted once. Its view is left empty for placeOverlayViews to fill.
    if (!MKOverlayOf(overlay) ||
        std::any_of(_overlays.begin(), _overlays.end(), [&](const Laid& l) { return l.overlay.get() == overlay; }))
        return;
    _overlays.push_back({overlay, nullptr});
    setNeedsLayout();
}

void MKMapView::removeOverlay(NSObject* overlay) {
    for (Laid& laid : _overlays)
        if (laid.overlay.get() == overlay && laid.view)
            laid.view->removeFromSuperview();
    std::erase_if(_overlays, [&](const Laid& l) { return l.overlay.get() == overlay; });
}

MKOverlayView* MKMapView::viewForOverlay(NSObject* overlay) const {
    for (const Laid& laid : _overlays)
        if (laid.overlay.get() == overlay)
            return laid.view.get();
    return nullptr;
}

// The user's location.

void MKMapView::setShowsUserLocation(bool shows) {
    if (shows == _showsUserLocation)
        return;
    _showsUserLocation = shows;
    if (shows) {
        _locationManager = make<CLLocationManager>();
        _locationManager->setDelegate(this);
        _userLocation->setUpdating(true);
        // Goes in directly at the front, so the user's location comes first in the list of
        // annotations.
        _annotations.insert(_annotations.begin(), Marked{_userLocation, _userLocation.get(), nullptr});
        _locationManager->startUpdatingLocation();
    } else {
        _locationManager->stopUpdatingLocation();
        // Detached before the manager is released, so a manager still held elsewhere no longer
        // reports to this map.
        _locationManager->setDelegate(nullptr);
        _locationManager = nullptr;
        _userLocation->setUpdating(false);
        // Deselects the user's location if needed and retires its view while the annotation still
        // has its last position.
        removeAnnotation(_userLocation.get());
        _userLocation->setLocation(nullptr);
    }
    setNeedsLayout();
}

bool MKMapView::isUserLocationVisible() const {
    // Tests the visible rectangle without the margin, so a location just off screen does not
    // count.
    return _showsUserLocation && _userLocation->location() &&
           MKMapRectContainsPoint(_visible, nearestMapPoint(_userLocation->coordinate()));
}

void MKMapView::locationManager_didUpdateLocations(CLLocationManager*, NSArray* locations) {
    // Only the last location of the batch is used.
    auto* latest = cast<CLLocation>(locations->lastObject());
    if (!latest)
        return;
    _userLocation->setLocation(latest);
    setNeedsLayout();
    if (_delegate)
        _delegate->mapView_didUpdateUserLocation(this, _userLocation.get());
}

void MKMapView::locationManager_didFailWithError(CLLocationManager*, NSError* error) {
    if (_delegate)
        _delegate->mapView_didFailToLocateUserWithError(this, error);
}

// Touches.

bool MKMapView::gestureRecognizer_shouldReceiveTouch(UIGestureRecognizer* recognizer, UITouch* touch) {
    // Decides who gets a touch. The callout keeps its own touches, and so does an annotation view
    // that accepts drags. A view that tracks drags itself is closed to the map's pan but still
    // open to its tap.
    const CGPoint at = touch->locationInView(_annotationLayer.get());
    if (_callout && CGRectContainsPoint(_callout->frame(), at))
        return false;
    for (const Marked& m : _annotations) {
        if (!m.view || !CGRectContainsPoint(m.view->frame(), at))
            continue;
        if (m.view->acceptsDrag() || (recognizer == _pan.get() && m.view->tracksDragsItself()))
            return false;
    }
    // Switching scrolling off stops the pan alone; taps still select.
    return recognizer != _pan.get() || _scrollEnabled;
}

bool MKMapView::gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) {
    if (recognizer != _tap.get())
        return true;
    // A finger lifted after moving an annotation must not also count as a tap on the map.
    for (const Marked& m : _annotations)
        if (m.view && m.view->isDraggingItself())
            return false;
    return true;
}

void MKMapView::handlePan(UIGestureRecognizer* recognizer) {
    auto* pan = static_cast<UIPanGestureRecognizer*>(recognizer);
    Ref<MKMapView> hold = this;
    switch (pan->state()) {
    case UIGestureRecognizerStateBegan:
        // Ends a running animation where it stands, so its did change report comes before the
        // pan's will change.
        stopAnimation();
        _panning = true;
        if (_delegate)
            _delegate->mapView_regionWillChangeAnimated(this, false);
        [[fallthrough]];
    case UIGestureRecognizerStateChanged: {
        const CGPoint moved = pan->translationInView(this);
        const double s = pointsPerMapPoint();
        if (s > 0) {
            MKMapRect rect = _visible;
            // The rectangle moves against the finger: 10 points to the right at a scale of 0.5
            // shifts it 20 map points west.
            rect.origin.x -= moved.x / s;
            rect.origin.y -= moved.y / s;
            showMapRect(clampedToWorld(rect));
        }
        // Reset after each event, so the next translation holds just the new movement. Otherwise
        // earlier movement would be applied again.
        pan->setTranslation_inView(CGPointZero, this);
        break;
    }
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled:
        // The did change report is sent only for a pan that had begun, which keeps it paired with
        // the will change report.
        if (_panning && _delegate)
            _delegate->mapView_regionDidChangeAnimated(this, false);
        _panning = false;
        break;
    default:
        break;
    }
}

void MKMapView::handleTap(UIGestureRecognizer* recognizer) {
    if (recognizer->state() != UIGestureRecognizerStateEnded)
        return;
    const CGPoint at = recognizer->locationInView(_annotationLayer.get());
    // The view in front first.
    Ref<NSArray> views = _annotationLayer->subviews();
    // Later subviews are drawn on top, so the search runs backwards and the first hit is the one
    // the user sees. Disabled and hidden views are passed over.
    for (NSUInteger i = views->count(); i-- > 0;) {
        auto* view = cast<MKAnnotationView>(views->objectAtIndex(i));
        if (view && view->isEnabled() && !view->isHidden() && CGRectContainsPoint(view->frame(), at)) {
            selectAnnotation_animated(view->annotation(), true);
            return;
        }
    }
    // A tap that hits no annotation view clears the selection.
    if (_selected)
        deselectAnnotation_animated(_selected.get(), true);
}

// Dragging.

void MKMapView::annotationViewDidChangeDragState(MKAnnotationView* view, MKAnnotationViewDragState state,
                                                 MKAnnotationViewDragState old) {
    if (state == MKAnnotationViewDragStateDragging && _callout)
        _callout->setHidden(true);
    if (state == MKAnnotationViewDragStateNone) {
        if (_callout)
            _callout->setHidden(false);
        // Layout skipped the view while it was dragged, so it needs a pass now to settle on its
        // coordinate.
        setNeedsLayout();
    }
    if (_delegate)
        _delegate->mapView_annotationView_didChangeDragState_fromOldState(this, view, state, old);
}

void MKMapView::annotationViewWasDropped(MKAnnotationView* view) {
    MKAnnotation* annotation = MKAnnotationOf(view->annotation());
    // An annotation whose coordinate cannot be set keeps its old place.
    if (!annotation || !annotation->canSetCoordinate())
        return;
    const CGPoint center = view->convertPoint_toView(CGPointMake(CGRectGetMidX(view->bounds()), CGRectGetMidY(view->bounds())), this);
    const CGPoint offset = view->centerOffset();
    // Undoes the placing done in layout, where the offset is added to the point. With an offset of
    // -16 and a centre at y 184, the coordinate is read at y 200.
    annotation->setCoordinate(MKCoordinateForMapPoint(mapPointForPoint(CGPointMake(center.x - offset.x, center.y - offset.y))));
    setNeedsLayout();
}
