/*
 * Forwards four requests to the application controller by selector name. Each function first goes
 * through answering(), which gives null both when there is no controller and when the controller
 * lacks the selector. Only after that check is the message sent, and an object result is cast to
 * the type the caller expects.
 */
#include "ui-library/iPad/YJISingleDocumentCalls.h"

#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "platform/Foundation/MessageSend.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIDocumentClass.h"
#include "ui-library/iPad/YJIMainViewController.h"

namespace {

// The controller when it answers the operation. What it answers stays owned by the controller.
YJIAppController* answering(SEL selector) {
    YJIAppController* app = YJIAppController::controller();
    return app && respondsToSelector(app, selector) ? app : nullptr;
}

}  // namespace

YJIMainViewController* YJISingleDocumentMainViewController() {
    YJIAppController* app = answering("mainViewController");
    return app ? cast<YJIMainViewController>(sendMessage<id>(app, "mainViewController").get()) : nullptr;
}

YJIDocumentClass* YJISingleDocumentClassForURL(NSURL* url) {
    YJIAppController* app = answering("documentClassForURL:");
    return app ? cast<YJIDocumentClass>(sendMessage<id>(app, "documentClassForURL:", url).get()) : nullptr;
}

void YJISingleDocumentStartConflictResolution(TQSDocumentStoreFileItem* item) {
    // With no controller answering, the request is dropped and the caller is not told, as nothing
    // is returned.
    if (YJIAppController* app = answering("_startConflictResolution:"))
        sendMessage<void>(app, "_startConflictResolution:", static_cast<NSObject*>(item));
}

Ref<NSString> YJISingleDocumentLocalizedNameForSampleDocumentNamed(NSString* name) {
    YJIAppController* app = answering("localizedNameForSampleDocumentNamed:");
    // Unlike the raw pointers above, this result is a Ref, so the caller holds the name itself.
    return app ? cast<NSString>(sendMessage<id>(app, "localizedNameForSampleDocumentNamed:", name).get()) : nullptr;
}
