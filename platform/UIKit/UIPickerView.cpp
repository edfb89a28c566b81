/*
 * Draws wheels of rows and turns them by finger, by the desktop's wheel or from code. The counts
 * of components and rows are fetched from the data source when first needed and kept until a
 * reload. Each wheel has a selected row and a fractional offset: a finger moves the offset
 * directly, while settle queues a move that step advances on one timer shared by the wheels. After
 * a user's turn the selected row changes, and the delegate hears of it, only when that move ends.
 */
#include "platform/UIKit/UIPickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(UIPickerView, UIView)

namespace {

// A display frame: how often a settling wheel moves.
constexpr NSTimeInterval FrameInterval = 1.0 / 60;

// Fast at first, then slowing to a stop: at half the time, 1 - 0.5 * 0.5 = 0.75 of the way is
// done.
CGFloat easeOut(CGFloat t) { return 1 - (1 - t) * (1 - t); }

}  // namespace

UIPickerView::UIPickerView(CGRect frame) : UIView(frame) {
    setContentMode(UIViewContentModeRedraw);
    setClipsToBounds(true);
}

// The timer's block holds a plain pointer to the picker, so the timer must not fire after the
// picker is gone.
UIPickerView::~UIPickerView() {
    if (_timer)
        _timer->invalidate();
}

void UIPickerView::setShowsSelectionIndicator(bool shows) {
    _showsSelectionIndicator = shows;
    setNeedsDisplay();
}

// Without a data source the picker counts as loaded with no components, so a data source set after
// that is first asked by reloadAllComponents.
void UIPickerView::loadWheels() {
    if (_loaded)
        return;
    // Set before the data source is asked, so that a data source calling back into the picker
    // doesn't start the loading again.
    _loaded = true;
    const NSInteger components = dataSource ? std::max<NSInteger>(0, dataSource->numberOfComponentsInPickerView(this)) : 0;
    _wheels.resize(static_cast<size_t>(components));
    for (NSInteger component = 0; component < components; ++component) {
        Wheel& w = _wheels[static_cast<size_t>(component)];
        w.rows = std::max<NSInteger>(0, dataSource->pickerView_numberOfRowsInComponent(this, component));
        // A new wheel's -1 is clamped to row 0. A wheel without rows has -1 selected, and its
        // offset stands at 0.
        w.selected = w.rows == 0 ? -1 : std::clamp<NSInteger>(w.selected, 0, w.rows - 1);
        w.offset = std::max<NSInteger>(0, w.selected);
    }
}

NSInteger UIPickerView::numberOfComponents() {
    loadWheels();
    return static_cast<NSInteger>(_wheels.size());
}

// The reference points into _wheels, so it is no longer valid once reloadAllComponents has run.
UIPickerView::Wheel& UIPickerView::wheel(NSInteger component, const char* operation) {
    loadWheels();
    if (component < 0 || static_cast<size_t>(component) >= _wheels.size())
        NSException::raise_format(NSRangeException, NS("%s: component %d beyond the %d components"), operation, component,
                                  numberOfComponents());
    return _wheels[static_cast<size_t>(component)];
}

void UIPickerView::checkRow(const Wheel& w, NSInteger row, const char* operation) const {
    if (row < 0 || row >= w.rows)
        NSException::raise_format(NSRangeException, NS("%s: row %d beyond the %d rows"), operation, row, w.rows);
}

NSInteger UIPickerView::numberOfRowsInComponent(NSInteger component) {
    return wheel(component, "numberOfRowsInComponent:").rows;
}

// Rows are kept by number, not by title: with row 7 selected and only 5 rows left, row 4 becomes
// the selected one. The delegate isn't told.
void UIPickerView::reloadAllComponents() {
    std::vector<Wheel> kept = _wheels;
    _loaded = false;
    _wheels.clear();
    loadWheels();
    // Each wheel keeps its row where it still has it.
    for (size_t i = 0; i < _wheels.size() && i < kept.size(); ++i) {
        Wheel& w = _wheels[i];
        w.selected = w.rows == 0 ? -1 : std::clamp<NSInteger>(kept[i].selected, 0, w.rows - 1);
        w.offset = std::max<NSInteger>(0, w.selected);
    }
    setNeedsDisplay();
}

