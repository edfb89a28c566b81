/*
 * Ends set-up through the app controller; without one, returns false, outError untouched.
 */
#include "app/Sync/SyncSetUpCompletion.h"

#include "app/Classes/AppController.h"

bool SyncSetUpCompleted(Ref<NSError>* outError) {
    AppController* application = AppController_Common::appController();
    return application && application->syncSetupCompleted(outError);
}
