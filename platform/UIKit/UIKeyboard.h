#pragma once
// The on-screen keyboard's stand-in. When a responder that takes typed text (UIKeyInput) becomes
// first responder, a keyboard whose keys type (KeyboardKeysView) rises from the bottom of its
// window: 264 points tall in portrait, 352 in landscape, or the responder's inputView in its
// place, with its inputAccessoryView on top. It goes down when no such responder is first. Each move posts the
// platform's will/did show or hide and will/did change-frame notifications, whose user info holds
// the begin and end frames in screen coordinates (the screen as the device holds it upright, so
// in landscape the keyboard is a strip at one side), the duration 0.25 s and the curve 7. Going
// from one text responder to another keeps the keyboard up and posts nothing unless its frame
// changes.
#include "platform/Foundation/NSDictionary.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIView.h"

inline NSString* const UIKeyboardWillShowNotification = NS("UIKeyboardWillShowNotification");
inline NSString* const UIKeyboardDidShowNotification = NS("UIKeyboardDidShowNotification");
inline NSString* const UIKeyboardWillHideNotification = NS("UIKeyboardWillHideNotification");
inline NSString* const UIKeyboardDidHideNotification = NS("UIKeyboardDidHideNotification");
inline NSString* const UIKeyboardWillChangeFrameNotification = NS("UIKeyboardWillChangeFrameNotification");
inline NSString* const UIKeyboardDidChangeFrameNotification = NS("UIKeyboardDidChangeFrameNotification");
inline NSString* const UIKeyboardFrameBeginUserInfoKey = NS("UIKeyboardFrameBeginUserInfoKey");
inline NSString* const UIKeyboardFrameEndUserInfoKey = NS("UIKeyboardFrameEndUserInfoKey");
inline NSString* const UIKeyboardAnimationDurationUserInfoKey = NS("UIKeyboardAnimationDurationUserInfoKey");
inline NSString* const UIKeyboardAnimationCurveUserInfoKey = NS("UIKeyboardAnimationCurveUserInfoKey");

class UIKeyboard {
public:
    static constexpr CGFloat PortraitHeight = 264;
    static constexpr CGFloat LandscapeHeight = 352;
    static constexpr NSTimeInterval AnimationDuration = 0.25;
    // The curve the keyboard moves on: not one of the four named curves.
    static constexpr NSInteger AnimationCurve = 7;

    static UIKeyboard& shared();

    // The keyboard's frame in screen coordinates, shown or hidden below the interface's bottom
    // edge, for a keyboard of the height in the orientation.
    static CGRect screenFrame(UIInterfaceOrientation orientation, CGFloat height, bool shown);

    bool isVisible() const { return _visible; }
    // Where it stands (or rises to) in its window, and in screen coordinates; zero when down.
    CGRect windowFrame() const;
    CGRect frameInScreen() const;
    // The view that is the keyboard (made on first use).
    UIView* view();
    // Where a box that rests at `frame` in `view` stands while the keyboard covers the bottom of
    // the view's window: where it rests when it clears the keyboard; else centred in the room
    // between the status bar and the keyboard, or at the top of that room when it does not fit.
    // Sheets and alerts rise with the keyboard this way, and come back down with it.
    CGRect frameAvoiding(CGRect frame, UIView* view);

    // The first responder changed, or its input views or the interface's orientation did.
    void update();
    // Back to down with nothing posted: for a test's end or an application going away.
    void reset();

private:
    UIKeyboard() = default;
    CGFloat heightFor(UIResponder* responder, UIInterfaceOrientation orientation) const;
    void post(NSString* name, CGRect begin, CGRect end);
    void arrange(UIResponder* responder);

    Ref<UIView> _view;
    Ref<UIView> _keysView;
    bool _visible = false;
    UIInterfaceOrientation _orientation = UIInterfaceOrientationPortrait;
    CGFloat _height = 0;
    // The views shown in the keyboard, to know when they change.
    Ref<UIView> _shownInputView;
    Ref<UIView> _shownAccessoryView;
};