// Asks again for this component's row count only; a changed number of components needs
// reloadAllComponents.
void UIPickerView::reloadComponent(NSInteger component) {
    Wheel& w = wheel(component, "reloadComponent:");
    w.rows = std::max<NSInteger>(0, dataSource->pickerView_numberOfRowsInComponent(this, component));
    w.selected = w.rows == 0 ? -1 : std::clamp<NSInteger>(w.selected, 0, w.rows - 1);
    w.offset = std::max<NSInteger>(0, w.selected);
    setNeedsDisplay();
}

void UIPickerView::selectRow_inComponent_animated(NSInteger row, NSInteger component, bool animated) {
    Wheel& w = wheel(component, "selectRow:inComponent:animated:");
    checkRow(w, row, "selectRow:inComponent:animated:");
    // A move still under way would overwrite the offset on the next frame and the selected row at
    // its end.
    std::erase_if(_settling, [component](const Settling& s) { return s.component == component; });
    // Outside a window the row is set at once even if animation was asked for. During an animated
    // move, selectedRowInComponent still gives the old row.
    if (animated && window()) {
        settle(component, row, false);
        return;
    }
    w.selected = row;
    w.offset = row;
    setNeedsDisplay();
}

NSInteger UIPickerView::selectedRowInComponent(NSInteger component) {
    return wheel(component, "selectedRowInComponent:").selected;
}

// Components without a width from the delegate share what the others leave. In a picker 320 wide
// with two such components, the room is 320 - 20 - 4 = 296 and each gets 148, at x 10 and 162.
// Widths from the delegate aren't reduced when they exceed the room; the sharing components then
// get 0.
std::vector<CGRect> UIPickerView::componentRects() {
    loadWheels();
    const CGRect bounds = this->bounds();
    const size_t count = _wheels.size();
    std::vector<CGFloat> widths(count, 0);
    CGFloat fixed = 0;
    size_t sharing = 0;
    for (size_t i = 0; i < count; ++i) {
        widths[i] = delegate ? std::max<CGFloat>(0, delegate->pickerView_widthForComponent(this, NSInteger(i))) : 0;
        fixed += widths[i];
        sharing += widths[i] > 0 ? 0 : 1;
    }
    const CGFloat room = bounds.size.width - 2 * EdgeMargin - ComponentGap * CGFloat(count > 0 ? count - 1 : 0);
    const CGFloat share = sharing ? std::max<CGFloat>(0, room - fixed) / CGFloat(sharing) : 0;
    std::vector<CGRect> rects;
    CGFloat x = bounds.origin.x + EdgeMargin;
    for (size_t i = 0; i < count; ++i) {
        const CGFloat width = widths[i] > 0 ? widths[i] : share;
        rects.push_back(CGRectMake(std::round(x), bounds.origin.y, std::round(width), bounds.size.height));
        // Adds the unrounded width, so that rounding errors don't add up from one component to the
        // next.
        x += width + ComponentGap;
    }
    return rects;
}

CGSize UIPickerView::sizeThatFits(CGSize size) {
    return CGSizeMake(size.width > 0 ? size.width : bounds().size.width, Height);
}

