/*
 * Keeps what the prompt's fields hold and hands it out: an unchanged placeholder reads as no
 * password, and closing the prompt calls the delegate directly, so the delegate can read the
 * fields during that call.
 */
#include "sync/Manager/SyncPasswordPrompt.h"

VORN_DEFINE_CLASS(SyncPasswordPrompt, NSObject)

SyncPasswordPrompt::SyncPasswordPrompt(NSURLProtectionSpace* protectionSpace, NSString* title, NSInteger options)
    : _protectionSpace(protectionSpace), _title(title), _options(options) {}

Ref<NSString> SyncPasswordPrompt::title() const {
    // An empty title counts as none.
    if (_title && _title->length())
        return _title;
    if (!_protectionSpace)
        return NS("");
    NSString* realm = _protectionSpace->realm();
    // An empty realm is skipped like a null one, which leaves the host.
    return realm && realm->length() ? realm : _protectionSpace->host();
}

void SyncPasswordPrompt::setUsername(NSString* username) {
    _username = username ? NSString::stringWithString(username) : nullptr;
}

void SyncPasswordPrompt::setPassword(NSString* password) {
    _password = password ? NSString::stringWithString(password) : nullptr;
}

bool SyncPasswordPrompt::isUsingObfuscatedPasswordPlaceholder() const {
    return _password && _password->isEqualToString(SyncPasswordPromptPlaceholder);
}

Ref<NSString> SyncPasswordPrompt::password() const {
    return isUsingObfuscatedPasswordPlaceholder() ? nullptr : _password;
}

void SyncPasswordPrompt::dismissWithAction(NSInteger action) {
    // The delegate may drop the last other reference during its callback; this one keeps the
    // prompt alive until the call returns.
    Ref<SyncPasswordPrompt> keep(this);
    if (_delegate)
        _delegate->passwordAlert_didDismissWithAction(this, action);
}
