/*
 * Draws a row of segments itself, without subviews, and turns touches into a selection.
 * segmentRects computes the layout from the bounds and the widths, and both drawRect and
 * segmentAtPoint use it, so the picture and the touch areas agree. While a touch is tracked,
 * _pressedIndex holds the segment it began on and _pressShown whether it is still there; only the
 * end of tracking turns that into a selection. Inserting and removing segments adjusts
 * _selectedIndex so that it stays with the same segment.
 */
#include "platform/UIKit/UISegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/NSException.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(UISegmentedControl, UIControl)

namespace {

// Room kept on each side of a segment's content when the control is sized to fit.
constexpr CGFloat SegmentPadding = 10;

}  // namespace

UISegmentedControl::UISegmentedControl(CGRect frame) : UIControl(frame) {
    // The layout depends on the bounds, so a resize has to draw again instead of stretching the
    // old picture.
    setContentMode(UIViewContentModeRedraw);
}

Ref<UISegmentedControl> UISegmentedControl::segmentedControlWithItems(NSArray* items) {
    auto control = make<UISegmentedControl>();
    if (items)
        for (NSObject* item : *items) {
            // Taken afresh for each item: one that is neither string nor image is skipped and
            // leaves no gap in the indexes.
            const NSUInteger end = control->numberOfSegments();
            if (auto* title = cast<NSString>(item))
                control->insertSegmentWithTitle_atIndex_animated(title, end, false);
            else if (auto* image = cast<UIImage>(item))
                control->insertSegmentWithImage_atIndex_animated(image, end, false);
        }
    // Has to follow the inserts, since the fitting width is computed from the segments.
    control->sizeToFit();
    return control;
}

void UISegmentedControl::setSegmentedControlStyle(UISegmentedControlStyle style) {
    _style = style;
    setNeedsDisplay();
}

const UISegmentedControl::Segment& UISegmentedControl::segment(NSUInteger index, const char* operation) const {
    // The range check shared by the per-segment methods: with 3 segments, 0 to 2 pass and 3
    // raises. The operation text names the caller in the message.
    if (index >= _segments.size())
        NSException::raise_format(NSRangeException, NS("%s: segment %u beyond the %u segments"), operation, index,
                                  numberOfSegments());
    return _segments[index];
}

UISegmentedControl::Segment& UISegmentedControl::segment(NSUInteger index, const char* operation) {
    // Borrows the const overload's check. Removing const is allowed because this overload is only
    // reached through a non-const object.
    return const_cast<Segment&>(static_cast<const UISegmentedControl*>(this)->segment(index, operation));
}

void UISegmentedControl::insertSegment(Segment segment, NSUInteger index) {
    const size_t at = std::min<size_t>(index, _segments.size());
    _segments.insert(_segments.begin() + static_cast<std::ptrdiff_t>(at), std::move(segment));
    // The selection stays on its segment: with 1 selected, inserting at 0 or 1 moves it to 2,
    // while inserting at 2 leaves it.
    if (_selectedIndex >= 0 && static_cast<size_t>(_selectedIndex) >= at)
        ++_selectedIndex;
    setNeedsDisplay();
}

void UISegmentedControl::insertSegmentWithTitle_atIndex_animated(NSString* title, NSUInteger index, bool) {
    // The copy keeps later edits to a mutable string out of the segment.
    insertSegment({title ? cast<NSString>(title->copy()) : nullptr, nullptr}, index);
}

void UISegmentedControl::insertSegmentWithImage_atIndex_animated(UIImage* image, NSUInteger index, bool) {
    insertSegment({nullptr, image}, index);
}

void UISegmentedControl::removeSegmentAtIndex_animated(NSUInteger index, bool) {
    // Called for its range check alone, which must come before the erase: erasing past the end is
    // undefined.
    segment(index, "removeSegmentAtIndex");
    _segments.erase(_segments.begin() + static_cast<std::ptrdiff_t>(index));
    // Removing the selected segment selects no neighbour. With 2 selected, removing 0 gives 1 and
    // removing 2 gives none.
    if (_selectedIndex == static_cast<NSInteger>(index))
        _selectedIndex = UISegmentedControlNoSegment;
    else if (_selectedIndex > static_cast<NSInteger>(index))
        --_selectedIndex;
    setNeedsDisplay();
}

void UISegmentedControl::removeAllSegments() {
    _segments.clear();
    _selectedIndex = UISegmentedControlNoSegment;
    setNeedsDisplay();
}

void UISegmentedControl::setTitle_forSegmentAtIndex(NSString* title, NSUInteger index) {
    Segment& s = segment(index, "setTitle:forSegmentAtIndex:");
    s.title = title ? cast<NSString>(title->copy()) : nullptr;
    // A segment shows one or the other. Drawing and sizing look at the image first, so one left
    // here would hide the new title. Width and enabled state are kept.
    s.image = nullptr;
    setNeedsDisplay();
}