// Paints from back to front: the bar, the wheels' faces, their rows, then the band and its
// outline. Without a delegate or rows, a wheel shows its face only.
void UIPickerView::drawRect(CGRect) {
    using namespace vorn_uikit;
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect bounds = this->bounds();
    drawBarBackground(c, bounds, true, 1);
    const std::vector<CGRect> rects = componentRects();
    const CGFloat midY = CGRectGetMidY(bounds);
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(20);
    const CGFloat lineHeight = std::ceil(font->lineHeight());
    for (size_t i = 0; i < rects.size(); ++i) {
        const CGRect rect = CGRectInset(rects[i], 0, 6);
        Ref<CGPath> face = CGPathCreateWithRoundedRect(rect, 4, nullptr);
        CGContextAddPath(c, face.get());
        setFill(c, NeutralPalette::WheelBackground);
        CGContextFillPath(c);
        const Wheel& w = _wheels[i];
        if (!delegate || w.rows == 0)
            continue;
        // The clip keeps the rows inside this wheel's face and must be undone before the next
        // wheel and the band are drawn.
        CGContextSaveGState(c);
        CGContextClipToRect(c, rect);
        // The rows within reach of the band, fading with distance from it.
        const CGFloat reach = std::ceil(bounds.size.height / RowHeight / 2) + 1;
        // At the height 216 the reach is ceil(2.45) + 1 = 4, so an offset of 5 asks for the titles
        // of rows 1 to 9, as far as they exist.
        const NSInteger first = std::max<NSInteger>(0, NSInteger(std::floor(w.offset - reach)));
        const NSInteger last = std::min<NSInteger>(w.rows - 1, NSInteger(std::ceil(w.offset + reach)));
        for (NSInteger row = first; row <= last; ++row) {
            Ref<NSString> title = delegate->pickerView_titleForRow_forComponent(this, row, NSInteger(i));
            if (!title)
                continue;
            const CGFloat centre = midY + (CGFloat(row) - w.offset) * RowHeight;
            // 0 at the band and 1 at the picker's upper or lower edge. A row next to the selected
            // one has 44 / 108 = 0.41, which gives an opacity of about 0.71.
            const CGFloat distance = std::fabs(centre - midY) / (bounds.size.height / 2);
            setFill(c, {NeutralPalette::Text.red, NeutralPalette::Text.green, NeutralPalette::Text.blue,
                        std::clamp<CGFloat>(1 - 0.7 * distance, 0.2, 1)});
            drawInRect_withFont_lineBreakMode_alignment(
                title.get(), CGRectMake(rect.origin.x + 8, std::round(centre - lineHeight / 2), rect.size.width - 16, lineHeight),
                font.get(), NSLineBreakByTruncatingTail, NSTextAlignmentCenter);
        }
        CGContextRestoreGState(c);
    }
    const CGRect band = CGRectMake(bounds.origin.x + EdgeMargin - 4, std::round(midY - RowHeight / 2),
                                   bounds.size.width - 2 * EdgeMargin + 8, RowHeight);
    setFill(c, NeutralPalette::WheelBand);
    CGContextFillRect(c, band);
    if (_showsSelectionIndicator) {
        setStroke(c, NeutralPalette::Tint);
        CGContextSetLineWidth(c, 1);
        // Half a point inwards keeps the whole one-point line within the band.
        CGContextStrokeRect(c, CGRectInset(band, 0.5, 0.5));
    }
}

// Looks at x only. Gaps and wheels without rows give -1, so callers that get a component can clamp
// to rows - 1.
NSInteger UIPickerView::componentAt(CGPoint point) {
    const std::vector<CGRect> rects = componentRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (point.x >= CGRectGetMinX(rects[i]) && point.x < CGRectGetMaxX(rects[i]) && _wheels[i].rows > 0)
            return NSInteger(i);
    return -1;
}

void UIPickerView::touchesBegan_withEvent(NSSet* touches, UIEvent*) {
    // One finger turns one wheel at a time; touches that begin meanwhile are left out.
    if (_turning >= 0)
        return;
    auto* touch = static_cast<UITouch*>(touches->anyObject());
    const CGPoint point = touch->locationInView(this);
    _turning = componentAt(point);
    if (_turning < 0)
        return;
    // A finger stops a wheel that was still settling.
    std::erase_if(_settling, [&](const Settling& s) { return s.component == _turning; });
    // _lastY follows the finger from move to move, while _pressY stays, to tell a tap from a turn.
    _lastY = _pressY = point.y;
    _pressMoved = false;
    _lastTime = touch->timestamp();
    _speed = 0;
}

bool UIPickerView::turnByWheel(CGPoint lines, CGPoint point) {
    const NSInteger component = lines.y != 0 ? componentAt(point) : -1;
    if (component < 0 || _turning >= 0)
        return false;
    // Fractions add up until they make a row: three turns of 0.4 give 1.2, which moves one row and
    // leaves 0.2. Until then the turn is still answered with true.
    _wheelLines += lines.y;
    const NSInteger rows = NSInteger(std::trunc(_wheelLines));
    _wheelLines -= CGFloat(rows);
    if (rows == 0)
        return true;
    // On from the row the wheel was settling on, if it was.
    const Wheel& w = _wheels[size_t(component)];
    // With row 3 selected and a move to row 5 under way, one more line leads to row 6, not 4.
    NSInteger from = w.selected;
    for (const Settling& s : _settling)
        if (s.component == component)
            from = s.row;
    // settle only adds a move, so the old one has to go first, or both would write the same offset
    // on each frame.
    std::erase_if(_settling, [&](const Settling& s) { return s.component == component; });
    settle(component, std::clamp<NSInteger>(from + rows, 0, w.rows - 1), true);
    return true;
}

void UIPickerView::touchesMoved_withEvent(NSSet* touches, UIEvent*) {
    if (_turning < 0)
        return;
    turnTo(static_cast<UITouch*>(touches->anyObject()));
}

