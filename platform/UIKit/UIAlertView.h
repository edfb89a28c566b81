#pragma once
// A message with buttons, shown above everything in a dimmed window of its own (AlertPresenter.h)
// until a button is tapped or it is dismissed in code. It keeps itself alive from `show` until it
// has gone. A tap on a button tells the delegate clickedButtonAtIndex:, then
// willDismissWithButtonIndex:, then didDismissWithButtonIndex: once the alert has faded away;
// dismissing in code skips the first. When the system cancels the alert (the application goes to
// the background), the delegate hears alertViewCancel:, which by default acts as a tap on the
// cancel button, and the alert goes without animation. Dismissing an alert that does not show
// does nothing, and a delegate that went away is never called.
//
// An alert of a text-input style holds one or two text fields between its message and its
// buttons. The first field takes the keyboard when the alert shows, and the alert rises above the
// keyboard. Whenever a field's text changes, and when the alert shows, the delegate decides whether
// the first button other than cancel may be tapped. The return key moves from the login field to
// the password field; in the last field it taps that button, when it may be tapped.
#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/ButtonTitles.h"
#include "platform/UIKit/UIView.h"
#include "platform/UIKit/WeakDelegate.h"

class UIAlertView;
class UILabel;
class UITextField;

// The platform's numbers.
enum UIAlertViewStyle : NSInteger {
    UIAlertViewStyleDefault = 0,
    UIAlertViewStyleSecureTextInput = 1,
    UIAlertViewStylePlainTextInput = 2,
    UIAlertViewStyleLoginAndPasswordInput = 3,
};
namespace vorn_uikit {
class AlertPresenter;
}

// Every operation is optional.
class UIAlertViewDelegate : public vorn_uikit::DelegateLifetime {
public:
    virtual void alertView_clickedButtonAtIndex(UIAlertView*, NSInteger) {}
    // Not answering acts as a tap on the cancel button.
    virtual void alertViewCancel(UIAlertView* alertView);
    virtual void alertView_willDismissWithButtonIndex(UIAlertView*, NSInteger) {}
    virtual void alertView_didDismissWithButtonIndex(UIAlertView*, NSInteger) {}
    virtual bool alertViewShouldEnableFirstOtherButton(UIAlertView*) { return true; }
};

class UIAlertView : public UIView {
    VORN_DECLARE_CLASS(UIAlertView)
public:
    static constexpr CGFloat Width = 284;
    static constexpr CGFloat ButtonHeight = 40;
    static constexpr NSTimeInterval FadeDuration = 0.2;
    static constexpr CGFloat TextFieldHeight = 31;

    UIAlertView() = default;
    // The cancel button, when titled, comes first; the others follow in order.
    UIAlertView(NSString* title, NSString* message, UIAlertViewDelegate* delegate, NSString* cancelButtonTitle,
                NSArray* otherButtonTitles);
    ~UIAlertView() override;

    UIAlertViewDelegate* delegate() const { return _delegate.get(); }
    void setDelegate(UIAlertViewDelegate* delegate) { _delegate = delegate; }
    NSString* title() const { return _title.get(); }
    void setTitle(NSString* title);
    NSString* message() const { return _message.get(); }
    void setMessage(NSString* message);

    UIAlertViewStyle alertViewStyle() const { return _style; }
    // Makes the style's fields afresh (a secure one, a plain one, or a plain login field above a
    // secure password field); a style that is no number of the platform's stays the default.
    void setAlertViewStyle(UIAlertViewStyle style);
    // Raises NSRangeException for an index the style has no field for.
    UITextField* textFieldAtIndex(NSInteger index) const;

    NSInteger addButtonWithTitle(NSString* title);
    NSInteger numberOfButtons() const { return _buttons.count(); }
    // Raises NSRangeException past the last button.
    NSString* buttonTitleAtIndex(NSInteger index) const;
    NSInteger cancelButtonIndex() const { return _cancelButtonIndex; }
    void setCancelButtonIndex(NSInteger index);
    NSInteger firstOtherButtonIndex() const { return _buttons.firstOther(_cancelButtonIndex, -1); }

    void show();
    bool isVisible() const;
    void dismissWithClickedButtonIndex_animated(NSInteger index, bool animated);

    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

    // The buttons' action, and the fields' actions for a change and for the return key.
    void buttonTapped_(NSObject* sender);
    void textFieldChanged_(NSObject* sender);
    void textFieldReturned_(NSObject* sender);

private:
    friend class vorn_uikit::AlertPresenter;
    void cancelBySystem();
    // The alert came to the top of the alerts shown: its first field takes the keyboard.
    void becameTopAlert();
    void rebuildButtons();
    // Asks the delegate whether the first other button may be tapped.
    void updateFirstOtherButton();
    UIView* buttonView(NSInteger index) const;
    // Two buttons share a row; more stand one above the other with the cancel button last.
    bool buttonsInARow() const { return numberOfButtons() == 2; }

    vorn_uikit::WeakDelegate<UIAlertViewDelegate> _delegate;
    Ref<NSString> _title;
    Ref<NSString> _message;
    vorn_uikit::ButtonTitles _buttons;
    NSInteger _cancelButtonIndex = -1;
    Ref<UILabel> _titleLabel;
    Ref<UILabel> _messageLabel;
    std::vector<Ref<UIView>> _buttonViews;
    UIAlertViewStyle _style = UIAlertViewStyleDefault;
    std::vector<Ref<UITextField>> _textFields;
};