NSString* UISegmentedControl::titleForSegmentAtIndex(NSUInteger index) const {
    return segment(index, "titleForSegmentAtIndex:").title.get();
}

void UISegmentedControl::setImage_forSegmentAtIndex(UIImage* image, NSUInteger index) {
    Segment& s = segment(index, "setImage:forSegmentAtIndex:");
    s.image = image;
    s.title = nullptr;
    setNeedsDisplay();
}

UIImage* UISegmentedControl::imageForSegmentAtIndex(NSUInteger index) const {
    return segment(index, "imageForSegmentAtIndex:").image.get();
}

void UISegmentedControl::setWidth_forSegmentAtIndex(CGFloat width, NSUInteger index) {
    // A negative width becomes 0, which puts the segment back among those sharing the space.
    segment(index, "setWidth:forSegmentAtIndex:").width = std::max<CGFloat>(0, width);
    setNeedsDisplay();
}

CGFloat UISegmentedControl::widthForSegmentAtIndex(NSUInteger index) const {
    return segment(index, "widthForSegmentAtIndex:").width;
}

void UISegmentedControl::setEnabled_forSegmentAtIndex(bool enabled, NSUInteger index) {
    segment(index, "setEnabled:forSegmentAtIndex:").enabled = enabled;
    setNeedsDisplay();
}

bool UISegmentedControl::isEnabledForSegmentAtIndex(NSUInteger index) const {
    return segment(index, "isEnabledForSegmentAtIndex:").enabled;
}

void UISegmentedControl::setSelectedSegmentIndex(NSInteger index) {
    // -1 is let through as no selection; other negative values raise like those past the end.
    if (index != UISegmentedControlNoSegment && (index < 0 || static_cast<size_t>(index) >= _segments.size()))
        NSException::raise_format(NSRangeException, NS("setSelectedSegmentIndex: segment %d beyond the %u segments"),
                                  index, numberOfSegments());
    if (_selectedIndex == index)
        return;
    _selectedIndex = index;
    setNeedsDisplay();
}

// Three sharing segments in a width of 100 get 33.33 each; the rounded edges are 0, 33, 67 and
// 100, so the widths are 33, 34 and 33 with no gaps or overlaps.
std::vector<CGRect> UISegmentedControl::segmentRects() const {
    const CGRect bounds = this->bounds();
    CGFloat fixed = 0;
    size_t sharing = 0;
    for (const Segment& s : _segments) {
        fixed += s.width;
        sharing += s.width > 0 ? 0 : 1;
    }
    // Fixed widths that exceed the bounds leave a share of 0 instead of a negative one. If no
    // segment shares, the division is skipped and spare room stays empty at the right.
    const CGFloat share = sharing ? std::max<CGFloat>(0, bounds.size.width - fixed) / CGFloat(sharing) : 0;
    std::vector<CGRect> rects;
    CGFloat x = bounds.origin.x;
    for (const Segment& s : _segments) {
        const CGFloat width = s.width > 0 ? s.width : share;
        // Whole points, so that dividers fall on pixels.
        const CGFloat left = std::round(x), right = std::round(x + width);
        rects.push_back(CGRectMake(left, bounds.origin.y, right - left, bounds.size.height));
        // Advances by the unrounded width, so rounding errors do not add up along the row.
        x += width;
    }
    return rects;
}

Ref<UIFont> UISegmentedControl::titleFont() const {
    return UIFont::boldSystemFontOfSize(_style == UISegmentedControlStyleBar ? 12 : 13);
}

// Ignores the proposed size. Each sharing segment gets the room of the widest content: two sharing
// titles 30 and 50 wide need 50 and 70 with padding, giving 140 by 44 in the plain style. Fixed
// segments add their set width, though their content counts towards the widest too.
CGSize UISegmentedControl::sizeThatFits(CGSize) {
    Ref<UIFont> font = titleFont();
    CGFloat widest = 0, total = 0;
    for (const Segment& s : _segments) {
        const CGFloat content = s.image ? s.image->size().width : s.title ? sizeWithFont(s.title.get(), font.get()).width : 0;
        widest = std::max(widest, content + 2 * SegmentPadding);
        total += s.width;
    }
    size_t sharing = 0;
    for (const Segment& s : _segments)
        sharing += s.width > 0 ? 0 : 1;
    return CGSizeMake(total + widest * CGFloat(sharing), _style == UISegmentedControlStyleBar ? BarHeight : DefaultHeight);
}

