/*
 * Places and draws a selection handle and passes its gestures on to the editor. setCaretRectangle
 * chooses bounds that put the local origin at the bottom middle of the caret, and both the drawing
 * and the drag start point are expressed in that system. The bounds are worked out again only when
 * the caret's size changes, so the side of the thumb has to be set before the first caret
 * rectangle. Recognizers start disabled along with the hidden view, and setHidden switches them
 * from then on.
 */
#include "ui-library/EditableFrame/YJITextThumb.h"

#include <algorithm>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UITapGestureRecognizer.h"
#include "ui-library/Loupe/YJILoadImageWithSize.h"
#include "ui-toolkit/Gestures/YJIDragGestureRecognizer.h"

VORN_DEFINE_CLASS(YJITextThumb, UIView)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool thumbActionsRegistered = [] {
    // The names registered here must match the selectors given to the recognizers in the
    // constructor. The chain stops at the first registration that returns false.
    return registerMethod<&YJITextThumb::_tapped>(YJITextThumb::classObject(), "_tapped:") &&
           registerMethod<&YJITextThumb::_dragged>(YJITextThumb::classObject(), "_dragged:") &&
           registerMethod<&YJITextThumb::_touched>(YJITextThumb::classObject(), "_touched:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The knob is 35 points tall and the handle 70 wide, its middle on the caret.
constexpr CGFloat KnobHeight = 35;
constexpr CGFloat HalfWidth = 35;

const YJIImageWithSize& knobImage() {
    // Loaded once, on first use, and shared by all thumbs; the record is never freed, so the
    // returned reference stays valid.
    static YJIImageWithSize* image = [] {
        auto* record = new YJIImageWithSize;
        YJILoadImageWithSize(YJITextSelectionHandleImageName, record);
        return record;
    }();
    return *image;
}

}  // namespace

YJITextThumb::YJITextThumb(CGRect frame) : UIView(frame) {
    setClearsContextBeforeDrawing(true);
    setOpaque(false);
    setContentMode(UIViewContentModeRedraw);
    setUserInteractionEnabled(true);
    // The base version is enough here because no recognizer is attached yet; the loop below
    // disables each one as it is added.
    UIView::setHidden(true);

    auto drag = make<YJIDragGestureRecognizer>(this, SEL("_dragged:"));
    drag->setHoldDuration(0.5);
    drag->setNumberOfTouchesRequired(1);
    drag->delaysTouchesBegan = true;
    auto tap = make<UITapGestureRecognizer>(this, SEL("_tapped:"));
    auto touch = make<YJIDragGestureRecognizer>(this, SEL("_touched:"));
    // With so short a hold this recognizer begins almost as soon as the finger lands, while the
    // drag recognizer waits for its hold of 0.5.
    touch->setHoldDuration(0.0001);
    touch->setNumberOfTouchesRequired(1);
    _touchRecognizer = Ref<UIGestureRecognizer>(touch.get());
    for (UIGestureRecognizer* recognizer : {static_cast<UIGestureRecognizer*>(drag.get()),
                                            static_cast<UIGestureRecognizer*>(tap.get()),
                                            static_cast<UIGestureRecognizer*>(touch.get())}) {
        recognizer->setEnabled(false);
        recognizer->delegate = this;
        addGestureRecognizer(recognizer);
    }
}

void YJITextThumb::setCaretRectangle(CGRect rect) {
    UIView* editor = editorView();
    // The frame set at the end is in the superview's coordinates, so a thumb that lives outside
    // the editor view needs the rectangle converted first.
    if (editor && superview() != editor)
        rect = superview() ? superview()->convertRect_fromView(rect, editor) : rect;
    CGSize size = frame().size;
    // Both stored sizes start at -1, so the first real caret always gets here. A caret that only
    // moves skips this block and costs no redraw.
    if (rect.size.height != _ascent || rect.size.width != _width) {
        _ascent = rect.size.height;
        _width = rect.size.width;
        // The side away from the knob is padded so that the view is at least 70 points tall. A
        // caret 10 high gives extra 25 and height 10 + 35 + 25 = 70, with top 45 for the start
        // thumb and 35 for the end thumb. A caret 40 high needs no padding and gives height 75.
        const CGFloat extra = std::max<CGFloat>(KnobHeight - _ascent, 0);
        const CGFloat top = _isEndThumb ? _ascent + extra : _ascent + KnobHeight;
        const CGRect bounds = CGRectIntegral(CGRectMake(-HalfWidth, -top, 2 * HalfWidth, _ascent + KnobHeight + extra));
        setBounds(bounds);
        size = bounds.size;
        setNeedsDisplay();
    }
    const CGRect bounds = this->bounds();
    // Puts local (0, 0) at the caret's bottom middle. For a start thumb on a caret at (100, 50)
    // sized 2 by 10, the frame origin is 100 - 35 + 1 = 66 and -45 + 60 = 15, which places the
    // local origin at (101, 60).
    setFrame(CGRectMake(rect.origin.x - HalfWidth + std::round(_width / 2), CGRectGetMinY(bounds) + CGRectGetMaxY(rect),
                        size.width, size.height));
}

CGFloat YJITextThumb::distanceFromPoint(CGPoint point) const {
    UIView* editor = editorView();
    const CGPoint p = editor ? convertPoint_fromView(point, editor) : point;
    const CGRect bounds = this->bounds();
    const CGFloat v = 2 * bounds.origin.y + bounds.size.height - p.y;
    const CGFloat dy = v < 0 ? -v : (v > _ascent ? _ascent - v : 0);
    // Local x is 0 at the caret's middle, so p.x already is the horizontal distance; the width of
    // the bar is not taken off.
    return dy * dy + p.x * p.x;
}

void YJITextThumb::setHidden(bool hidden) {
    UIView::setHidden(hidden);
    Ref<NSArray> recognizers = gestureRecognizers();
    for (NSUInteger i = 0; recognizers && i < recognizers->count(); ++i)
        cast<UIGestureRecognizer>(recognizers->objectAtIndex(i))->setEnabled(!hidden);
}

bool YJITextThumb::gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer* a,
                                                                                        UIGestureRecognizer* b) {
    // The touch recognizer begins first and would otherwise shut out the other two. Drag and tap
    // get no such leave from this delegate.
    return a == _touchRecognizer.get() || b == _touchRecognizer.get();
}

