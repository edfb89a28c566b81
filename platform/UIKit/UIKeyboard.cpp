/*
 * Keeps one shared keyboard view in step with the first responder. update() compares what the
 * responder and the interface's orientation ask for with the state last stored, then raises,
 * rearranges or lowers the view with an animation. The stored visibility, orientation and height
 * change before the "will" notifications go out, so the frame queries already answer for the new
 * state while observers run. Frames exist in two forms: window coordinates, which place the view,
 * and upright screen coordinates, which the notifications carry. The "did" notifications follow
 * when the animation completes.
 */
#include "platform/UIKit/UIKeyboard.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"
#include "platform/UIKit/KeyboardKeysView.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UITextInput.h"
#include "platform/UIKit/UIWindow.h"

namespace {

UIInterfaceOrientation interfaceOrientation() {
    UIApplication* application = UIApplication::existingApplication();
    // Portrait stands in while there is no application object to ask.
    return application ? application->statusBarOrientation() : UIInterfaceOrientationPortrait;
}

// A null responder gives false here, which lets update() pass on whatever is first without a check
// of its own.
bool takesText(UIResponder* responder) { return dynamic_cast<UIKeyInput*>(responder) != nullptr; }

}  // namespace

UIKeyboard& UIKeyboard::shared() {
    // Never destroyed: a responder that goes away while the program ends still tells it.
    static UIKeyboard* const keyboard = new UIKeyboard;
    return *keyboard;
}

CGRect UIKeyboard::screenFrame(UIInterfaceOrientation orientation, CGFloat height, bool shown) {
    const CGSize screen = UIDeviceProfile::shared().screenSize();
    // The interface's bottom edge is the screen's bottom, top, left or right edge.
    switch (orientation) {
    case UIInterfaceOrientationPortraitUpsideDown:
        // A hidden frame has the shown one's size and lies just past the screen's edge, so the
        // distance between begin and end is the keyboard's whole height.
        return CGRectMake(0, shown ? 0 : -height, screen.width, height);
    case UIInterfaceOrientationLandscapeRight:
        return CGRectMake(shown ? 0 : -height, 0, height, screen.height);
    case UIInterfaceOrientationLandscapeLeft:
        // In landscape the height runs along the screen's x axis. On a 768 by 1024 screen a height
        // of 352 gives x = 768 - 352 = 416 when shown and x = 768 when hidden, 352 wide and 1024
        // tall both times.
        return CGRectMake(shown ? screen.width - height : screen.width, 0, height, screen.height);
    case UIInterfaceOrientationPortrait:
    default: return CGRectMake(0, shown ? screen.height - height : screen.height, screen.width, height);
    }
}

CGRect UIKeyboard::windowFrame() const {
    if (!_visible)
        return CGRectZero;
    const CGSize window = UIDeviceProfile::shared().windowSize(_orientation);
    // Uses the window's size as turned to the stored orientation: in a window 768 high, a keyboard
    // of 352 starts at y = 416.
    return CGRectMake(0, window.height - _height, window.width, _height);
}

CGRect UIKeyboard::frameInScreen() const {
    return _visible ? screenFrame(_orientation, _height, true) : CGRectZero;
}

UIView* UIKeyboard::view() {
    if (!_view) {
        _view = make<UIView>();
        _view->setBackgroundColor(vorn_uikit::uiColor(vorn_uikit::NeutralPalette::Track).get());
    }
    return _view.get();
}

CGRect UIKeyboard::frameAvoiding(CGRect frame, UIView* view) {
    UIWindow* window = view ? view->window() : nullptr;
    // The keyboard stands in the first responder's window (it may not be in it yet while the
    // notifications of its rising are posted).
    auto* responder = dynamic_cast<UIView*>(UIResponder::currentFirstResponder());
    if (!_visible || !window || !responder || responder->window() != window)
        return frame;
    // The keyboard's top and the status bar's bottom are both converted to the view's own
    // coordinates, the ones `frame` is given in, so they can be compared directly.
    const CGFloat keyboardTop = view->convertRect_fromView(windowFrame(), window).origin.y;
    if (CGRectGetMaxY(frame) <= keyboardTop)
        return frame;
    const UIApplication* application = UIApplication::existingApplication();
    const CGFloat statusBar = application && application->isStatusBarHidden() ? 0 : UIDeviceProfile::shared().statusBarHeight();
    const CGFloat roomTop = view->convertPoint_fromView(CGPointMake(0, statusBar), window).y;
    // Only y changes. With room from 20 to 416, a box 200 high goes to 20 + (396 - 200) / 2 = 118;
    // one 500 high would go to -32, so the maximum holds it at 20.
    frame.origin.y = std::max(roomTop, std::floor(roomTop + (keyboardTop - roomTop - frame.size.height) / 2));
    return frame;
}

// The responder must not be null. Custom views count with the height they have now: the drawn keys
// in portrait under an accessory 44 high make 264 + 44 = 308.
CGFloat UIKeyboard::heightFor(UIResponder* responder, UIInterfaceOrientation orientation) const {
    UIView* input = responder->inputView();
    UIView* accessory = responder->inputAccessoryView();
    const CGFloat keys = input ? input->frame().size.height
                               : (UIInterfaceOrientationIsLandscape(orientation) ? LandscapeHeight : PortraitHeight);
    return keys + (accessory ? accessory->frame().size.height : 0);
}