void UIPickerView::turnTo(UITouch* touch) {
    const CGFloat y = touch->locationInView(this).y;
    // Once set, this stays for the whole touch, so a finger that comes back to where it began is
    // no tap.
    _pressMoved = _pressMoved || std::fabs(y - _pressY) > TapSlop;
    Wheel& w = _wheels[size_t(_turning)];
    // Moving the finger down brings the earlier rows to the band; the wheel resists past its ends.
    const CGFloat rows = (_lastY - y) / RowHeight;
    // A finger moving up 22 points adds half a row. A wheel of 10 rows stops at -0.5 and 9.5, half
    // a row past its first and last row.
    w.offset = std::clamp<CGFloat>(w.offset + rows, -0.5, CGFloat(w.rows) - 0.5);
    const NSTimeInterval dt = touch->timestamp() - _lastTime;
    // Two touches with the same time keep the earlier speed instead of dividing by zero.
    if (dt > 0)
        _speed = rows / dt;
    _lastY = y;
    _lastTime = touch->timestamp();
    setNeedsDisplay();
}

void UIPickerView::touchesEnded_withEvent(NSSet* touches, UIEvent*) {
    if (_turning < 0)
        return;
    auto* touch = static_cast<UITouch*>(touches->anyObject());
    turnTo(touch);
    const NSInteger component = _turning;
    _turning = -1;
    const Wheel& w = _wheels[size_t(component)];
    // A tap goes to the row it landed on; a turn runs on with its speed.
    const CGFloat resting = _pressMoved ? w.offset + _speed * Coasting
                                        : w.offset + (touch->locationInView(this).y - CGRectGetMidY(bounds())) / RowHeight;
    // A turn let go at offset 4.2 with 10 rows a second rests at 4.2 + 10 * 0.3 = 7.2, so on row
    // 7. A tap 50 points below the middle at offset 4 gives 4 + 50 / 44 = 5.14, so row 5.
    settle(component, std::clamp<NSInteger>(NSInteger(std::lround(resting)), 0, w.rows - 1), true);
}

// The wheel goes back to the row selected before the touch, and the delegate isn't told.
void UIPickerView::touchesCancelled_withEvent(NSSet*, UIEvent*) {
    if (_turning < 0)
        return;
    const NSInteger component = _turning;
    _turning = -1;
    settle(component, _wheels[size_t(component)].selected, false);
}

// Starts from the present offset, so a wheel caught midway goes on without a jump. The first move
// starts the timer; later ones join it with start times of their own.
void UIPickerView::settle(NSInteger component, NSInteger row, bool byUser) {
    _settling.push_back({component, _wheels[size_t(component)].offset, row, Clock::now(), byUser});
    if (_timer)
        return;
    UIPickerView* self = this;
    _timer = NSTimer::timerWithTimeInterval_repeats_block(FrameInterval, true, [self](NSTimer*) { self->step(); });
    // The common modes let the wheels go on moving while the run loop is in a tracking mode.
    NSRunLoop::currentRunLoop()->addTimer_forMode(_timer.get(), NSRunLoopCommonModes);
}

void UIPickerView::step() {
    const NSTimeInterval now = Clock::now();
    // The delegate may let go of the picker during the calls below, which still use it afterwards.
    Ref<UIPickerView> hold = this;
    // Ended moves are gathered here and reported last, because the delegate may select rows and so
    // change _settling, which must not happen while it is being walked.
    std::vector<Settling> done;
    for (const Settling& s : _settling) {
        Wheel& w = _wheels[size_t(s.component)];
        const CGFloat t = std::min<CGFloat>(1, (now - s.start) / SettleDuration);
        w.offset = s.from + (CGFloat(s.row) - s.from) * easeOut(t);
        if (t >= 1)
            done.push_back(s);
    }
    std::erase_if(_settling, [now](const Settling& s) { return now - s.start >= SettleDuration; });
    if (_settling.empty()) {
        // Done before the delegate is called, so that an animated selection made there starts a
        // new timer.
        _timer->invalidate();
        _timer = nullptr;
    }
    setNeedsDisplay();
    for (const Settling& s : done) {
        Wheel& w = _wheels[size_t(s.component)];
        const NSInteger before = w.selected;
        // Set before the delegate is called, so that it reads the new row from the picker.
        w.selected = s.row;
        w.offset = s.row;
        if (s.byUser && s.row != before && delegate)
            delegate->pickerView_didSelectRow_inComponent(this, s.row, s.component);
    }
}
