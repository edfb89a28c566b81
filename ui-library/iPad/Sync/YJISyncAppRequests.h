#pragma once
// What the import and export screens ask of the single-document application controller and its
// document picker, which sit above this library: operations sent by name to the shared
// application controller, and through its "documentPicker" to the picker. Nothing happens (and
// the answer is empty) when no one answers.
#include "platform/Foundation/MessageSend.h"
#include "ui-library/iPad/YJIAppController.h"

inline NSObject* YJISyncApplication() { return YJIAppController::controller(); }

// The application controller's document picker, or null.
inline id YJISyncDocumentPicker() {
    NSObject* app = YJISyncApplication();
    return app && respondsToSelector(app, "documentPicker") ? sendMessage<id>(app, "documentPicker") : id();
}

template <class R, class... A>
R YJISendToSyncApplication(SEL selector, const A&... arguments) {
    NSObject* app = YJISyncApplication();
    if (!app || !respondsToSelector(app, selector))
        return R();
    return sendMessage<R>(app, selector, arguments...);
}

template <class R, class... A>
R YJISendToDocumentPicker(SEL selector, const A&... arguments) {
    id picker = YJISyncDocumentPicker();
    if (!picker || !respondsToSelector(picker, selector))
        return R();
    return sendMessage<R>(picker, selector, arguments...);
}
