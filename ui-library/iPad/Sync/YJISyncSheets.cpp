/*
 * Shows the sync screens one at a time as form sheets, each wrapped in a navigation controller of
 * its own. A replacement goes through the controller that wraps the current screen, and falls back
 * to a plain presentation when that screen is in no presented sheet. Signing out clears the
 * account and then puts a fresh sign-in screen in place of the current one.
 */
#include "ui-library/iPad/Sync/YJISyncSheets.h"

#include "ui-library/iPad/Sync/YJIWebDAVConnection.h"
#include "ui-library/iPad/Sync/YJIWebDAVSetup.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-toolkit/ViewControllers/YJISheetNavigationController.h"

void YJIPresentSyncSheet(UIViewController* screen) {
    auto sheet = make<YJISheetNavigationController>(screen);
    sheet->setModalPresentationStyle(UIModalPresentationFormSheet);
    sheet->setModalTransitionStyle(UIModalTransitionStyleCoverVertical);
    YJIAppController* app = YJIAppController::controller();
    // Without an application controller or a top view controller, nothing is presented.
    if (UIViewController* top = app ? app->topViewController() : nullptr)
        top->presentModalViewController_animated(sheet, true);
}

void YJIReplaceSyncSheet(UIViewController* current, UIViewController* next) {
    // The next sheet rises once the current one has gone.
    if (auto* sheet = cast<YJISheetNavigationController>(current ? current->navigationController() : nullptr);
        sheet && sheet->presentingViewController()) {
        sheet->dismissModalViewControllerAnimated_andPresentModalViewControllerInSheet_animated(true, next, true);
        return;
    }
    YJIPresentSyncSheet(next);
}

void YJICancelSyncSheet(UIViewController* current) {
    current->dismissModalViewControllerAnimated(true);
    YJIWebDAVConnection::sharedConnection()->close();
}

void YJISignOutOfSyncSheet(UIViewController* current, NSUInteger syncType, bool isExporting) {
    // Done first, so the connection is closed and the preferences are back at their defaults by
    // the time the new screen is made.
    YJIWebDAVForgetAccount(syncType);
    auto setup = make<YJIWebDAVSetup>();
    setup->setSyncType(syncType);
    setup->setIsExporting(isExporting);
    YJIReplaceSyncSheet(current, setup);
}
