/*
 * Builds a message panel from a title, a message, text fields and buttons, and carries taps and
 * the return key to the delegate. The setters fill in labels, fields and button views;
 * sizeThatFits and layoutSubviews then walk the same stack of heights, one for the total and one
 * for the frames, so a changed gap belongs in both. AlertPresenter knows whether the alert is
 * shown, and taps, the return key and dismissal do nothing when it is not. Each call to the
 * delegate runs under a reference to the alert, because the delegate may let go of it.
 */
#include "platform/UIKit/UIAlertView.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSException.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITextField.h"

VORN_DEFINE_CLASS(UIAlertView, UIView)

namespace {

// Actions are sent by selector name, so these strings must stay equal to those handed to
// makeButtons and addTarget_action_forControlEvents below. The && chain stops at the first
// registration that returns false.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool alertRegistered =
    registerMethod<&UIAlertView::buttonTapped_>(UIAlertView::classObject(), "_alertButtonTapped:") &&
    registerMethod<&UIAlertView::textFieldChanged_>(UIAlertView::classObject(), "_alertTextFieldChanged:") &&
    registerMethod<&UIAlertView::textFieldReturned_>(UIAlertView::classObject(), "_alertTextFieldReturned:");
VORN_LOAD_TIME_REGISTRATION_END

constexpr CGFloat AlertPadding = 16;
constexpr CGFloat AlertGap = 8;
constexpr CGFloat AlertCornerRadius = 10;
constexpr CGFloat FieldGap = 6;

Ref<UILabel> makeLabel(UIFont* font) {
    auto label = make<UILabel>();
    label->setFont(font);
    label->setTextAlignment(NSTextAlignmentCenter);
    // Zero means as many lines as the text needs.
    label->setNumberOfLines(0);
    label->setBackgroundColor(UIColor::clearColor().get());
    return label;
}

// An absent or empty text measures 0, which for the message also tells the callers to leave out
// the gap above it. Rounding up keeps a fraction of a point from cutting into the last line.
CGFloat textHeight(UILabel* label, CGFloat width) {
    if (!label->text() || label->text()->length() == 0)
        return 0;
    return std::ceil(label->sizeThatFits(CGSizeMake(width, 10000)).height);
}

// Includes the padding above the first field: one field takes 16 + 31 = 47, two take 16 + 62 + 6 =
// 84. Zero is handled apart because count is unsigned and count - 1 would wrap round to a huge
// number.
CGFloat fieldsHeight(size_t count) {
    return count == 0 ? 0 : AlertPadding + CGFloat(count) * UIAlertView::TextFieldHeight + CGFloat(count - 1) * FieldGap;
}

// What each style's fields hide as they are typed.
std::vector<bool> secureFieldsOfStyle(UIAlertViewStyle style) {
    switch (style) {
    case UIAlertViewStyleSecureTextInput: return {true};
    case UIAlertViewStylePlainTextInput: return {false};
    case UIAlertViewStyleLoginAndPasswordInput: return {false, true};
    case UIAlertViewStyleDefault:
    default: return {};
    }
}

}  // namespace

// Without a cancel button the index passed on is -1, so the delegate must expect an index that
// names no button.
void UIAlertViewDelegate::alertViewCancel(UIAlertView* alertView) {
    alertView_clickedButtonAtIndex(alertView, alertView->cancelButtonIndex());
}

UIAlertView::UIAlertView(NSString* title, NSString* message, UIAlertViewDelegate* delegate, NSString* cancelButtonTitle,
                         NSArray* otherButtonTitles)
    : UIView(CGRectMake(0, 0, Width, 0)), _delegate(delegate) {
    setTitle(title);
    setMessage(message);
    // Added before the others so that it comes first; without a title _cancelButtonIndex stays -1.
    if (cancelButtonTitle)
        _cancelButtonIndex = addButtonWithTitle(cancelButtonTitle);
    if (otherButtonTitles)
        for (NSObject* object : *otherButtonTitles)
            addButtonWithTitle(static_cast<NSString*>(object));
}

// Defined here because the header only forward-declares UILabel and UITextField, which the members
// refer to.
UIAlertView::~UIAlertView() = default;

void UIAlertView::setTitle(NSString* title) {
    _title = title;
    // Made once, on the first call; later calls only change the text.
    if (!_titleLabel) {
        _titleLabel = makeLabel(UIFont::boldSystemFontOfSize(17).get());
        addSubview(_titleLabel.get());
    }
    _titleLabel->setText(title);
    setNeedsLayout();
}

void UIAlertView::setMessage(NSString* message) {
    _message = message;
    if (!_messageLabel) {
        _messageLabel = makeLabel(UIFont::systemFontOfSize(15).get());
        addSubview(_messageLabel.get());
    }
    _messageLabel->setText(message);
    setNeedsLayout();
}

NSInteger UIAlertView::addButtonWithTitle(NSString* title) {
    const NSInteger index = _buttons.add(title);
    rebuildButtons();
    return index;
}

