// The cloud question at launch and on returning to the foreground. Until the set-up sheet is
// linked in, the answer is the state the store class keeps, recorded nowhere and moving nothing.
#include "ui-library/iPad/YJISingleDocumentAppController.h"

void YJISingleDocumentAppController::_promptForUbiquityAccessWithCompletionHandler(CopyBehaviorHandler handler) {
    YJIUbiquityCopyBehavior stored;
    stored.useICloud = TQSDocumentStore::isUbiquityAccessEnabled();
    if (handler)
        handler(stored);
}

void YJISingleDocumentAppController::_handleUbiquityAccessChangeWithCopyBehavior_withCompletionHandler(YJIUbiquityCopyBehavior,
                                                                                                      Handler handler) {
    if (handler)
        handler();
}
