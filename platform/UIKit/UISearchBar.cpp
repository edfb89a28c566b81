/*
 * Lays out a search field with optional cancel and results buttons, and turns what happens in them
 * into calls to the bar's delegate and its search display controller. The field reports back on
 * two paths: as its text field delegate the bar answers the editing questions, while text changes
 * and button taps arrive as actions registered by name. The show flags only mark the layout as
 * stale; the next layout pass adds, places or removes the buttons. Neither the delegate nor the
 * controller is held, so both are checked for null before each call.
 */
#include "platform/UIKit/UISearchBar.h"

#include <cmath>

#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UISearchDisplayController.h"

VORN_DEFINE_CLASS(UISearchBar, UIView)

VORN_LOAD_TIME_REGISTRATION_BEGIN
namespace {
// The strings must match those given to addTarget_action_forControlEvents in the constructor,
// since the controls name their actions by them.
[[maybe_unused]] const bool buttonActionsRegistered =
    registerMethod<&UISearchBar::cancelTapped>(UISearchBar::classObject(), "cancelTapped") &&
    registerMethod<&UISearchBar::resultsTapped>(UISearchBar::classObject(), "resultsTapped") &&
    registerMethod<&UISearchBar::fieldChanged>(UISearchBar::classObject(), "fieldChanged");
}  // namespace
VORN_LOAD_TIME_REGISTRATION_END

namespace {

constexpr CGFloat Margin = 6;
constexpr CGFloat FieldHeight = 31;
constexpr CGFloat CancelWidth = 70;
constexpr CGFloat ResultsButtonSize = 24;

// The magnifier at the field's left.
class MagnifierView : public UIView {
    VORN_DECLARE_CLASS(MagnifierView)
public:
    using UIView::UIView;
    void drawRect(CGRect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        vorn_uikit::setStroke(c, vorn_uikit::NeutralPalette::Edge);
        CGContextSetLineWidth(c, 2);
        // The circle has its centre at (11, 11) and radius 5, so its rim crosses the diagonal near
        // (14.5, 14.5); the handle starting at (15, 15) meets it.
        CGContextStrokeEllipseInRect(c, CGRectMake(6, 6, 10, 10));
        CGContextMoveToPoint(c, 15, 15);
        CGContextAddLineToPoint(c, 20, 20);
        CGContextStrokePath(c);
    }
};

}  // namespace

VORN_DEFINE_CLASS(MagnifierView, UIView)

UISearchBar::UISearchBar(CGRect frame)
    : UIView(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, Height)) {
    _field = make<UITextField>();
    _field->setBorderStyle(UITextBorderStyleRoundedRect);
    _field->setClearButtonMode(UITextFieldViewModeWhileEditing);
    _field->setFont(UIFont::systemFontOfSize(15).get());
    _field->setReturnKeyType(UIReturnKeySearch);
    _field->setDelegate(this);
    // Told after the field has the new text, typed or cleared.
    _field->addTarget_action_forControlEvents(this, "fieldChanged", UIControlEventEditingChanged);
    auto magnifier = make<MagnifierView>(CGRectMake(0, 0, 26, 26));
    magnifier->setOpaque(false);
    magnifier->setUserInteractionEnabled(false);
    _field->setLeftView(magnifier.get());
    _field->setLeftViewMode(UITextFieldViewModeAlways);
    addSubview(_field.get());
    _cancelButton = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    _cancelButton->setTitle_forState(NS("Cancel"), UIControlStateNormal);
    _cancelButton->addTarget_action_forControlEvents(this, "cancelTapped", UIControlEventTouchUpInside);
    // Both buttons exist from construction, shown or not, so the header's accessors use them
    // without a null check.
    _resultsButton = UIButton::buttonWithType(UIButtonTypeDetailDisclosure);
    _resultsButton->addTarget_action_forControlEvents(this, "resultsTapped", UIControlEventTouchUpInside);
    setContentMode(UIViewContentModeRedraw);
}

// The field is reference counted and may outlive the bar, so its plain pointer back to the bar is
// cleared here.
UISearchBar::~UISearchBar() { _field->setDelegate(nullptr); }

void UISearchBar::setFrame(CGRect frame) {
    UIView::setFrame(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, Height));
}

