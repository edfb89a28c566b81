/*
 * Draws a bar button item and turns taps on it into its action. The view and its item point at
 * each other: the constructor registers the view with the item, and `itemChanged` brings enabled
 * state, custom view, drawing and the bar's layout up to date. Measuring and drawing choose
 * content in the same order (custom view, image, title, glyph) and share `shownTitle` and
 * `titleFont`, so the two must change together. Nothing is cached from the item; every measurement
 * and drawing pass asks it again.
 */
#include "platform/UIKit/BarButtonView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"

namespace vorn_uikit {

VORN_DEFINE_CLASS(BarButtonView, UIControl)

namespace {

// The glyphs of the system items without words, drawn in the square given.
void drawGlyph(CGContextRef c, NSInteger item, CGRect r, NeutralColor color) {
    // Every glyph is laid out in fractions of half the square's side, so it scales with the
    // square. In the 20-point square used here `half` is 10, and the plus sign's arms reach 7
    // points from the centre.
    const CGFloat midX = CGRectGetMidX(r), midY = CGRectGetMidY(r), half = r.size.width / 2;
    CGContextSaveGState(c);
    setStroke(c, color);
    setFill(c, color);
    CGContextSetLineWidth(c, 2.5);
    CGContextSetLineCap(c, kCGLineCapRound);
    CGContextBeginPath(c);
    switch (item) {
    case UIBarButtonSystemItemAdd:
        CGContextMoveToPoint(c, midX - half * 0.7, midY);
        CGContextAddLineToPoint(c, midX + half * 0.7, midY);
        CGContextMoveToPoint(c, midX, midY - half * 0.7);
        CGContextAddLineToPoint(c, midX, midY + half * 0.7);
        break;
    case UIBarButtonSystemItemStop:
        CGContextMoveToPoint(c, midX - half * 0.55, midY - half * 0.55);
        CGContextAddLineToPoint(c, midX + half * 0.55, midY + half * 0.55);
        CGContextMoveToPoint(c, midX + half * 0.55, midY - half * 0.55);
        CGContextAddLineToPoint(c, midX - half * 0.55, midY + half * 0.55);
        break;
    case UIBarButtonSystemItemRefresh:
        // Runs from -60 degrees round to 270, a turn of 330 degrees that leaves a gap of 30 for
        // the arrowhead.
        CGContextAddArc(c, midX, midY, half * 0.6, -std::numbers::pi / 3, 1.5 * std::numbers::pi, 0);
        // Stroked by itself so that the arrowhead starts a fresh path; the shared stroke after the
        // switch draws the arrowhead.
        CGContextStrokePath(c);
        CGContextBeginPath(c);
        CGContextMoveToPoint(c, midX + half * 0.3, midY - half * 0.9);
        CGContextAddLineToPoint(c, midX + half * 0.75, midY - half * 0.5);
        CGContextAddLineToPoint(c, midX + half * 0.2, midY - half * 0.3);
        break;
    case UIBarButtonSystemItemAction:
        // A tray with an arrow leaving it.
        CGContextMoveToPoint(c, midX - half * 0.3, midY - half * 0.1);
        CGContextAddLineToPoint(c, midX - half * 0.7, midY - half * 0.1);
        CGContextAddLineToPoint(c, midX - half * 0.7, midY + half * 0.8);
        CGContextAddLineToPoint(c, midX + half * 0.7, midY + half * 0.8);
        CGContextAddLineToPoint(c, midX + half * 0.7, midY - half * 0.1);
        CGContextAddLineToPoint(c, midX + half * 0.3, midY - half * 0.1);
        CGContextMoveToPoint(c, midX, midY + half * 0.35);
        CGContextAddLineToPoint(c, midX, midY - half * 0.85);
        CGContextMoveToPoint(c, midX - half * 0.35, midY - half * 0.5);
        CGContextAddLineToPoint(c, midX, midY - half * 0.85);
        CGContextAddLineToPoint(c, midX + half * 0.35, midY - half * 0.5);
        break;
    case UIBarButtonSystemItemTrash:
        // A bin under its lid, its handle on top; two ribs down the bin, drawn finer.
        CGContextSetLineWidth(c, 2);
        CGContextSetLineJoin(c, kCGLineJoinRound);
        CGContextMoveToPoint(c, midX - half * 0.7, midY - half * 0.55);
        CGContextAddLineToPoint(c, midX + half * 0.7, midY - half * 0.55);
        CGContextMoveToPoint(c, midX - half * 0.25, midY - half * 0.55);
        CGContextAddLineToPoint(c, midX - half * 0.25, midY - half * 0.8);
        CGContextAddLineToPoint(c, midX + half * 0.25, midY - half * 0.8);
        CGContextAddLineToPoint(c, midX + half * 0.25, midY - half * 0.55);
        CGContextMoveToPoint(c, midX - half * 0.55, midY - half * 0.3);
        CGContextAddLineToPoint(c, midX - half * 0.45, midY + half * 0.8);
        CGContextAddLineToPoint(c, midX + half * 0.45, midY + half * 0.8);
        CGContextAddLineToPoint(c, midX + half * 0.55, midY - half * 0.3);
        // A stroke uses the line width in force when it is made, so the outline has to be painted
        // before the width drops for the ribs.
        CGContextStrokePath(c);
        CGContextBeginPath(c);
        CGContextSetLineWidth(c, 1.5);
        for (CGFloat rib : {-0.2, 0.2}) {
            CGContextMoveToPoint(c, midX + half * rib, midY - half * 0.1);
            CGContextAddLineToPoint(c, midX + half * rib, midY + half * 0.55);
        }
        break;
    default:
        // Every other glyph item: a plain dot, never an empty button.
        CGContextAddEllipseInRect(c, CGRectInset(r, half * 0.6, half * 0.6));
        // Filling uses up the current path, which leaves the shared stroke below nothing to draw.
        // With `half` at 10 the inset is 6 on each side, giving a dot 8 points across.
        CGContextFillPath(c);
        break;
    }
    CGContextStrokePath(c);
    CGContextRestoreGState(c);
}

// A bezel whose left end comes to a point, for going back.
void drawBackBezel(CGContextRef c, CGRect r, bool pressed) {
    const CGFloat depth = BarButtonView::BackPointDepth, radius = 5;
    auto path = CGPathCreateMutable();
    // Starts at the point, halfway up the left edge, and goes round by the top. Only the two right
    // corners are rounded; closing the path draws the lower slant back to the point.
    CGPathMoveToPoint(path.get(), nullptr, r.origin.x, CGRectGetMidY(r));
    CGPathAddLineToPoint(path.get(), nullptr, r.origin.x + depth, r.origin.y);
    CGPathAddArcToPoint(path.get(), nullptr, CGRectGetMaxX(r), r.origin.y, CGRectGetMaxX(r), CGRectGetMaxY(r), radius);
    CGPathAddArcToPoint(path.get(), nullptr, CGRectGetMaxX(r), CGRectGetMaxY(r), r.origin.x, CGRectGetMaxY(r), radius);
    CGPathAddLineToPoint(path.get(), nullptr, r.origin.x + depth, CGRectGetMaxY(r));
    CGPathCloseSubpath(path.get());
    CGContextAddPath(c, path.get());
    setFill(c, pressed ? NeutralPalette::FacePressed : NeutralPalette::Face);
    CGContextFillPath(c);
    // The path is added a second time because filling cleared it from the context.
    CGContextAddPath(c, path.get());
    setStroke(c, pressed ? NeutralPalette::Tint : NeutralPalette::Edge);
    CGContextSetLineWidth(c, 1);
    CGContextStrokePath(c);
}

}  // namespace

BarButtonView::BarButtonView(UIBarButtonItem* item, bool back) : _item(item), _back(back) {
    // Lets the item reach this view, both to report changes and to tell a popover where the item
    // is shown.
    _item->setBarView(this);
    // Has the view redrawn when its size changes, where the old drawing would otherwise be
    // stretched.
    setContentMode(UIViewContentModeRedraw);
    itemChanged();
}

BarButtonView::~BarButtonView() {
    // The item may have been given another view since; that newer link must survive. A
    // default-constructed view has no item at all.
    if (_item && _item->barView() == this)
        _item->setBarView(nullptr);
}

void BarButtonView::setOnDarkBar(bool dark) {
    if (_onDarkBar == dark)
        return;
    _onDarkBar = dark;
    setNeedsDisplay();
}

void BarButtonView::itemChanged() {
    UIView* custom = _item->customView();
    if (custom && custom->superview() != this)
        addSubview(custom);
    setEnabled(_item->isEnabled());
    // The custom view keeps its own size and is moved to this view's origin.
    if (custom)
        custom->setFrame(CGRectMake(0, 0, custom->frame().size.width, custom->frame().size.height));
    setNeedsDisplay();
    // A change of title, image or width can alter `preferredWidth`, so the bar has to lay out its
    // items again.
    if (UIView* bar = superview())
        bar->setNeedsLayout();
}

bool BarButtonView::bordered() const {
    // A back button counts as bordered whatever its item's style, which also gives it the smaller
    // title font.
    return _back || _item->style() != UIBarButtonItemStylePlain;
}

Ref<UIFont> BarButtonView::titleFont() const {
    return UIFont::boldSystemFontOfSize(bordered() ? 12 : 20);
}

Ref<NSString> BarButtonView::shownTitle() const {
    // Null when the item has no title and this is not a back button; callers then go on to the
    // system glyph.
    return _item->title() ? Ref<NSString>(_item->title()) : _back ? Ref<NSString>(NS("Back")) : nullptr;
}

Ref<NSString> BarButtonView::defaultAccessibilityLabel() const {
    Ref<NSString> label = _item->accessibilityLabel();
    return label ? label : shownTitle();
}

CGFloat BarButtonView::preferredWidth() const {
    // A width set on the item wins over everything, custom views and spaces included.
    if (_item->width() > 0)
        return _item->width();
    if (UIView* custom = _item->customView())
        return custom->frame().size.width;
    CGFloat content = 0;
    if (UIImage* image = _item->image()) {
        content = image->size().width;
    } else if (Ref<NSString> title = shownTitle()) {
        Ref<UIFont> font = titleFont();
        content = sizeWithFont(title.get(), font.get()).width;
        // Takes the widest of the possible titles, so the button keeps its width when the item
        // switches between them.
        if (NSSet* possible = _item->possibleTitles())
            for (NSObject* other : *possible)
                if (auto* text = cast<NSString>(other))
                    content = std::max(content, sizeWithFont(text, font.get()).width);
    } else if (_item->systemItem() >= 0 && !_item->isSpace()) {
        content = GlyphSize;
    } else if (_item->isSpace()) {
        // A space without a set width asks for nothing, not even the padding.
        return 0;
    }
    // Rounded up so that the title is not cut by a fraction of a point. A glyph takes 20 + 2 * 10
    // = 40; a back title 33.4 wide takes 33.4 + 20 + 10 = 63.4, so 64.
    return std::ceil(content + 2 * ContentPadding + (_back ? BackPointDepth : 0));
}

CGSize BarButtonView::sizeThatFits(CGSize) {
    if (UIView* custom = _item->customView())
        return custom->frame().size;
    // The size offered is ignored: the content sets the width, and the height is fixed.
    return CGSizeMake(preferredWidth(), BezelHeight);
}

void BarButtonView::drawRect(CGRect) {
    // A custom view draws itself, and a space shows nothing.
    if (_item->customView() || _item->isSpace())
        return;
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect bounds = this->bounds();
    const bool pressed = isHighlighted();
    const NSUInteger state = this->state();
    Ref<UIImage> background = _back ? _item->backButtonBackgroundImageForState_barMetrics(state, UIBarMetricsDefault)
                                    : _item->backgroundImageForState_barMetrics(state, UIBarMetricsDefault);
    // The bezel keeps its height and is centred in taller bounds: in a height of 44 it starts at
    // 22 - 15 = 7.
    const CGRect bezel = CGRectMake(bounds.origin.x, std::round(CGRectGetMidY(bounds) - BezelHeight / 2),
                                    bounds.size.width, BezelHeight);
    // A background image replaces any drawn bezel. A plain item that is not a back button matches
    // no branch and gets none. The half-point insets keep the one-point outline of the back bezel
    // inside its rectangle.
    if (background)
        background->drawInRect(bezel);
    else if (_back)
        drawBackBezel(c, CGRectInset(bezel, 0.5, 0.5), pressed);
    else if (_item->style() == UIBarButtonItemStyleDone)
        drawTintedBezel(c, CGRectInset(bezel, 0.5, 0.5), 5, pressed);
    else if (_item->style() == UIBarButtonItemStyleBordered)
        drawBezel(c, CGRectInset(bezel, 0.5, 0.5), 5, pressed, true);

    CGContextSaveGState(c);
    // Set after the bezel is drawn, so a disabled item dims only its image, title or glyph.
    if (!isEnabled())
        CGContextSetAlpha(c, 0.4);
    // True only when the tinted bezel was really drawn; a background image or a back button's
    // bezel takes its place.
    const bool onTint = !background && !_back && _item->style() == UIBarButtonItemStyleDone;
    // Light ink goes on the tinted bezel, or straight on a dark bar where neither bezel nor
    // background lies between.
    const bool light = onTint || (_onDarkBar && !bordered() && !background);
    const NeutralColor ink = light ? NeutralPalette::TextOnTint : NeutralPalette::Text;
    // Leaves out the back button's point, so content is centred in the body: 80 points wide gives
    // 70, starting at 10.
    const CGRect content = CGRectMake(bounds.origin.x + (_back ? BackPointDepth : 0), bounds.origin.y,
                                      bounds.size.width - (_back ? BackPointDepth : 0), bounds.size.height);
    if (UIImage* image = _item->image()) {
        const CGSize size = image->size();
        image->drawAtPoint(CGPointMake(std::round(CGRectGetMidX(content) - size.width / 2),
                                       std::round(CGRectGetMidY(content) - size.height / 2)));
    } else if (Ref<NSString> title = shownTitle()) {
        Ref<UIFont> font = titleFont();
        const CGFloat height = std::ceil(font->lineHeight());
        setFill(c, ink);
        // The margins of 4 are narrower than the padding of 10 in `preferredWidth`, so a title is
        // truncated only when the bar gives the button less than it asked for.
        drawInRect_withFont_lineBreakMode_alignment(
            title.get(), CGRectMake(content.origin.x + 4, std::round(CGRectGetMidY(content) - height / 2),
                                    content.size.width - 8, height),
            font.get(), NSLineBreakByTruncatingTail, NSTextAlignmentCenter);
    } else if (_item->systemItem() >= 0) {
        drawGlyph(c, _item->systemItem(),
                  CGRectMake(CGRectGetMidX(content) - GlyphSize / 2, CGRectGetMidY(content) - GlyphSize / 2, GlyphSize,
                             GlyphSize),
                  ink);
    }
    CGContextRestoreGState(c);
}

void BarButtonView::endTrackingWithTouch_withEvent(UITouch*, UIEvent* event) {
    // A finger lifted outside the button cancels the tap.
    if (!isTouchInside())
        return;
    if (tapped) {
        // The bar may let this view go while it runs.
        Ref<BarButtonView> hold = this;
        // Run from a copy, so that clearing or replacing `tapped` during the call does not destroy
        // the function being run.
        auto run = tapped;
        run();
        return;
    }
    if (_item->action().empty())
        return;
    // The item may go away with its bar while its action runs.
    Ref<UIBarButtonItem> item = _item;
    // The item, not this view, is passed as the sender.
    UIApplication::sharedApplication()->sendAction_to_from_forEvent(item->action(), item->target(), item.get(), event);
}

}  // namespace vorn_uikit
