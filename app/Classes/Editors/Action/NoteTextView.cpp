/*
 * Switches a text view between reading, with live links, and typing, and draws its border and
 * placeholder. Construction leaves it read-only; the end of a touch away from a link makes it
 * editable and gives it focus, and giving up focus reverses that. Whether the placeholder shows is
 * worked out afresh at each draw, so the setters and the editing notifications only have to ask
 * for a redraw.
 */
#include "app/Classes/Editors/Action/NoteTextView.h"

#include <cmath>

#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(NoteTextView, UITextView)

NoteTextView::NoteTextView(CGRect frame) : UITextView(frame) {
    applyBorder();
    setupLinkBehaviors();
}

NoteTextView::~NoteTextView() {
    // The registered callbacks capture this, so they must not outlive the view.
    if (_observingEditingNotifications)
        NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void NoteTextView::setPlaceholder(NSString* placeholder) {
    // The pointer test also covers null replaced by null; the string comparison runs only when
    // both strings exist.
    if ((placeholder == _placeholder.get()) || (placeholder && _placeholder && placeholder->isEqualToString(_placeholder.get())))
        return;
    // The copy keeps the placeholder from changing along with a mutable string that the caller
    // still holds.
    _placeholder = placeholder ? cast<NSString>(placeholder->copy()) : nullptr;
    setNeedsDisplay();
    // Registration happens once, with the first placeholder, and lasts until the destructor even
    // if the placeholder is later set to null.
    if (_observingEditingNotifications)
        return;
    _observingEditingNotifications = true;
    // The placeholder hides while typing and may show again afterwards.
    auto redraw = [this](NSNotification*) { setNeedsDisplay(); };
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // Passing this as the object limits the callbacks to notifications posted by this view, not by
    // other text views.
    center->addObserver_selector_name_object(this, redraw, UITextViewTextDidBeginEditingNotification, this);
    center->addObserver_selector_name_object(this, redraw, UITextViewTextDidEndEditingNotification, this);
}

void NoteTextView::setDrawsPlaceholder(bool draws) {
    _drawsPlaceholder = draws;
    setNeedsDisplay();
}

void NoteTextView::setDrawsBorder(bool draws) {
    // The flag starts as true, so the constructor calls applyBorder itself; setting true here
    // would return early.
    if (draws == _drawsBorder)
        return;
    _drawsBorder = draws;
    applyBorder();
}

void NoteTextView::applyBorder() {
    CALayer* layer = this->layer();
    if (_drawsBorder) {
        layer->setBorderWidth(1);
        layer->setBorderColor(UIColor_VornExtensions::itemEditorBorderColor()->CGColor());
        layer->setCornerRadius(BorderCornerRadius);
    } else {
        layer->setBorderWidth(0);
        layer->setCornerRadius(0);
    }
    // Rounded corners leave parts of the bounds uncovered, so the view may claim to be opaque only
    // without the border.
    setOpaque(!_drawsBorder);
}

void NoteTextView::setupLinkBehaviors() {
    if (!_allowLinkDetection)
        return;
    // UITextView makes detected links tappable only while it is not editable.
    setEditable(false);
    setDataDetectorTypes(UIDataDetectorTypeAll);
    _useFallbackPath = true;
}

void NoteTextView::setText(NSString* text) {
    // Going from empty to filled text, or back, changes whether the placeholder shows, hence the
    // redraw.
    UITextView::setText(text);
    setNeedsDisplay();
}

bool NoteTextView::showsPlaceholder() const {
    return !isFirstResponder() && !(text() && text()->length() > 0) && _drawsPlaceholder && _placeholder &&
           _placeholder->length() > 0;
}

void NoteTextView::drawRect(CGRect rect) {
    UITextView::drawRect(rect);
    if (!showsPlaceholder())
        return;
    const CGRect bounds = this->bounds();
    UIColor::colorWithWhite_alpha(0.75, 1)->set();
    // Measuring uses the same font, width and truncation as drawing, so a shortened placeholder is
    // still centred. In bounds of 300 by 200 at the origin, a text of 100 by 20 starts at (100,
    // 90). The bounds' origin is added because in a scrolling view it is the scroll offset.
    const CGSize size = sizeWithFont_forWidth_lineBreakMode(_placeholder.get(), font(), bounds.size.width,
                                                            NSLineBreakByTruncatingTail);
    const CGRect place = CGRectIntegral(CGRectMake(bounds.origin.x + (bounds.size.width - size.width) / 2,
                                                   bounds.origin.y + (bounds.size.height - size.height) / 2,
                                                   size.width, size.height));
    drawAtPoint_forWidth_withFont_lineBreakMode(_placeholder.get(), place.origin, bounds.size.width, font(),
                                                NSLineBreakByTruncatingTail);
}

bool NoteTextView::touchIsOnLink(NSSet* touches) {
    auto* touch = touches && touches->count() ? cast<UITouch>(touches->anyObject()) : nullptr;
    if (!touch || isEditable())
        return false;
    const NSInteger offset = closestPositionToPoint(touch->locationInView(this))->offset();
    // The end of a link is exclusive: one covering 5 up to 8 matches offsets 5, 6 and 7, and a tap
    // nearest to 8 counts as beside it.
    for (NSRange link : detectedLinks())
        if (offset >= 0 && static_cast<NSUInteger>(offset) >= link.location && static_cast<NSUInteger>(offset) < link.max())
            return true;
    return false;
}

void NoteTextView::touchesEnded_withEvent(NSSet* touches, UIEvent* event) {
    // Keeps the view alive through the superclass call and the focus changes, which can run other
    // code.
    Ref<NoteTextView> hold = this;
    // A tap on a link opens it; only a tap elsewhere starts typing.
    const bool onLink = touchIsOnLink(touches);
    // Read before the superclass handles the touch, so that its handling cannot alter the
    // decision. The end of a scroll must not start typing.
    const bool wasDragging = isDragging() || isDecelerating();
    UITextView::touchesEnded_withEvent(touches, event);
    if (!_useFallbackPath || !_allowLinkDetection || onLink || wasDragging)
        return;
    if (!isFirstResponder()) {
        // The view has to be editable before it takes focus, or no typing would begin. The empty
        // selection then puts the caret at the position nearest the finger.
        setEditable(true);
        if (becomeFirstResponder())
            if (auto* touch = touches && touches->count() ? cast<UITouch>(touches->anyObject()) : nullptr)
                setSelectedRange(NSMakeRange(static_cast<NSUInteger>(closestPositionToPoint(touch->locationInView(this))->offset()), 0));
    } else if (!isEditable()) {
        // A read-only view can still hold focus, for instance for a selection; a tap off the links
        // then drops it.
        resignFirstResponder();
    }
}

bool NoteTextView::resignFirstResponder() {
    // If the superclass refuses, the view still has focus and must stay as editable as it was.
    if (!UITextView::resignFirstResponder())
        return false;
    if (_allowLinkDetection)
        setEditable(false);
    return true;
}
