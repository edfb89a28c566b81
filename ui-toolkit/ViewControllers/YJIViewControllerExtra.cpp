/*
 * Holds what the extensions track for one view controller: its appearance state and the modal
 * presentations waiting for it. The record hangs on its controller as an associated object, and
 * presentations leave the queue in the order they came.
 */
#include "ui-toolkit/ViewControllers/YJIViewControllerExtra.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/AssociatedObjects.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(YJIViewControllerExtra, NSObject)

namespace {

// The association's key: this variable's address.
constexpr char ViewControllerExtraKey = 0;

inline constexpr NSString* ViewControllerEntryKey = NS("viewController");
inline constexpr NSString* AnimatedEntryKey = NS("animated");

}  // namespace

// A record is meant to have an owner, so plain construction is reported as a programming error.
YJIViewControllerExtra::YJIViewControllerExtra() : _owner(nullptr) {
    KZRaiseUnused(this, "init");
}

YJIViewControllerExtra::YJIViewControllerExtra(UIViewController* owner) : _owner(owner) {
    // isViewLoaded comes first because asking for the view would load it. A view already in a
    // window may have appeared before the record existed, so the state starts as appeared.
    if (owner && owner->isViewLoaded() && owner->view()->window())
        _viewControllerState = YJIViewControllerStateAppeared;
}

YJIViewControllerExtra* YJIViewControllerExtra::viewControllerExtraForInstance(UIViewController* controller) {
    return cast<YJIViewControllerExtra>(objc_getAssociatedObject(controller, &ViewControllerExtraKey));
}

void YJIViewControllerExtra::setViewControllerExtra_forInstance(YJIViewControllerExtra* extra,
                                                               UIViewController* controller) {
    // Retained, so the record lives as long as its controller unless another replaces it.
    objc_setAssociatedObject(controller, &ViewControllerExtraKey, extra, OBJC_ASSOCIATION_RETAIN_NONATOMIC);
}

void YJIViewControllerExtra::enqueuePresentModalViewController_animated(UIViewController* controller, bool animated) {
    if (!_modalViewControllerQueue)
        _modalViewControllerQueue = make<NSMutableArray>();
    // The dictionary holds the controller, which keeps it alive while it waits.
    _modalViewControllerQueue->addObject(NSDictionary::dictionaryWithPairs(
        {{ViewControllerEntryKey, controller}, {AnimatedEntryKey, NSNumber::numberWithBool(animated)}}));
}

Ref<UIViewController> YJIViewControllerExtra::dequeueModalViewControllerShouldPresentAnimated(bool* animated) {
    // The caller's flag is left untouched when nothing waits.
    if (!_modalViewControllerQueue || _modalViewControllerQueue->count() == 0)
        return nullptr;
    // Held across the removal, since the array may have been the entry's last owner.
    Ref<NSDictionary> entry = cast<NSDictionary>(_modalViewControllerQueue->objectAtIndex(0));
    _modalViewControllerQueue->removeObjectAtIndex(0);
    if (animated)
        *animated = cast<NSNumber>(entry->objectForKey(AnimatedEntryKey))->boolValue();
    return cast<UIViewController>(entry->objectForKey(ViewControllerEntryKey));
}

NSUInteger YJIViewControllerExtra::queuedPresentationCount() const {
    return _modalViewControllerQueue ? _modalViewControllerQueue->count() : 0;
}