NSString* UIAlertView::buttonTitleAtIndex(NSInteger index) const { return _buttons.at(index, "buttonTitleAtIndex:"); }

void UIAlertView::setCancelButtonIndex(NSInteger index) {
    _cancelButtonIndex = index;
    setNeedsLayout();
}

void UIAlertView::setAlertViewStyle(UIAlertViewStyle style) {
    const std::vector<bool> secure = secureFieldsOfStyle(style);
    // A style without fields, which includes numbers such as 7 that the enum lacks, is stored as
    // the default.
    _style = secure.empty() ? UIAlertViewStyleDefault : style;
    // Setting a style, even the same one again, drops the old fields and what was typed in them.
    for (const Ref<UITextField>& field : _textFields)
        field->removeFromSuperview();
    _textFields.clear();
    for (const bool hidesText : secure) {
        Ref<UITextField> field = make<UITextField>(CGRectMake(0, 0, Width - 2 * AlertPadding, TextFieldHeight));
        field->setBorderStyle(UITextBorderStyleRoundedRect);
        field->setBackgroundColor(UIColor::whiteColor().get());
        field->setFont(UIFont::systemFontOfSize(16).get());
        field->setSecureTextEntry(hidesText);
        field->addTarget_action_forControlEvents(this, "_alertTextFieldChanged:", UIControlEventEditingChanged);
        // This event comes from the return key, and textFieldReturned_ decides where it leads.
        field->addTarget_action_forControlEvents(this, "_alertTextFieldReturned:", UIControlEventEditingDidEndOnExit);
        addSubview(field.get());
        _textFields.push_back(field);
    }
    setNeedsLayout();
}

UITextField* UIAlertView::textFieldAtIndex(NSInteger index) const {
    // The negative test comes first, since the cast to size_t would turn -1 into a huge index.
    if (index < 0 || size_t(index) >= _textFields.size())
        NSException::raise(NSRangeException,
                           NSString::stringWithUTF8String("textFieldAtIndex: index " + std::to_string(index) +
                                                          " is beyond the alert's " +
                                                          std::to_string(_textFields.size()) + " text fields")
                               .get());
    return _textFields[size_t(index)].get();
}

void UIAlertView::rebuildButtons() {
    // buttonTapped_ reads a view's tag as its button index, so tags and titles must keep the same
    // order.
    _buttons.makeButtons(_buttonViews, this, this, "_alertButtonTapped:", -1);
    if (isVisible())
        updateFirstOtherButton();
}

// Gives null for an index outside the views, such as the -1 firstOtherButtonIndex returns when
// there is no such button; callers test for it.
UIView* UIAlertView::buttonView(NSInteger index) const {
    return index >= 0 && size_t(index) < _buttonViews.size() ? _buttonViews[size_t(index)].get() : nullptr;
}

void UIAlertView::updateFirstOtherButton() {
    auto* button = cast<UIButton>(buttonView(firstOtherButtonIndex()));
    if (!button)
        return;
    Ref<UIAlertView> self = this;
    UIAlertViewDelegate* delegate = this->delegate();
    // Without a delegate the button is enabled.
    button->setEnabled(!delegate || delegate->alertViewShouldEnableFirstOtherButton(this));
}

void UIAlertView::textFieldChanged_(NSObject*) { updateFirstOtherButton(); }

void UIAlertView::textFieldReturned_(NSObject* sender) {
    auto field = std::find_if(_textFields.begin(), _textFields.end(),
                              [sender](const Ref<UITextField>& f) { return f.get() == sender; });
    if (field == _textFields.end() || !isVisible())
        return;
    // With a login and a password field, return in the first moves to the second; return in the
    // second falls through to the button.
    if (field + 1 != _textFields.end()) {
        (*(field + 1))->becomeFirstResponder();
        return;
    }
    auto* button = cast<UIButton>(buttonView(firstOtherButtonIndex()));
    // Takes the same path as a finger's tap, so the delegate hears the same calls. A disabled
    // button leaves the return key without effect.
    if (button && button->isEnabled())
        buttonTapped_(button);
}

// Adds up what layoutSubviews will lay out. A title 21 high with two buttons and nothing else
// gives 16 + 21, then 16 + 40 for the one row, then 16 at the bottom: 109.
CGSize UIAlertView::sizeThatFits(CGSize) {
    const CGFloat textWidth = Width - 2 * AlertPadding;
    CGFloat height = AlertPadding + textHeight(_titleLabel.get(), textWidth);
    if (const CGFloat message = textHeight(_messageLabel.get(), textWidth))
        height += AlertGap + message;
    height += fieldsHeight(_textFields.size());
    const NSInteger rows = buttonsInARow() ? 1 : numberOfButtons();
    if (rows > 0)
        height += AlertPadding + rows * ButtonHeight + (rows - 1) * AlertGap;
    return CGSizeMake(Width, height + AlertPadding);
}

