#pragma once
// Asks for the credentials of a protection space in an alert: a user name and a password, or a
// password alone. When a password is already stored the caller fills the password field with the
// mask of eight asterisks; leaving it untouched tells the caller to go on with the stored one.
// The result goes to the delegate, which reads the fields during its call. Shown, the alert holds
// itself until it is dismissed.
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UITextField.h"
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"

class YJIPasswordAlert;

inline constexpr NSString* YJIPasswordAlertObfuscatedPasswordPlaceholder = NS("********");

enum YJIPasswordAlertAction : NSInteger {
    YJIPasswordAlertActionCancel = 0,
    YJIPasswordAlertActionOK = 1,
};

// Both low bits ask for a user name and a password; otherwise the password alone, and the bit of
// value 1 then shows the user name as the alert's message.
enum YJIPasswordAlertOptions : NSUInteger {
    YJIPasswordAlertShowUsername = 1,
    YJIPasswordAlertEditUsername = 2,
};

class YJIPasswordAlertDelegate {
public:
    virtual void passwordAlert_didDismissWithAction(YJIPasswordAlert* alert, NSInteger action) = 0;

protected:
    ~YJIPasswordAlertDelegate() = default;
};

class YJIPasswordAlert : public NSObject, public UIAlertViewDelegate, public UITextFieldDelegate {
    VORN_DECLARE_CLASS(YJIPasswordAlert)
public:
    // An empty title falls back to the space's realm, then its host.
    YJIPasswordAlert(NSURLProtectionSpace* protectionSpace, NSString* title, NSUInteger options);
    ~YJIPasswordAlert() override;

    NSURLProtectionSpace* protectionSpace() const { return _protectionSpace.get(); }
    NSString* title() const { return _title.get(); }
    void setTitle(NSString* title);
    NSUInteger options() const { return _options; }
    bool asksForUsername() const { return (_options & 3) == 3; }

    // A line under the title, after the user name where the alert shows it (why it asks again).
    NSString* message() const { return _message.get(); }
    void setMessage(NSString* message);

    // The given user name in the password-only style, else the user-name field's text.
    Ref<NSString> username() const;
    void setUsername(NSString* username);
    // Null while the field holds the mask.
    Ref<NSString> password() const;
    // From system version 7 on the mask is not shown: the field is left empty instead.
    void setPassword(NSString* password);
    bool isUsingObfuscatedPasswordPlaceholder() const;

    UITextField* usernameTextField() const;
    UITextField* passwordTextField() const;
    UIAlertView* alertView() const { return _alertView.get(); }
    NSInteger dismissalAction() const { return _dismissalAction; }

    // Not held.
    YJIPasswordAlertDelegate* delegate() const { return _delegate; }
    void setDelegate(YJIPasswordAlertDelegate* delegate) { _delegate = delegate; }

    void show();

    void alertView_didDismissWithButtonIndex(UIAlertView* alertView, NSInteger index) override;
    bool alertViewShouldEnableFirstOtherButton(UIAlertView* alertView) override;
    bool textField_shouldChangeCharactersInRange_replacementString(UITextField* field, NSRange range,
                                                                   NSString* replacement) override;
    bool textFieldShouldReturn(UITextField* field) override;

private:
    bool passwordIsAcceptable() const;
    void showMessage();

    Ref<NSURLProtectionSpace> _protectionSpace;
    Ref<NSString> _title;
    NSUInteger _options;
    Ref<UIAlertView> _alertView;
    Ref<NSString> _username;
    Ref<NSString> _message;
    YJIPasswordAlertDelegate* _delegate = nullptr;
    NSInteger _dismissalAction = YJIPasswordAlertActionCancel;
    // From show until dismissal.
    Ref<YJIPasswordAlert> _hold;
};
