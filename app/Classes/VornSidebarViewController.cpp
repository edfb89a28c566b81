/*
 * Sizes the sidebar's view as it loads, forwards outline updates to the container, and opens the
 * map screen on the content side. The map path has two steps: the screen becomes the content root
 * at once, and the pin goes out after a delay to whichever controller is then on top. Both steps
 * reach the content stack through the shared AppController and do nothing without it.
 */
#include "app/Classes/VornSidebarViewController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/ArchivingViewController.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/UIKit-Extensions/UIImage+Stretchable.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/MessageSend.h"
#include "model/TQMContext.h"

VORN_DEFINE_CLASS(VornSidebarViewController, UINavigationController)

VornSidebarViewController::VornSidebarViewController() = default;
VornSidebarViewController::~VornSidebarViewController() = default;

void VornSidebarViewController::setContainer(SidebarContainerViewController* container) { _container = container; }

void VornSidebarViewController::viewDidLoad() {
    UINavigationController::viewDidLoad();
    CGRect frame = view()->frame();
    frame.size.width = Width;
    view()->setFrame(frame);
    navigationBar()->setBackgroundImage_forBarMetrics(
        StretchableImageNamed(NS("LightToolbarBackground.png"), 20, 0).get(), UIBarMetricsDefault);
}

void VornSidebarViewController::updateOutlineWithAnimation(bool animated) {
    if (_updateInProgress)
        return;
    _updateInProgress = true;
    // The container's update may drop the last other reference to this controller; the hold keeps
    // it alive until the flag below is cleared.
    Ref<VornSidebarViewController> hold = this;
    if (Ref<SidebarContainerViewController> container = _container)
        container->updateOutlineWithAnimation(animated);
    _updateInProgress = false;
}

void VornSidebarViewController::displayMapControllerAndDropPinForContext(TQMContext* context) {
    // The class is looked up by name at run time; a failed lookup leaves the map null, and the
    // check below then returns before the content stack is touched.
    Class* mapClass = Class::named("NearbyMapController");
    Ref<UIViewController> map = mapClass ? cast<UIViewController>(mapClass->createInstance()) : nullptr;
    auto* archiving = dynamic_cast<ArchivingViewControllerProtocol*>(map.get());
    AppController* app = AppController_Common::appController();
    if (!archiving || !app || !app->contentViewController())
        return;
    archiving->initWithArchiveDictionary(nullptr);
    app->contentViewController()->setRootViewController_animated(map.get(), false);
    // The block runs after this call has returned, so it owns references to both the controller
    // and the context.
    Ref<VornSidebarViewController> self = this;
    Ref<TQMContext> pinned = context;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(DropPinDelay * NSEC_PER_SEC)), dispatch_get_main_queue(),
                   [self, pinned] { self->_dropPinForContext(pinned.get()); });
}

void VornSidebarViewController::_dropPinForContext(TQMContext* context) {
    AppController* app = AppController_Common::appController();
    // The top controller is looked up afresh, since another screen may have come up during the
    // delay; one that does not respond to the operation is left alone.
    UIViewController* top = app && app->contentViewController() ? app->contentViewController()->topViewController()
                                                                 : nullptr;
    constexpr const char* operation = "contextLocationControllerNavigateToNearbyMapController:droppingPinForContext:";
    if (top && respondsToSelector(top, operation))
        sendMessage<void>(top, operation, static_cast<NSObject*>(nullptr), static_cast<NSObject*>(context));
}