void UIAlertView::layoutSubviews() {
    const CGFloat textWidth = Width - 2 * AlertPadding;
    CGFloat y = AlertPadding;
    const CGFloat title = textHeight(_titleLabel.get(), textWidth);
    _titleLabel->setFrame(CGRectMake(AlertPadding, y, textWidth, title));
    y += title;
    if (const CGFloat message = textHeight(_messageLabel.get(), textWidth)) {
        y += AlertGap;
        _messageLabel->setFrame(CGRectMake(AlertPadding, y, textWidth, message));
        y += message;
    }
    // The first field stands a full padding below the text, the second only FieldGap below the
    // first, as fieldsHeight counts them.
    for (const Ref<UITextField>& field : _textFields) {
        y += field == _textFields.front() ? AlertPadding : FieldGap;
        field->setFrame(CGRectMake(AlertPadding, y, textWidth, TextFieldHeight));
        y += TextFieldHeight;
    }
    y += AlertPadding;
    if (buttonsInARow()) {
        // The cancel button on the left.
        const CGFloat width = (textWidth - AlertGap) / 2;
        // Button 1 goes left only when it is the cancel button; otherwise button 0 does, also when
        // there is no cancel button.
        const NSInteger left = _cancelButtonIndex == 1 ? 1 : 0;
        _buttonViews[size_t(left)]->setFrame(CGRectMake(AlertPadding, y, width, ButtonHeight));
        // The text width is 284 - 32 = 252, so each button is (252 - 8) / 2 = 122 wide and this
        // one runs from 146 to 268, a padding short of the edge.
        _buttonViews[size_t(1 - left)]->setFrame(CGRectMake(AlertPadding + width + AlertGap, y, width, ButtonHeight));
        return;
    }
    // Three buttons with cancel index 0 are stacked 1, 2, 0. A cancel index outside the buttons
    // skips none here and places none below.
    for (NSInteger index = 0; index < numberOfButtons(); ++index) {
        if (index == _cancelButtonIndex)
            continue;
        _buttonViews[size_t(index)]->setFrame(CGRectMake(AlertPadding, y, textWidth, ButtonHeight));
        y += ButtonHeight + AlertGap;
    }
    if (_cancelButtonIndex >= 0 && _cancelButtonIndex < numberOfButtons())
        _buttonViews[size_t(_cancelButtonIndex)]->setFrame(CGRectMake(AlertPadding, y, textWidth, ButtonHeight));
}

void UIAlertView::drawRect(CGRect) { vorn_uikit::drawPanel(UIGraphicsGetCurrentContext(), bounds(), AlertCornerRadius); }

// The view itself is clear, so what lies behind shows at the rounded corners of the panel drawRect
// paints.
void UIAlertView::show() {
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor().get());
    vorn_uikit::AlertPresenter::shared().show(this);
}

// The button's state is settled before the first field takes the keyboard, so it is right before
// anything is typed.
void UIAlertView::becameTopAlert() {
    Ref<UIAlertView> self = this;
    updateFirstOtherButton();
    if (!_textFields.empty())
        _textFields.front()->becomeFirstResponder();
}

bool UIAlertView::isVisible() const { return vorn_uikit::AlertPresenter::shared().isShown(this); }

void UIAlertView::buttonTapped_(NSObject* sender) {
    auto* button = cast<UIView>(sender);
    if (!button || !isVisible())
        return;
    Ref<UIAlertView> self = this;
    const NSInteger index = button->tag();
    if (UIAlertViewDelegate* delegate = this->delegate())
        delegate->alertView_clickedButtonAtIndex(this, index);
    // Checks isVisible again, because the delegate may have dismissed the alert in its click
    // handler.
    dismissWithClickedButtonIndex_animated(index, true);
}

void UIAlertView::dismissWithClickedButtonIndex_animated(NSInteger index, bool animated) {
    if (!isVisible())
        return;
    Ref<UIAlertView> self = this;
    if (UIAlertViewDelegate* delegate = this->delegate())
        delegate->alertView_willDismissWithButtonIndex(this, index);
    // The keyboard goes down as the alert fades.
    endEditing(true);
    // The closure's reference keeps the alert alive until it has run. The delegate is looked up
    // afresh inside it, since it may have gone or been replaced during the fade.
    vorn_uikit::AlertPresenter::shared().remove(this, animated, [self, index] {
        if (UIAlertViewDelegate* delegate = self->delegate())
            delegate->alertView_didDismissWithButtonIndex(self.get(), index);
    });
}

void UIAlertView::cancelBySystem() {
    if (!isVisible())
        return;
    Ref<UIAlertView> self = this;
    if (UIAlertViewDelegate* delegate = this->delegate())
        delegate->alertViewCancel(this);
    // Does nothing if the delegate already dismissed the alert in alertViewCancel.
    dismissWithClickedButtonIndex_animated(_cancelButtonIndex, false);
}