void UISegmentedControl::drawRect(CGRect) {
    using namespace vorn_uikit;
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect bounds = CGRectInset(this->bounds(), 0.5, 0.5);
    drawBezel(c, bounds, CornerRadius, false, isEnabled());
    const std::vector<CGRect> rects = segmentRects();
    Ref<UIFont> font = titleFont();
    for (size_t i = 0; i < rects.size(); ++i) {
        const Segment& s = _segments[i];
        const auto index = static_cast<NSInteger>(i);
        // A momentary control shows a segment as chosen only while it is pressed.
        const bool selected = _momentary ? _pressShown && index == _pressedIndex : index == _selectedIndex;
        // Can hold together with selected: pressing the chosen segment draws the tinted face in
        // its pressed form.
        const bool pressed = _pressShown && index == _pressedIndex;
        const CGRect rect = rects[i];
        if (selected || pressed) {
            // The segment's face, rounded only where it meets the control's ends.
            CGContextSaveGState(c);
            Ref<CGPath> outline = CGPathCreateWithRoundedRect(bounds, CornerRadius, nullptr);
            CGContextAddPath(c, outline.get());
            CGContextClip(c);
            // Clips intersect, so what remains is the part of the rounded outline inside this
            // segment.
            CGContextClipToRect(c, rect);
            // The face is drawn 6 points wider on both sides, so its own side edges fall outside
            // the clip and do not show.
            if (selected)
                drawTintedBezel(c, CGRectInset(rect, -CornerRadius, 0), 0, pressed);
            else
                drawBezel(c, CGRectInset(rect, -CornerRadius, 0), 0, true, true);
            // Lifts the clip, which would otherwise cut off the content of the segments that
            // follow.
            CGContextRestoreGState(c);
        }
        // Each segment after the first draws the divider on its left edge, after its face, which
        // would cover it.
        if (i > 0) {
            setFill(c, NeutralPalette::Edge);
            CGContextFillRect(c, CGRectMake(rect.origin.x, bounds.origin.y, 1, bounds.size.height));
        }
        const bool dim = !s.enabled || !isEnabled();
        if (s.image) {
            const CGSize size = s.image->size();
            s.image->drawAtPoint_blendMode_alpha(CGPointMake(std::round(CGRectGetMidX(rect) - size.width / 2),
                                                             std::round(CGRectGetMidY(rect) - size.height / 2)),
                                                 kCGBlendModeNormal, dim ? 0.4 : 1);
        } else if (s.title) {
            // Disabled wins over selected in choosing the colour.
            setFill(c, dim ? NeutralPalette::TextDisabled : selected ? NeutralPalette::TextOnTint : NeutralPalette::Text);
            const CGFloat height = std::ceil(font->lineHeight());
            const CGRect textRect = CGRectMake(rect.origin.x + 4, std::round(CGRectGetMidY(rect) - height / 2),
                                               rect.size.width - 8, height);
            drawInRect_withFont_lineBreakMode_alignment(s.title.get(), textRect, font.get(),
                                                        NSLineBreakByTruncatingTail, NSTextAlignmentCenter);
        }
    }
}

// The right edge is excluded, so a point on a shared edge belongs to the segment on its right
// alone. Disabled segments are never found, and y is not looked at; callers that care must test
// it.
NSInteger UISegmentedControl::segmentAtPoint(CGPoint point) const {
    const std::vector<CGRect> rects = segmentRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (point.x >= CGRectGetMinX(rects[i]) && point.x < CGRectGetMaxX(rects[i]) && _segments[i].enabled)
            return static_cast<NSInteger>(i);
    return UISegmentedControlNoSegment;
}

// A touch on no enabled segment returns false, which declines tracking.
bool UISegmentedControl::beginTrackingWithTouch_withEvent(UITouch* touch, UIEvent*) {
    _pressedIndex = segmentAtPoint(touch->locationInView(this));
    _pressShown = _pressedIndex != UISegmentedControlNoSegment;
    setNeedsDisplay();
    return _pressShown;
}

bool UISegmentedControl::continueTrackingWithTouch_withEvent(UITouch* touch, UIEvent*) {
    const CGPoint point = touch->locationInView(this);
    // The bounds test supplies the vertical check that segmentAtPoint lacks. Sliding to another
    // segment does not press that one; it only hides the press.
    const bool onPressed = CGRectContainsPoint(bounds(), point) && segmentAtPoint(point) == _pressedIndex;
    if (onPressed != _pressShown) {
        _pressShown = onPressed;
        setNeedsDisplay();
    }
    // Tracking goes on while the finger is away, so that coming back shows the press again.
    return true;
}

void UISegmentedControl::endTrackingWithTouch_withEvent(UITouch*, UIEvent*) {
    // Read before the press state is reset below. A finger lifted away from the pressed segment
    // chooses nothing.
    const NSInteger chosen = _pressShown ? _pressedIndex : UISegmentedControlNoSegment;
    _pressedIndex = UISegmentedControlNoSegment;
    _pressShown = false;
    setNeedsDisplay();
    if (chosen == UISegmentedControlNoSegment)
        return;
    if (_momentary || chosen != _selectedIndex) {
        // Stored before the change is reported, so that handlers read the new index. A momentary
        // control stores it too, though drawRect does not show it as chosen.
        _selectedIndex = chosen;
        valueChangedByTouch();
    }
}

void UISegmentedControl::cancelTrackingWithEvent(UIEvent*) {
    // The selection is left as it was and no change is reported.
    _pressedIndex = UISegmentedControlNoSegment;
    _pressShown = false;
    setNeedsDisplay();
}
