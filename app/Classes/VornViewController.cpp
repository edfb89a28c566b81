/*
 * Runs the steps that bring the model up to date when a screen appears, and gives the application
 * delegate its chance to act. Both appearance methods call the superclass first and stop there if
 * the screen refuses automatic changes.
 */
#include "app/Classes/VornViewController.h"

#include "app/Classes/AppController.h"
#include "model/TQMEditingContext.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIScreen.h"

VORN_DEFINE_CLASS(VornViewController, ArchivingViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool autoSyncRegistered =
    registerMethod<&VornViewController::shouldAutoSyncNow>(VornViewController::classObject(), "shouldAutoSyncNow");
// Both registrations point at virtual methods, so a subclass that overrides one answers by name
// without registering again.
[[maybe_unused]] static const bool automaticChangesRegistered =
    registerMethod<&VornViewController::shouldApplyAutomaticChanges>(VornViewController::classObject(),
                                                                    "shouldApplyAutomaticChanges");
VORN_LOAD_TIME_REGISTRATION_END

void VornViewController::viewWillAppear(bool animated) {
    ArchivingViewController::viewWillAppear(animated);
    if (!shouldApplyAutomaticChanges())
        return;
    // A field being edited commits its text before the model changes under it.
    if (UINavigationController* navigation = navigationController())
        if (UIViewController* top = navigation->topViewController())
            top->view()->endEditing(true);
    // Runs before the delegate is told, so the waiting transactions meet a model that has already
    // taken in the committed text.
    updateModel();
    // Pulled transactions refused while a screen that blocks them was up fold in now.
    if (AppController* app = AppController_Common::appController())
        app->viewAllowingAutomaticChangesWillAppear(this);
}

void VornViewController::viewDidAppear(bool animated) {
    ArchivingViewController::viewDidAppear(animated);
    if (!shouldApplyAutomaticChanges())
        return;
    if (AppController* app = AppController_Common::appController())
        app->viewAllowingAutomaticChangesDidAppear(this);
}

CGRect VornViewController::contentRect() {
    UIScreen* screen = UIScreen::mainScreen();
    return screen ? screen->applicationFrame() : CGRectZero;
}

void VornViewController::updateModel() {
    AppController* app = AppController_Common::appController();
    // Without an application controller or an editing context there is nothing to process, and the
    // call does nothing.
    if (TQMEditingContext* context = app ? app->editingContext() : nullptr)
        context->processPendingChanges();
}