// A delegate that sets the text again from its change callback re-enters this method, so it needs
// a condition that ends the recursion.
void UISearchBar::setText(NSString* text) {
    _field->setText(text);
    textDidChange();
}

void UISearchBar::setBarStyle(UIBarStyle style) {
    _barStyle = style;
    setNeedsDisplay();
}

void UISearchBar::setShowsCancelButton_animated(bool shows, bool) {
    _showsCancelButton = shows;
    setNeedsLayout();
}

void UISearchBar::setShowsSearchResultsButton(bool shows) {
    _showsResultsButton = shows;
    setNeedsLayout();
}

void UISearchBar::layoutSubviews() {
    const CGRect bounds = this->bounds();
    // The right edge moves left as parts are placed. At width 320 it starts at 314; the cancel
    // button takes 244 to 314, leaving 238, so the field is 232 wide from x 6. Without the button
    // the field is 308 wide.
    CGFloat right = CGRectGetMaxX(bounds) - Margin;
    if (_showsCancelButton) {
        _cancelButton->setFrame(CGRectMake(right - CancelWidth, std::round((Height - 30) / 2), CancelWidth, 30));
        if (_cancelButton->superview() != this)
            addSubview(_cancelButton.get());
        right -= CancelWidth + Margin;
    } else {
        _cancelButton->removeFromSuperview();
    }
    const CGRect field = CGRectMake(Margin, std::round((Height - FieldHeight) / 2), right - Margin, FieldHeight);
    _field->setFrame(field);
    if (_showsResultsButton) {
        // Inside the field at its right end, where a right view goes.
        _resultsButton->setFrame(CGRectMake(0, 0, ResultsButtonSize, ResultsButtonSize));
        _field->setRightView(_resultsButton.get());
        // The clear button appears while editing, so this one gives up the same end of the field
        // then.
        _field->setRightViewMode(UITextFieldViewModeUnlessEditing);
    } else if (_field->rightView() == _resultsButton.get()) {
        // Compared first so that a right view set by someone else through searchField() stays.
        _field->setRightView(nullptr);
    }
}

void UISearchBar::drawRect(CGRect) {
    vorn_uikit::drawBarBackground(UIGraphicsGetCurrentContext(), bounds(), _barStyle != UIBarStyleDefault, 1);
}

void UISearchBar::fieldChanged() { textDidChange(); }

void UISearchBar::textDidChange() {
    // Keeps the bar alive if the delegate drops its last reference, because _displayController is
    // read after that call.
    Ref<UISearchBar> hold = this;
    if (_delegate)
        _delegate->searchBar_textDidChange(this, text());
    if (_displayController)
        _displayController->searchBarTextDidChange();
}

void UISearchBar::cancelTapped() {
    Ref<UISearchBar> hold = this;
    if (_delegate)
        _delegate->searchBarCancelButtonClicked(this);
    if (_displayController)
        _displayController->searchBarCancelled();
}

void UISearchBar::resultsTapped() {
    if (_delegate)
        _delegate->searchBarResultsListButtonClicked(this);
}

bool UISearchBar::textFieldShouldBeginEditing(UITextField*) {
    return !_delegate || _delegate->searchBarShouldBeginEditing(this);
}

void UISearchBar::textFieldDidBeginEditing(UITextField*) {
    Ref<UISearchBar> hold = this;
    // Here the controller goes first, unlike for changes and cancelling, so the delegate hears of
    // it after the controller has reacted.
    if (_displayController)
        _displayController->searchBarDidBeginEditing();
    if (_delegate)
        _delegate->searchBarTextDidBeginEditing(this);
}

bool UISearchBar::textFieldShouldEndEditing(UITextField*) { return !_delegate || _delegate->searchBarShouldEndEditing(this); }

void UISearchBar::textFieldDidEndEditing(UITextField*) {
    if (_delegate)
        _delegate->searchBarTextDidEndEditing(this);
}

bool UISearchBar::textField_shouldChangeCharactersInRange_replacementString(UITextField*, NSRange range, NSString* text) {
    return !_delegate || _delegate->searchBar_shouldChangeTextInRange_replacementText(this, range, text);
}

bool UISearchBar::textFieldShouldReturn(UITextField*) {
    if (_delegate)
        _delegate->searchBarSearchButtonClicked(this);
    // The return key only reports the search; a delegate that wants editing to end must resign the
    // bar itself.
    return false;
}