void YJITextThumb::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSaveGState(context);
    CGContextSetAlpha(context, 1);
    // Without an editor or a selection colour the bar is left out, but the knob is still drawn.
    if (_nonretainedEditor && _nonretainedEditor->selectionColor()) {
        CGContextSetFillColorWithColor(context, _nonretainedEditor->selectionColor()->CGColor());
        CGContextFillRect(context, CGRectMake(-std::floor(_width / 2), -_ascent, _width, _ascent));
    }
    const YJIImageWithSize& knob = knobImage();
    if (knob.image) {
        // The end knob starts at the bar's bottom. The start knob overlaps the bar's top by 2
        // points: with ascent 20 and a knob 30 high, y is -48 and the knob ends at -18, while the
        // bar begins at -20.
        const CGFloat y = _isEndThumb ? 0 : 2 - (_ascent + knob.height);
        knob.image->drawAtPoint(CGPointMake(-std::floor(knob.width / 2), y));
    }
    CGContextRestoreGState(context);
}

void YJITextThumb::_tapped(UIGestureRecognizer* recognizer) {
    if (_nonretainedEditor)
        _nonretainedEditor->thumbTapped_recognizer(this, recognizer);
}

void YJITextThumb::_dragged(UIGestureRecognizer* recognizer) {
    if (!_nonretainedEditor)
        return;
    const UIGestureRecognizerState state = recognizer->state();
    if (state == UIGestureRecognizerStateBegan) {
        // The drag is measured from the middle of the bar, not from the finger, so the target
        // keeps to the text line however far off the knob was grabbed. It is taken before the
        // editor is told, so a thumb moved during that call does not shift it.
        _touchdownPoint = convertPoint_toView(CGPointMake(0, -_ascent / 2), editorView());
        _nonretainedEditor->thumbDragBegan(this);
    } else if (state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled) {
        // The point is cleared only after this call, so the editor can still read touchdownPoint()
        // while it ends the drag.
        _nonretainedEditor->thumbDragEnded_normally(this, state == UIGestureRecognizerStateEnded);
        _touchdownPoint = CGPointMake(NAN, NAN);
        return;
    }
    // A drag that has just begun gets here too, so the editor receives a first target right after
    // thumbDragBegan. With a start point of (101, 50) and an offset of (12, -3) the target is
    // (113, 47).
    const CGPoint offset = static_cast<YJIDragGestureRecognizer*>(recognizer)->cumulativeOffsetInView(editorView());
    _nonretainedEditor->thumbDragMoved_targetPosition(
        this, CGPointMake(_touchdownPoint.x + offset.x, _touchdownPoint.y + offset.y));
}

void YJITextThumb::_touched(UIGestureRecognizer* recognizer) {
    if (!_nonretainedEditor)
        return;
    const UIGestureRecognizerState state = recognizer->state();
    // Changes between press and release are not reported here; movement reaches the editor through
    // _dragged.
    if (state == UIGestureRecognizerStateBegan)
        _nonretainedEditor->thumbTouchBegan(this);
    else if (state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled)
        _nonretainedEditor->thumbTouchEnded(this);
}
