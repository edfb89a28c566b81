/*
 * Gives the outline list a single inbox node, made anew on each updateOutlineNodes, and leaves the
 * view style to the app controller, so the controller holds no copy of it.
 */
#include "app/Controllers/InboxController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Controllers/InboxOutlineNode.h"

VORN_DEFINE_CLASS(InboxController, OutlineController)
VORN_REGISTER_RESTORABLE_SCREEN(InboxController)

InboxController::InboxController() { setShowProjectsAtTopLevel(true); }

void InboxController::updateOutlineNodes() {
    updateModel();
    Ref<OutlineNode> node = make<InboxOutlineNode>(this, AppLocalizedString(NS("Inbox")).get());
    setOutlineNodes(NSArray::arrayWithObject(node));
}

NSInteger InboxController::viewStyle() {
    // Without an app controller the style reads as AppViewStyleRemaining, and setViewStyle drops
    // the value it is given.
    AppController* app = AppController_Common::appController();
    return app ? app->inboxViewStyle() : AppViewStyleRemaining;
}

void InboxController::setViewStyle(NSInteger style) {
    if (AppController* app = AppController_Common::appController())
        app->setInboxViewStyle(style);
}
