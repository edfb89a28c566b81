/*
 * Edits one context: its name, status, location and place in the hierarchy. Each of the three
 * buttons opens a popover, and its result returns through an action or delegate call that closes
 * the popover or refreshes the buttons through contentDidChange. For an exact location
 * contentDidChange also starts a reverse geocoding request, whose address is cached until the
 * location changes. The popover members double as state: they show which popover is open, and the
 * location popover's member survives a rotation so that it can be presented again.
 */
#include "app/Classes/Editors/Context/ContextEditor.h"

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/Editors/Project/StatusOptionPopover.h"
#include "app/Classes/VornSidebarViewController.h"
#include "app/Nearby/LocationManager.h"
#include "app/Nearby/NearbyAddressFormatting.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "app/UIKit-Extensions/UIPopoverController+VornExtensions.h"
#include "model/NSObject+TQMExtensions.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "platform/CoreLocation/CLError.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"

VORN_DEFINE_CLASS(ContextEditor, ItemEditor)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool contextEditorOperationsRegistered = [] {
    Class* cls = ContextEditor::classObject();
    registerMethod<&ContextEditor::showContextStatusPopover>(cls, "showContextStatusPopover:");
    registerMethod<&ContextEditor::showContextLocationPopover>(cls, "showContextLocationPopover:");
    registerMethod<&ContextEditor::showMovePopover>(cls, "showMovePopover:");
    // showContextStatusPopover passes this same string to the picker as its action, so the two
    // must match.
    return registerMethod<&ContextEditor::changeContextStatus>(cls, "changeContextStatus:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Ties a status value of the model to its display: the title is the key that
// currentContextStatusString localizes, and the image is looked up by name.
struct StatusLook {
    NSString* status;
    NSString* title;
    NSString* image;
};

// The order matters: showContextStatusPopover lists these entries in order but takes the selected
// index from allowedStatuses, so both must agree on it.
constexpr StatusLook Statuses[] = {
    {TQMStatusActive, NS("Active"), NS("Context-status-active.png")},
    {TQMStatusInactive, NS("On Hold"), NS("Context-status-inactive.png")},
    {TQMStatusDropped, NS("Dropped"), NS("Context-status-dropped.png")},
};

// Returns null for a missing or unknown status; callers have to choose their own fallback.
const StatusLook* lookOf(NSString* status) {
    for (const StatusLook& look : Statuses)
        if (status && status->isEqualToString(look.status))
            return &look;
    return nullptr;
}

NSString* statusOf(TQMContext* context) {
    id value = context ? context->valueForKey(TQMStatusKey) : nullptr;
    return cast<NSString>(value.get());
}

}  // namespace

ContextEditor::~ContextEditor() {
    // The geocoder's completion handler holds a plain pointer to this editor, so a running request
    // is cancelled before the editor goes away.
    invalidateReverseGeocoder();
    // The popovers and the location controller may outlive the editor if something else holds
    // them, so they must not keep it as their delegate.
    for (UIPopoverController* popover : {_contextStatusPopover.get(), _contextLocationPopover.get(), _movePopover.get()})
        if (popover)
            popover->setDelegate(nullptr);
    if (_contextLocationPopover)
        if (auto* navigation = cast<UINavigationController>(_contextLocationPopover->contentViewController()))
            if (auto* location = cast<ContextLocationController>(navigation->topViewController()))
                location->setDelegate(nullptr);
}

Ref<ContextEditor> ContextEditor::contextEditorWithContext(TQMContext* context) {
    Ref<ContextEditor> editor = make<ContextEditor>();
    editor->setContext(context);
    return editor;
}

// The context is the base editor's content and has no member of its own, so setContext and
// setContent cannot disagree.
TQMContext* ContextEditor::context() const { return cast<TQMContext>(content()); }

void ContextEditor::setContext(TQMContext* context) { setContent(context); }

Class* ContextEditor::editedObjectClass() const { return TQMContext::classObject(); }

NSString* ContextEditor::localizedConfirmDeletionButtonTitle() {
    // Localized once and kept for the life of the process, which lets the method return a plain
    // pointer.
    static NSString* title = EditorLocalizedString(NS("Delete Context")).leakRef();
    return title;
}

void ContextEditor::viewDidLoad() {
    ItemEditor::viewDidLoad();
    // The content view and the buttons are each checked for null, so the editor also works with a
    // view that lacks some of them.
    if (_contentView)
        _contentView->setBackgroundColor(UIColor_VornExtensions::itemEditorBackgroundColor().get());
    navigationItem()->setTitle(EditorLocalizedString(NS("Context")).get());
    nameEditField()->setPlaceholder(EditorLocalizedString(NS("context name")).get());
    if (_contextStatusButton)
        _contextStatusButton->setTitle_forState(EditorLocalizedString(NS("status")).get(), UIControlStateNormal);
    if (_contextLocationButton)
        _contextLocationButton->setTitle_forState(EditorLocalizedString(NS("location")).get(), UIControlStateNormal);
    if (_moveButton)
        _moveButton->setTitle_forState(EditorLocalizedString(NS("Move")).get(), UIControlStateNormal);
}

Ref<NSString> ContextEditor::currentContextStatusString() const {
    TQMContext* context = this->context();
    if (!context)
        return nullptr;
    const StatusLook* look = lookOf(statusOf(context));
    // An unknown or missing status reads as Active, whereas currentContextStatusImage shows no
    // image for it; null is returned only when there is no context.
    return EditorLocalizedString(look ? look->title : NS("Active"));
}

Ref<UIImage> ContextEditor::currentContextStatusImage() const {
    const StatusLook* look = lookOf(statusOf(context()));
    return look ? UIImage::imageNamed(look->image) : nullptr;
}

// The text makes sense only for a fixed location, and only while location reminders are enabled.
bool ContextEditor::shouldDisplayLocationNotificationDetailText() const {
    TQMContext* context = this->context();
    return context && isFixedLocationType(context) && LocationManager::locationRemindersEnabled();
}

Ref<NSString> ContextEditor::locationNotificationDetailText() const {
    if (!shouldDisplayLocationNotificationDetailText())
        return nullptr;
    NSString* const texts[] = {NS("Notification: None"), NS("Notification: When Arriving"),
                               NS("Notification: When Leaving")};
    // The trigger is used as an array index, so it is limited first: -1 reads as no notification
    // and 5 as leaving.
    const NSInteger trigger = std::clamp<NSInteger>(locationNotificationTrigger(context()), 0, 2);
    return EditorLocalizedString(texts[trigger])->lowercaseString();
}

void ContextEditor::contentDidChange() {
    ItemEditor::contentDidChange();
    if (_contextStatusButton) {
        _contextStatusButton->setValueTitle_forState(currentContextStatusString().get(), UIControlStateNormal);
        _contextStatusButton->setValueImage_forState(currentContextStatusImage().get(), UIControlStateNormal);
    }
    if (!_contextLocationButton)
        return;
    TQMContext* context = this->context();
    Ref<NSString> value;
    // No context counts as no location, which leaves the value null and clears the button's text
    // below.
    const NSInteger type = context ? effectiveLocationType(context) : TQMContextLocationTypeNone;
    // A cached address is used only for an exact location, and finding one here means that no new
    // request is started.
    if (type == TQMContextLocationTypeExact && _geocodedAddress) {
        value = _geocodedAddress;
    } else if (type != TQMContextLocationTypeNone) {
        // The description fills the button at once; updateValueWithPlacemark replaces it when an
        // address arrives. Until then, each call for an exact location restarts the request.
        value = fullLocationDescription(context);
        if (type == TQMContextLocationTypeExact)
            startReverseGeocoding();
    }
    _contextLocationButton->setValueTitle_forState(value.get(), UIControlStateNormal);
    _contextLocationButton->setDetailText_forState(locationNotificationDetailText().get(), UIControlStateNormal);
}

void ContextEditor::invalidateReverseGeocoder() {
    // The member is emptied before the cancel, so a handler that runs during it no longer finds
    // its geocoder to be the current one.
    Ref<CLGeocoder> geocoder = std::move(_reverseGeocoder);
    _reverseGeocoder = nullptr;
    if (geocoder)
        geocoder->cancelGeocode();
}

void ContextEditor::startReverseGeocoding() {
    // Comes before the location check, so an older request is stopped even when the context no
    // longer has a location.
    invalidateReverseGeocoder();
    Ref<CLLocation> place = location(context());
    if (!place)
        return;
    _reverseGeocoder = make<CLGeocoder>();
    CLGeocoder* geocoder = _reverseGeocoder.get();
    // The captured geocoder pointer identifies the request: if another has replaced it, the late
    // answer is dropped. The cancel error is tested before any member is read, which matters when
    // the destructor did the cancelling.
    geocoder->reverseGeocodeLocation_completionHandler(place.get(), [this, geocoder](NSArray* placemarks, NSError* error) {
        if ((error && error->code() == kCLErrorGeocodeCanceled) || geocoder != _reverseGeocoder.get())
            return;
        // Cleared on failure too. The button then keeps its description, and the next
        // contentDidChange tries again.
        _reverseGeocoder = nullptr;
        if (placemarks && placemarks->count())
            updateValueWithPlacemark(cast<CLPlacemark>(placemarks->objectAtIndex(0)));
    });
}

void ContextEditor::updateValueWithPlacemark(CLPlacemark* placemark) {
    if (!placemark)
        return;
    // Cached with its label in front, ready to show, so contentDidChange can use it unchanged.
    _geocodedAddress = NSString::stringWithFormat(NS("%@: %@"), EditorLocalizedString(NS("address")).get(),
                                                  NearbyOneLinePlacemarkAddress(placemark).get());
    if (_contextLocationButton)
        _contextLocationButton->setValueTitle_forState(_geocodedAddress.get(), UIControlStateNormal);
}

void ContextEditor::showContextStatusPopover(NSObject* sender) {
    TQMContext* context = this->context();
    NSArray* statuses = allowedStatuses(TQMContext::classObject());
    NSString* status = statusOf(context);
    // Without a status the index is NSNotFound, so that no row stands for the current one.
    const NSInteger selected = status ? static_cast<NSInteger>(statuses->indexOfObject(status)) : NSNotFound;
    // The popover points at the view that sent the action, or at the status button when the sender
    // is not a view.
    auto* from = cast<UIView>(sender);
    _contextStatusPopover = EditorPresentStatusOptions(
        {{Statuses[0].title, Statuses[0].image, Statuses[0].status},
         {Statuses[1].title, Statuses[1].image, Statuses[1].status},
         {Statuses[2].title, Statuses[2].image, Statuses[2].status}},
        selected, this, "changeContextStatus:", this, from ? from : _contextStatusButton.get());
}

void ContextEditor::changeContextStatus(NSObject* sender) {
    auto* picker = cast<OptionPickerController>(sender);
    OptionPickerItem* item = picker ? picker->selectedItem() : nullptr;
    // Without a context or a selected item the model stays as it is.
    if (TQMContext* context = this->context(); context && item)
        context->setValue_forKey(item->representedObject(), TQMStatusKey);
    EditorSetUndoActionName(NS("Set Status"));
    EditorClosePopover(_contextStatusPopover, true);
    // Refreshes the title and image of the status button from the model.
    contentDidChange();
}

// The popover's content size goes into the adjustment, so it must be set on the content controller
// beforehand; without a content controller the size is zero.
CGRect ContextEditor::presentationRectForPopover_fromButton(UIPopoverController* popover, UIView* button) {
    UIViewController* content = popover ? popover->contentViewController() : nullptr;
    const CGSize size = content ? content->contentSizeForViewInPopover() : CGSizeZero;
    return UIPopoverController_VornExtensions::adjustedRectForPresentingPopoverFromRect_inView_withContentSize_permittedArrowDirections(
        button->bounds(), button, size, UIPopoverArrowDirectionLeft);
}

void ContextEditor::showContextLocationPopover(NSObject* sender) {
    auto* from = cast<UIView>(sender);
    UIView* button = from ? from : _contextLocationButton.get();
    auto location = make<ContextLocationController>(ContextLocationControllerShowsNotificationControls);
    location->setContext(context());
    location->setDelegate(this);
    location->setLiveUpdating(true);
    auto navigation = make<UINavigationController>(location.get());
    // presentationRectForPopover_fromButton asks the popover's content controller for its size,
    // and that is the navigation controller, so the location controller's size is copied to it.
    navigation->setContentSizeForViewInPopover(location->contentSizeForViewInPopover());
    auto popover = make<UIPopoverController>(navigation.get());
    popover->setDelegate(this);
    // A popover has to be retained while it is visible, and the delegate methods below recognize
    // it by comparing with this member.
    _contextLocationPopover = popover;
    // Stays off while the popover is open; closeLocationPopover turns it on again.
    setKeyboardAnimationEnabled(false);
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(
        presentationRectForPopover_fromButton(popover.get(), button), button, UIPopoverArrowDirectionLeft, true);
}

void ContextEditor::showMovePopover(NSObject* sender) {
    auto* from = cast<UIView>(sender);
    UIView* button = from ? from : _moveButton.get();
    auto picker = make<ContextReorganizeController>();
    picker->setContext(context());
    picker->setDelegate(this);
    auto navigation = make<UINavigationController>(picker.get());
    auto popover = make<UIPopoverController>(navigation.get());
    popover->setDelegate(this);
    _movePopover = popover;
    // Turned on again wherever the move popover ends: after a move, when popovers are hidden and
    // when the user dismisses it.
    setKeyboardAnimationEnabled(false);
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(
        presentationRectForPopover_fromButton(popover.get(), button), button, UIPopoverArrowDirectionLeft, true);
}

void ContextEditor::contextLocationController_didChangeLocation_forContext(ContextLocationController*, CLLocation*,
                                                                         TQMContext*) {
    // The cached address belongs to the old location. It has to go before the refresh, which would
    // otherwise show it again and start no new request.
    _geocodedAddress = nullptr;
    contentDidChange();
}

void ContextEditor::closeLocationPopover(bool animated) {
    if (_contextLocationPopover)
        if (auto* navigation = cast<UINavigationController>(_contextLocationPopover->contentViewController()))
            if (auto* location = cast<ContextLocationController>(navigation->viewControllers()->objectAtIndex(0)))
                location->setDelegate(nullptr);
    EditorClosePopover(_contextLocationPopover, animated);
    setKeyboardAnimationEnabled(true);
}

void ContextEditor::contextLocationControllerNavigateToNearbyMapController_droppingPinForContext(
    ContextLocationController*, TQMContext* context) {
    // Closing the popover and the editor may release the last references to both objects, so they
    // are held here until the method ends. The timer's block captures only the context and does
    // not keep the editor alive.
    Ref<ContextEditor> alive(this);
    Ref<TQMContext> dropping(context);
    closeLocationPopover(true);
    editorWillDismiss();
    dismissEditorAnimated(true);
    // The map comes once the editor's closing animation has run; the run loop holds the timer.
    Ref<NSTimer> later = NSTimer::scheduledTimerWithTimeInterval_repeats_block(
        ItemEditor::editorAnimationDuration(), false, [dropping](NSTimer*) {
            // Looked up when the timer fires and not when it is set, so the map opens in the
            // sidebar that exists by then.
            AppController* application = AppController::appController();
            if (VornSidebarViewController* sidebar = application ? application->sidebarViewController() : nullptr)
                sidebar->displayMapControllerAndDropPinForContext(dropping.get());
        });
}

void ContextEditor::contextReorganizeController_didMoveContextToParentContext(ContextReorganizeController*, TQMContext*) {
    EditorClosePopover(_movePopover, true);
    setKeyboardAnimationEnabled(true);
}

void ContextEditor::hideNonmodalPopovers(NSInteger reason) {
    ItemEditor::hideNonmodalPopovers(reason);
    EditorClosePopover(_contextStatusPopover, false);
    // A location popover whose top controller is modal is left open, along with its delegate.
    if (_contextLocationPopover && !isTopViewControllerModalInPopover(_contextLocationPopover.get())) {
        // While rotating, the popover is only taken off the screen: the member and the delegates
        // stay, and didRotateFromInterfaceOrientation presents it again. For other reasons it is
        // closed for good.
        if (reason == ItemEditorHidePopoversRotating)
            _contextLocationPopover->dismissPopoverAnimated(false);
        else
            closeLocationPopover(false);
    }
    if (_movePopover) {
        EditorClosePopover(_movePopover, false);
        setKeyboardAnimationEnabled(true);
    }
}

void ContextEditor::popoverControllerDidDismissPopover(UIPopoverController* popover) {
    // The popover has already left the screen here, so it only needs to be let go.
    if (popover == _contextStatusPopover.get()) {
        popover->setDelegate(nullptr);
        _contextStatusPopover = nullptr;
    } else if (popover == _contextLocationPopover.get()) {
        // Also detaches the location controller's delegate and turns the keyboard animation on
        // again.
        closeLocationPopover(false);
    } else if (popover == _movePopover.get()) {
        popover->setDelegate(nullptr);
        _movePopover = nullptr;
        setKeyboardAnimationEnabled(true);
    } else {
        // A popover that is none of these three is passed to the base editor.
        ItemEditor::popoverControllerDidDismissPopover(popover);
    }
}

void ContextEditor::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) {
    ItemEditor::didRotateFromInterfaceOrientation(orientation);
    if (!_contextLocationPopover || !_contextLocationButton)
        return;
    // The rectangle is worked out anew because the button may have moved with the rotation. A
    // popover that was closed in the meantime has a null member and does not come back.
    _contextLocationPopover->presentPopoverFromRect_inView_permittedArrowDirections_animated(
        presentationRectForPopover_fromButton(_contextLocationPopover.get(), _contextLocationButton.get()),
        _contextLocationButton.get(), UIPopoverArrowDirectionLeft, false);
}
