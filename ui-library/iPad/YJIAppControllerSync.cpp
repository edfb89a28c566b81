// The application controller's side of import and export: the import menu, the sample documents
// to restore and the reset of the stored credentials.
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "ui-library/iPad/Sync/YJIRestoreSampleDocumentListController.h"
#include "ui-library/iPad/Sync/YJISyncMenuController.h"
#include "ui-library/iPad/Sync/YJISyncSheets.h"
#include "ui-library/iPad/Sync/YJIWebDAVCredentials.h"
#include "ui-library/iPad/YJIAppController.h"

// These names let menus and bar items reach the methods by selector. "resetKeychain" has no colon
// because its method takes no sender.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool appControllerSyncActionsRegistered = [] {
    Class* cls = YJIAppController::classObject();
    return registerMethod<&YJIAppController::showSyncMenu>(cls, "showSyncMenu:") &&
           registerMethod<&YJIAppController::restoreSampleDocuments>(cls, "restoreSampleDocuments:") &&
           registerMethod<&YJIAppController::resetKeychain>(cls, "resetKeychain");
}();
VORN_LOAD_TIME_REGISTRATION_END

void YJIAppController::showSyncMenu(NSObject* sender) {
    // Kept after first use, until the destructor discards its menu. A sender that is not a bar
    // button item still creates the controller but shows no menu.
    if (!_syncMenuController)
        _syncMenuController = make<YJISyncMenuController>();
    if (auto* item = cast<UIBarButtonItem>(sender))
        _syncMenuController->showMenuFromBarItem(item);
}

void YJIAppController::restoreSampleDocuments(NSObject*) {
    // Each call makes a new list controller, so no state carries over from an earlier sheet.
    YJIPresentSyncSheet(make<YJIRestoreSampleDocumentListController>());
}

void YJIAppController::resetKeychain() { YJIDeleteAllCredentials(); }
