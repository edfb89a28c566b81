/*
 * Carries a password prompt to an on-screen alert and its answer back, with the object keeping
 * itself alive in between.
 */
#include "app/Classes/SyncPasswordAlert.h"

VORN_DEFINE_CLASS(SyncPasswordAlert, SyncPasswordPrompt)

void SyncPasswordAlert::show() {
    _alert = make<YJIPasswordAlert>(protectionSpace(), title().get(), NSUInteger(options()));
    _alert->setDelegate(this);
    _alert->setUsername(username().get());
    _alert->setMessage(message().get());
    if (isUsingObfuscatedPasswordPlaceholder())
        _alert->setPassword(YJIPasswordAlertObfuscatedPasswordPlaceholder);
    _hold = this;
    _alert->show();
}

void SyncPasswordAlert::passwordAlert_didDismissWithAction(YJIPasswordAlert* alert, NSInteger action) {
    // Both references move into locals, so this object and the alert last until the method
    // returns, even if the prompt's owner lets go during dismissWithAction. The members are
    // already null by then, so that call could show the prompt again.
    Ref<SyncPasswordAlert> keep = std::move(_hold);
    Ref<YJIPasswordAlert> shown = std::move(_alert);
    shown->setDelegate(nullptr);
    // What the fields hold goes to the prompt only, never further than the sync manager.
    setUsername(alert->username().get());
    // An untouched mask goes back as the placeholder itself, so it is not mistaken for a typed
    // password.
    setPassword(alert->isUsingObfuscatedPasswordPlaceholder() ? YJIPasswordAlertObfuscatedPasswordPlaceholder
                                                              : alert->password().get());
    dismissWithAction(action == YJIPasswordAlertActionOK ? SyncPasswordPromptActionOK
                                                         : SyncPasswordPromptActionCancel);
}
