/*
 * Builds a credential prompt on an alert view and reports how it was dismissed. The options fix
 * the style once, at construction, and with it which text field index holds the password; the
 * other methods go through the field accessors to stay independent of that. The text fields hold
 * the live input, and a field equal to the mask stands for a stored password. Between show() and
 * dismissal the object owns itself, and the delegate is called before that ownership ends.
 */
#include "ui-toolkit/Alerts/YJIPasswordAlert.h"

#include "foundation/DataStructures/TQVersionNumber.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIPasswordAlert, NSObject)

namespace {

bool isEmpty(NSString* text) { return !text || text->length() == 0; }

}  // namespace

YJIPasswordAlert::YJIPasswordAlert(NSURLProtectionSpace* protectionSpace, NSString* title, NSUInteger options)
    : _protectionSpace(protectionSpace), _options(options) {
    _title = title ? NSString::stringWithString(title) : nullptr;
    // Resolved before the alert view is made, because the view takes its title on construction. A
    // null or empty title with a realm "realm" gives "realm"; with an empty realm it gives the
    // host.
    if (isEmpty(_title) && protectionSpace)
        _title = isEmpty(protectionSpace->realm()) ? protectionSpace->host() : protectionSpace->realm();
    _alertView = make<UIAlertView>(_title.get(), nullptr, this, YJILocalizedString(NS("Cancel")).get(),
                                   NSArray::arrayWithObject(YJILocalizedString(NS("OK")).get()).get());
    _alertView->setAlertViewStyle(asksForUsername() ? UIAlertViewStyleLoginAndPasswordInput
                                                    : UIAlertViewStyleSecureTextInput);
    if (UITextField* user = usernameTextField())
        user->setPlaceholder(YJILocalizedString(NS("username")).get());
    UITextField* password = passwordTextField();
    password->setPlaceholder(YJILocalizedString(NS("password")).get());
    // Takes the field only when nobody else is its delegate; the destructor likewise gives up only
    // what is still its own.
    if (!password->delegate())
        password->setDelegate(this);
}

YJIPasswordAlert::~YJIPasswordAlert() {
    _alertView->setDelegate(nullptr);
    if (passwordTextField()->delegate() == this)
        passwordTextField()->setDelegate(nullptr);
}

void YJIPasswordAlert::setTitle(NSString* title) {
    if (title == _title.get() || (title && _title && title->isEqualToString(_title.get())))
        return;
    _title = title ? NSString::stringWithString(title) : nullptr;
    _alertView->setTitle(_title.get());
}

UITextField* YJIPasswordAlert::usernameTextField() const {
    return asksForUsername() ? _alertView->textFieldAtIndex(0) : nullptr;
}

UITextField* YJIPasswordAlert::passwordTextField() const {
    // In the login style the user name takes index 0 and pushes the password to 1; alone, the
    // password is at 0.
    return _alertView->textFieldAtIndex(asksForUsername() ? 1 : 0);
}

Ref<NSString> YJIPasswordAlert::username() const {
    // Without a user-name field the stored name is the only source. With one, the field wins, as
    // the user may have edited it.
    if (!asksForUsername())
        return _username;
    return usernameTextField()->text();
}

void YJIPasswordAlert::setUsername(NSString* username) {
    _username = username ? NSString::stringWithString(username) : nullptr;
    showMessage();
    if (UITextField* field = usernameTextField())
        field->setText(_username.get());
}

void YJIPasswordAlert::setMessage(NSString* message) {
    _message = message ? NSString::stringWithString(message) : nullptr;
    showMessage();
}

void YJIPasswordAlert::showMessage() {
    // The name is left out when it has its own field. With options 1, the name "kim" and the
    // message "Try again", the alert shows "kim" and "Try again" on two lines; with options 3 only
    // "Try again".
    NSString* username = (_options & YJIPasswordAlertShowUsername) && !asksForUsername() ? _username.get() : nullptr;
    if (username && _message)
        _alertView->setMessage(NSString::stringWithFormat(NS("%@\n%@"), username, _message.get()).get());
    else if (username || _message || (_options & YJIPasswordAlertShowUsername))
        _alertView->setMessage(username ? username : _message.get());
}

Ref<NSString> YJIPasswordAlert::password() const {
    if (isUsingObfuscatedPasswordPlaceholder())
        return nullptr;
    return passwordTextField()->text();
}

void YJIPasswordAlert::setPassword(NSString* password) {
    // Only the exact mask is treated specially; other text goes into the field on every system
    // version.
    const bool mask = password && password->isEqualToString(YJIPasswordAlertObfuscatedPasswordPlaceholder);
    passwordTextField()->setText(mask && TQVersionNumber::isOperatingSystemiOS7OrLater() ? nullptr : password);
}

bool YJIPasswordAlert::isUsingObfuscatedPasswordPlaceholder() const {
    NSString* text = passwordTextField()->text();
    return text && text->isEqualToString(YJIPasswordAlertObfuscatedPasswordPlaceholder);
}

void YJIPasswordAlert::show() {
    // Keeps the alert alive while it is on screen, even if the caller drops its reference.
    _hold = this;
    _alertView->show();
}

bool YJIPasswordAlert::passwordIsAcceptable() const {
    return isUsingObfuscatedPasswordPlaceholder() || !isEmpty(passwordTextField()->text());
}

bool YJIPasswordAlert::alertViewShouldEnableFirstOtherButton(UIAlertView* alertView) {
    switch (alertView->alertViewStyle()) {
    case UIAlertViewStyleSecureTextInput:
        return passwordIsAcceptable();
    case UIAlertViewStyleLoginAndPasswordInput:
        // The password rule is the same in both styles; this one also needs a user name.
        return !isEmpty(usernameTextField()->text()) && passwordIsAcceptable();
    default:
        return true;
    }
}

bool YJIPasswordAlert::textField_shouldChangeCharactersInRange_replacementString(UITextField* field, NSRange,
                                                                                NSString* replacement) {
    // Before system version 7 the mask is shown; an edit of it replaces it whole.
    if (TQVersionNumber::isOperatingSystemiOS7OrLater() || !isUsingObfuscatedPasswordPlaceholder())
        return true;
    // Typing "x" over the mask leaves just "x", and deleting leaves the field empty, since the
    // replacement is then empty. Returning false below keeps the field from applying the edit a
    // second time.
    field->setText(replacement);
    // The text was set from code, so the alert view is told of the change explicitly.
    _alertView->textFieldChanged_(field);
    return false;
}

bool YJIPasswordAlert::textFieldShouldReturn(UITextField* field) {
    // Return counts as OK only in the password field and only with text in it; the mask is text
    // too. The action's value 1 doubles as the index of the OK button.
    if (field == passwordTextField() && !isEmpty(field->text()))
        _alertView->dismissWithClickedButtonIndex_animated(YJIPasswordAlertActionOK, true);
    return false;
}

void YJIPasswordAlert::alertView_didDismissWithButtonIndex(UIAlertView* alertView, NSInteger index) {
    // The local reference keeps this object valid through the delegate call, in which the delegate
    // reads the fields.
    Ref<YJIPasswordAlert> hold = std::move(_hold);
    // Stored before the delegate runs, so dismissalAction() already agrees with the action passed
    // to it.
    _dismissalAction = index == alertView->cancelButtonIndex() ? YJIPasswordAlertActionCancel : YJIPasswordAlertActionOK;
    if (_delegate)
        _delegate->passwordAlert_didDismissWithAction(this, _dismissalAction);
}
