/*
 * Replaces six UIViewController operations with versions that record appearance states and hold
 * back modal presentations while their presenter is dismissing with animation. An animated
 * dismissal marks the presenter's record and starts a repeating check; once the modal controller
 * is gone, the check clears the mark and schedules a pass that presents one queued controller. The
 * record attached to a controller carries its state, mark and queue, while one process-wide table
 * keeps the platform's implementations. The replacement methods must be registered, which happens
 * at load time, before the installation can swap them in.
 */
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

#include <mutex>

#include "foundation/Base/KZMethodReplacement.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/UIKit/UIDevice.h"

namespace {

// The platform's implementations the replacements took over.
struct ReplacedImplementations {
    IMP viewWillAppear = nullptr;
    IMP viewDidAppear = nullptr;
    IMP viewWillDisappear = nullptr;
    IMP viewDidDisappear = nullptr;
    IMP presentModal = nullptr;
    IMP dismissModal = nullptr;
};

// Built on first use, so it doesn't depend on static initialisation order. The fields stay null
// until the installation fills them.
ReplacedImplementations& replaced() {
    static ReplacedImplementations implementations;
    return implementations;
}

// Runs the platform's implementation first and records the state last, so code called from inside
// the platform's part still reads the previous state. The record may be created here, and the
// explicit state then overrides the one its constructor chose.
void runAppearance(IMP platform, UIViewController* controller, bool animated, NSInteger state) {
    callReplacedImplementation<void>(platform, controller, animated);
    viewControllerExtra(controller)->setViewControllerState(state);
}

void replacementViewWillAppear(UIViewController* controller, bool animated) {
    runAppearance(replaced().viewWillAppear, controller, animated, YJIViewControllerStateAppearing);
}
void replacementViewDidAppear(UIViewController* controller, bool animated) {
    runAppearance(replaced().viewDidAppear, controller, animated, YJIViewControllerStateAppeared);
}
void replacementViewWillDisappear(UIViewController* controller, bool animated) {
    runAppearance(replaced().viewWillDisappear, controller, animated, YJIViewControllerStateDisappearing);
}
void replacementViewDidDisappear(UIViewController* controller, bool animated) {
    runAppearance(replaced().viewDidDisappear, controller, animated, YJIViewControllerStateDisappeared);
}

// Goes by name and so back through the replacement: if a new animated dismissal has begun
// meanwhile, the presentation is queued again instead of reaching the platform.
void presentThroughPlatform(UIViewController* presenter, UIViewController* controller, bool animated) {
    sendMessage<void>(presenter, "presentModalViewController:animated:", controller, animated);
}

void scheduleCheck(UIViewController* presenter);

// Plays at most one entry; the others stay queued for a later animated dismissal. A presenter that
// isn't fully shown keeps its whole queue, because the state is tested before anything is taken
// out.
void processModalViewControllerQueue(UIViewController* presenter) {
    if (YJI_viewControllerState(presenter) != YJIViewControllerStateAppeared)
        return;
    bool animated = false;
    // The reference keeps the controller alive once its queue entry, which held it, is gone.
    Ref<UIViewController> next = viewControllerExtra(presenter)->dequeueModalViewControllerShouldPresentAnimated(&animated);
    if (next)
        presentThroughPlatform(presenter, next.get(), animated);
}

void checkForQueuedModalViewControllers(UIViewController* presenter) {
    YJIViewControllerExtra* extra = viewControllerExtra(presenter);
    // Two animated dismissals close together leave two checks pending; the first to find the modal
    // controller gone clears the mark, and the other ends here.
    if (!extra->isDismissingModalViewControllerAnimated())
        return;
    if (presenter->modalViewController()) {
        scheduleCheck(presenter);
        return;
    }
    // Cleared before the pass is scheduled, or the replacement would put the presentation straight
    // back in the queue.
    extra->setDismissingModalViewControllerAnimated(false);
    performSelector_withObject_afterDelay(presenter,
                                          Selector("YJI_processModalViewControllerQueue",
                                                   [](NSObject* target, NSObject*) {
                                                       processModalViewControllerQueue(cast<UIViewController>(target));
                                                   }),
                                          nullptr, 0);
}

void scheduleCheck(UIViewController* presenter) {
    performSelector_withObject_afterDelay(presenter,
                                          Selector("YJI_checkForQueuedModalViewControllers",
                                                   [](NSObject* target, NSObject*) {
                                                       checkForQueuedModalViewControllers(cast<UIViewController>(target));
                                                   }),
                                          nullptr, UIViewController_YJIExtensions::QueueCheckInterval);
}

// During an animated dismissal the request is only stored, with its animation flag, and the
// platform hears nothing of it yet.
void replacementPresentModal(UIViewController* presenter, UIViewController* controller, bool animated) {
    if (viewControllerExtra(presenter)->isDismissingModalViewControllerAnimated()) {
        viewControllerExtra(presenter)->enqueuePresentModalViewController_animated(controller, animated);
        return;
    }
    callReplacedImplementation<void>(replaced().presentModal, presenter, controller, animated);
}

void replacementDismissModal(UIViewController* controller, bool animated) {
    // The dismissal may be sent to either end: with root presenting sheet, root has a modal
    // controller and is itself the presenter, while sheet has none and leads to root as its modal
    // parent. The mark must sit on the presenter, where presentations look for it.
    UIViewController* presenter =
        controller->modalViewController() ? controller : modalParentViewController(controller);
    if (presenter && animated) {
        // Marked before the platform starts, so a presentation sent from a callback during the
        // dismissal is queued already.
        viewControllerExtra(presenter)->setDismissingModalViewControllerAnimated(true);
        scheduleCheck(presenter);
    }
    callReplacedImplementation<void>(replaced().dismissModal, controller, animated);
}

}  // namespace