void UIKeyboard::post(NSString* name, CGRect begin, CGRect end) {
    Ref<NSDictionary> info = NSDictionary::dictionaryWithPairs({
        {UIKeyboardFrameBeginUserInfoKey, NSValue::valueWithCGRect(begin)},
        {UIKeyboardFrameEndUserInfoKey, NSValue::valueWithCGRect(end)},
        {UIKeyboardAnimationDurationUserInfoKey, NSNumber::numberWithDouble(AnimationDuration)},
        {UIKeyboardAnimationCurveUserInfoKey, NSNumber::numberWithInteger(AnimationCurve)},
    });
    NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(name, nullptr, info.get());
}

// Refills the keyboard view from the responder's input views. _orientation and _height must be set
// first, because the width and the space left for the keys come from them.
void UIKeyboard::arrange(UIResponder* responder) {
    UIView* keyboard = view();
    Ref<NSArray> shown = keyboard->subviews();
    for (NSObject* subview : *shown)
        static_cast<UIView*>(subview)->removeFromSuperview();
    _shownInputView = responder->inputView();
    _shownAccessoryView = responder->inputAccessoryView();
    const CGFloat width = UIDeviceProfile::shared().windowSize(_orientation).width;
    CGFloat top = 0;
    if (_shownAccessoryView) {
        const CGFloat height = _shownAccessoryView->frame().size.height;
        // The accessory is stretched to the keyboard's width but keeps its own height, which
        // heightFor() has already counted.
        _shownAccessoryView->setFrame(CGRectMake(0, 0, width, height));
        keyboard->addSubview(_shownAccessoryView.get());
        top = height;
    }
    // The drawn keys stay one view, so that Shift and the page shown outlast a new arrangement.
    if (!_keysView)
        _keysView = Ref<UIView>(make<KeyboardKeysView>().get());
    Ref<UIView> keys = _shownInputView ? _shownInputView : _keysView;
    // The keys take what the accessory leaves: with a height of 308 and an accessory of 44 they
    // start at 44 and are 264 high.
    keys->setFrame(CGRectMake(0, top, width, _height - top));
    keyboard->addSubview(keys.get());
}

void UIKeyboard::update() {
    // A keyboard whose window went away went with it.
    if (_visible && !view()->window())
        reset();
    UIResponder* responder = UIResponder::currentFirstResponder();
    auto* responderView = dynamic_cast<UIView*>(responder);
    UIWindow* window = responderView ? responderView->window() : nullptr;
    const bool wanted = takesText(responder) && window;
    const UIInterfaceOrientation orientation = interfaceOrientation();
    if (!wanted) {
        if (!_visible)
            return;
        // Both frames are taken before _visible is cleared, since frameInScreen() and
        // windowFrame() return zero once the keyboard is down.
        const CGRect begin = frameInScreen(), end = screenFrame(_orientation, _height, false);
        const CGRect windowFrame = this->windowFrame();
        _visible = false;
        post(UIKeyboardWillHideNotification, begin, end);
        post(UIKeyboardWillChangeFrameNotification, begin, end);
        Ref<UIView> keyboard = this->view();
        UIView::animateWithDuration_animations_completion(
            AnimationDuration, [&] { keyboard->setFrame(CGRectOffset(windowFrame, 0, windowFrame.size.height)); },
            [this, keyboard, begin, end](bool) {
                // The keyboard may have been raised again before this runs; it then has to stay in
                // its window. The "did" notifications go out either way.
                if (!_visible)
                    keyboard->removeFromSuperview();
                post(UIKeyboardDidHideNotification, begin, end);
                post(UIKeyboardDidChangeFrameNotification, begin, end);
            });
        return;
    }
    const CGFloat height = heightFor(responder, orientation);
    const bool sameViews = _shownInputView.get() == responder->inputView() &&
                           _shownAccessoryView.get() == responder->inputAccessoryView();
    // The same height is not enough to stop here: another input view, accessory, orientation or
    // window still needs a new arrangement.
    if (_visible && height == _height && orientation == _orientation && sameViews &&
        view()->superview() == window)
        return;
    // Read before the fields below change, so a keyboard that is already up reports its old frame,
    // in its old orientation, as the beginning.
    const CGRect begin = _visible ? frameInScreen() : screenFrame(orientation, height, false);
    const bool wasVisible = _visible;
    _visible = true;
    _orientation = orientation;
    _height = height;
    const CGRect end = frameInScreen();
    post(UIKeyboardWillShowNotification, begin, end);
    post(UIKeyboardWillChangeFrameNotification, begin, end);
    UIView* keyboard = this->view();
    const CGRect target = windowFrame();
    // A keyboard that was down or stood in another window starts just below this window's bottom
    // edge and slides up; one already up here moves from its present frame.
    if (!wasVisible || keyboard->superview() != window)
        keyboard->setFrame(CGRectOffset(target, 0, target.size.height));
    // Only a fresh rise goes back to the letters; a change of responder while the keyboard is up
    // leaves the page as it was.
    if (auto* keys = cast<KeyboardKeysView>(_keysView.get()); keys && !wasVisible)
        keys->showLetters();
    window->addSubview(keyboard);
    arrange(responder);
    UIView::animateWithDuration_animations_completion(
        AnimationDuration, [&] { keyboard->setFrame(target); }, [this, begin, end](bool) {
            post(UIKeyboardDidShowNotification, begin, end);
            post(UIKeyboardDidChangeFrameNotification, begin, end);
        });
}

void UIKeyboard::reset() {
    _visible = false;
    _height = 0;
    _shownInputView = nullptr;
    _shownAccessoryView = nullptr;
    // Dropping the keys makes arrange() build new ones at the next rise, with none of their
    // earlier state. The outer view is kept, and _orientation can stay because update() sets it
    // before showing anything.
    _keysView = nullptr;
    if (_view)
        _view->removeFromSuperview();
}