// Each name has to be the platform operation's with "replacement_" in front, because the
// installation builds its lookup that way.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool replacementsRegistered =
    registerMethod<&replacementViewWillAppear>(UIViewController::classObject(), "replacement_viewWillAppear:") &&
    registerMethod<&replacementViewDidAppear>(UIViewController::classObject(), "replacement_viewDidAppear:") &&
    registerMethod<&replacementViewWillDisappear>(UIViewController::classObject(), "replacement_viewWillDisappear:") &&
    registerMethod<&replacementViewDidDisappear>(UIViewController::classObject(), "replacement_viewDidDisappear:") &&
    registerMethod<&replacementPresentModal>(UIViewController::classObject(),
                                             "replacement_presentModalViewController:animated:") &&
    registerMethod<&replacementDismissModal>(UIViewController::classObject(),
                                             "replacement_dismissModalViewControllerAnimated:");
VORN_LOAD_TIME_REGISTRATION_END

void UIViewController_YJIExtensions::installYJIViewControllerExtensions() {
    static std::once_flag once;
    // Swapping twice would record a replacement as the platform's implementation, and it would
    // then call itself.
    std::call_once(once, [] {
        Class* cls = UIViewController::classObject();
        auto replace = [cls](std::string_view operation) {
            return KZReplaceInstanceMethodWithSelector(cls, operation, "replacement_" + std::string(operation));
        };
        ReplacedImplementations& implementations = replaced();
        implementations.viewWillAppear = replace("viewWillAppear:");
        implementations.viewDidAppear = replace("viewDidAppear:");
        implementations.viewWillDisappear = replace("viewWillDisappear:");
        implementations.viewDidDisappear = replace("viewDidDisappear:");
        implementations.presentModal = replace("presentModalViewController:animated:");
        implementations.dismissModal = replace("dismissModalViewControllerAnimated:");
    });
}

YJIViewControllerExtra* viewControllerExtra(UIViewController* controller) {
    if (!controller)
        return nullptr;
    if (YJIViewControllerExtra* extra = YJIViewControllerExtra::viewControllerExtraForInstance(controller))
        return extra;
    // The temporary reference ends with this statement, so the retaining association is what keeps
    // the record; hence the second lookup.
    YJIViewControllerExtra::setViewControllerExtra_forInstance(make<YJIViewControllerExtra>(controller).get(),
                                                              controller);
    // Held by the controller from here on.
    return YJIViewControllerExtra::viewControllerExtraForInstance(controller);
}

void enqueuePresentModalViewController_animated(UIViewController* presenter, UIViewController* controller,
                                                bool animated) {
    if (!presenter)
        return;
    // Appearing and Disappearing count as not shown. The queueing branch schedules no check
    // itself, so the entry moves only when an animated dismissal by this presenter ends.
    if (YJI_viewControllerState(presenter) == YJIViewControllerStateAppeared)
        presentThroughPlatform(presenter, controller, animated);
    else
        viewControllerExtra(presenter)->enqueuePresentModalViewController_animated(controller, animated);
}

bool YJI_defaultShouldAutorotateToInterfaceOrientation(UIViewController*, UIInterfaceOrientation orientation) {
    if (UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad)
        return true;
    return orientation != UIInterfaceOrientationPortraitUpsideDown;
}

UIViewController* modalParentViewController(UIViewController* controller) {
    return controller ? controller->presentingViewController() : nullptr;
}

NSInteger YJI_viewControllerState(UIViewController* controller) {
    // Merely asking creates the record if there is none.
    YJIViewControllerExtra* extra = viewControllerExtra(controller);
    return extra ? extra->viewControllerState() : YJIViewControllerStateDisappeared;
}

bool YJI_isDismissingModalViewControllerAnimated(UIViewController* controller) {
    YJIViewControllerExtra* extra = viewControllerExtra(controller);
    return extra && extra->isDismissingModalViewControllerAnimated();
}
