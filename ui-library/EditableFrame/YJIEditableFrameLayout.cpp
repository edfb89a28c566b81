// The editable frame's layout snapshot, its layout within the view, caret rectangles and drawing.
#include <cmath>

#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"
#include "platform/CoreText/CTLine.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/EditableFrame/YJITextCursorOverlay.h"
#include "ui-library/TextLayout/YJICreateTransformedAttributedString.h"
#include "ui-library/TextLayout/YJIRangeRects.h"
#include "ui-library/TextLayout/YJITextLayout.h"
#include "ui-library/TextLayout/YJITextLayoutFunctions.h"

namespace {

// Stands for a side without a limit. layOutFrame also compares against it, so that insets are not
// taken off a side that has none.
constexpr CGFloat Unbounded = 100000.0;

Ref<CTFrame> frameInRect(CTFramesetter* framesetter, CGRect rect) {
    // A range of length 0 tells Core Text to go on from the start of the text until the rectangle
    // is full.
    Ref<CGPath> path = CGPathCreateWithRect(rect, nullptr);
    return CTFramesetterCreateFrame(framesetter, CFRangeMake(0, 0), path.get(), nullptr);
}

bool sameInsets(UIEdgeInsets a, UIEdgeInsets b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The union of the pieces' rectangles without trailing white space, for boundsOfRange.
bool unionPiece(CGFloat x, CGFloat y, CGFloat width, CGFloat trailingWhitespaceWidth, CGFloat ascent, CGFloat descent,
                CGFloat, unsigned, void* context) {
    auto* bounds = static_cast<CGRect*>(context);
    // A piece 50 wide with 20 of trailing space counts as 30. A piece made of nothing but space
    // keeps its whole width, so a selection of spaces still has bounds. The rectangle starts a
    // descent below the baseline because y grows upwards here.
    const CGFloat shown = trailingWhitespaceWidth < width ? width - trailingWhitespaceWidth : width;
    *bounds = CGRectUnion(*bounds, CGRectMake(x, y - descent, shown, ascent + descent));
    return true;
}

}  // namespace

// The record of the range path callback for this view: its origin and the margins of the text.
YJIRangeRectPathRecord YJIPrepareRangeRectPath(YJIEditableFrame* view, const UIEdgeInsets& insets) {
    // The bounds are taken out of the view's scale first, because the insets and the layout origin
    // are in the text's own units.
    const CGRect bounds = view->convertRectFromRenderingSpace(view->bounds());
    const CGFloat left = bounds.origin.x + insets.left;
    const CGFloat right = bounds.origin.x + bounds.size.width - (insets.left + insets.right);
    // The record starts without a context and without joining lines. The drawing methods put their
    // context in, while _setNeedsDisplayForRange leaves it null and just reads the union of the
    // rectangles.
    return YJIMakeRangeRectPathRecord(nullptr, view->layoutOrigin(), left, right, false);
}

NSArray* YJIEditableFrame::lines() const { return _drawnFrame ? CTFrameGetLines(_drawnFrame.get()) : nullptr; }

CGPoint YJIEditableFrame::lineOrigin(NSUInteger lineIndex) const {
    CGPoint origin = CGPointZero;
    // Needs a drawn frame and a valid line index; caretRectForIndex checks for both before it
    // calls this.
    CTFrameGetLineOrigins(_drawnFrame.get(), CFRangeMake(CFIndex(lineIndex), 1), &origin);
    return origin;
}

CGRect YJIEditableFrame::rectangleToView(CGRect textSpaceRect) const {
    return convertRectToRenderingSpace(textSpaceRect);
}

// MARK: Sizes and insets

void YJIEditableFrame::setTextInset(UIEdgeInsets inset) {
    if (sameInsets(inset, _minimumTextInset))
        return;
    _minimumTextInset = inset;
    setNeedsLayout();
}

void YJIEditableFrame::setTextLayoutSize(CGSize size) {
    if (CGSizeEqualToSize(size, _layoutSize))
        return;
    _layoutSize = size;
    // The lines were broken for the old size. The framesetter stays, so the next layout makes new
    // lines without taking a new snapshot of the text.
    _releaseDrawnFrame(true);
    setNeedsLayout();
}

void YJIEditableFrame::setShouldTryToCenterFirstLine(bool center) {
    if (center == _flags.shouldTryToCenterFirstLine)
        return;
    _flags.shouldTryToCenterFirstLine = center;
    setNeedsLayout();
}

void YJIEditableFrame::setFirstLineCenterTarget(CGFloat y) {
    if (y == _firstLineCenterTarget)
        return;
    _firstLineCenterTarget = y;
    setNeedsLayout();
}

bool YJIEditableFrame::ensureLayout() {
    // Lays out on demand when there are no lines or the text has changed since the snapshot. The
    // result is still false if Core Text could make no frame.
    if (!_drawnFrame || _flags.textNeedsUpdate)
        _updateLayout(true);
    return _drawnFrame;
}

CGSize YJIEditableFrame::textUsedSize() {
    if (!ensureLayout())
        return CGSizeZero;
    // In the text's units, with the insets in force, which centring may have made larger than the
    // minimum. Text of 100 by 20 with insets of 6 gives 112 by 32, and viewUsedSize makes that 224
    // by 64 at scale 2.
    return CGSizeMake(_usedSize.width + _currentTextInset.left + _currentTextInset.right,
                      _usedSize.height + _currentTextInset.top + _currentTextInset.bottom);
}

CGSize YJIEditableFrame::viewUsedSize() {
    const CGSize used = textUsedSize();
    return CGSizeMake(used.width * scale(), used.height * scale());
}

CGFloat YJIEditableFrame::firstLineAscent() {
    return ensureLayout() ? YJITextLayoutFirstLineAscent(_drawnFrame.get()) : 0;
}

void YJIEditableFrame::setLinkTextAttributes(NSDictionary* attributes) {
    // Keeps a copy, so later changes to the caller's dictionary don't show up in a snapshot. Null
    // stays null and is passed on to the transform as such.
    _linkTextAttributes = attributes ? NSDictionary::dictionaryWithDictionary(attributes) : nullptr;
}

void YJIEditableFrame::setBackgroundSpanFilter(YJIRunBackgroundFilter filter) {
    // Two filters can't be compared, so setting one redraws even if it is the same; just going
    // from none to none is skipped.
    if (!filter && !_backgroundSpanFilter)
        return;
    _backgroundSpanFilter = std::move(filter);
    setNeedsDisplay();
}

void YJIEditableFrame::setScale(CGFloat scale) {
    YJIScalingView::setScale(scale);
    // Without a framesetter the next _updateLayout takes a new snapshot, and buildSnapshot lets
    // the old lines go with it.
    _framesetter = nullptr;
}

void YJIEditableFrame::setFrame(CGRect frame) {
    const CGRect current = this->frame();
    // Compares with the old size, so this has to come before the base class takes the new frame. A
    // mere move keeps the lines.
    if (_drawnFrame && (frame.size.width != current.size.width || frame.size.height != current.size.height))
        _releaseDrawnFrame(true);
    // The caret view and the thumbs are placed by layoutSubviews, so a pass is requested as soon
    // as one of them exists.
    if (_cursorOverlay || _startThumb || _endThumb)
        setNeedsLayout();
    YJIScalingView::setFrame(frame);
}

void YJIEditableFrame::setBounds(CGRect bounds) {
    const CGRect current = this->bounds();
    // A change of origin alone, as in scrolling, keeps the lines.
    if (_drawnFrame && (bounds.size.width != current.size.width || bounds.size.height != current.size.height))
        _releaseDrawnFrame(true);
    YJIScalingView::setBounds(bounds);
}

void YJIEditableFrame::layoutSubviews() {
    YJIScalingView::layoutSubviews();
    // The lines must exist before placeOverlays, because the caret's place is read from them.
    if (!_drawnFrame || _flags.textNeedsUpdate)
        _updateLayout(true);
    placeOverlays();
}

// MARK: Layout

void YJIEditableFrame::_releaseDrawnFrame(bool redraw) {
    _drawnFrame = nullptr;
    // The line elements describe the lines let go.
    setAccessibilityElements(nullptr);
    // buildSnapshot passes false: it can run from within drawRect, which is already painting the
    // new state.
    if (redraw)
        setNeedsDisplay();
}

void YJIEditableFrame::buildSnapshot() {
    // Everything made from the old text goes first, so that no old line or framesetter is left
    // beside the new snapshot.
    if (_drawnFrame)
        _releaseDrawnFrame(false);
    _framesetter = nullptr;
    _immutableContent = nullptr;
    WJTextStorage_* storage = textStorage();
    // Works on a copy, so the newline added below doesn't get into the stored text.
    auto copy = make<NSMutableAttributedString>(storage);
    // The newline takes on the look of the last character but not its link or attachment, which
    // would otherwise reach past the end of the text. An empty text has no last character and uses
    // the defaults.
    Ref<NSDictionary> newline =
        storage->length() ? YJIAttributesWithoutAttachmentOrLink(
                                storage->attributesAtIndex_effectiveRange(storage->length() - 1, nullptr))
                          : _allDefaultAttributes();
    // The added newline gives an empty text, or one that ends in a line break, a last line to
    // measure and to put the caret on.
    appendString_attributes(copy.get(), NS("\n"), newline.get());
    // Null means there was nothing to transform, and the plain copy is laid out instead.
    Ref<NSAttributedString> transformed = YJICreateTransformedAttributedString(copy.get(), _linkTextAttributes.get());
    _flags.immutableContentHasAttributeTransforms = transformed;
    _immutableContent = transformed ? transformed : make<NSAttributedString>(copy.get());
    // Built from the copy, newline included, because that is the text the transform started from.
    // Every later step from a stored index to a laid out one depends on this map belonging to this
    // snapshot.
    _indexMap.rebuild(copy.get(), _immutableContent.get());
    // Assumed until a draw finds otherwise; _drawDecorationsBelowText clears it.
    _flags.mayHaveBackgroundRanges = true;
    _framesetter = CTFramesetterCreateWithAttributedString(_immutableContent.get());
    _flags.textNeedsUpdate = false;
}

void YJIEditableFrame::layOutFrame() {
    const CGFloat s = scale();
    const CGRect bounds = this->bounds();
    CGFloat w, h;
    // With no layout size the view's width wraps the text and the height is free. With one side
    // given, the other comes from the view: a layout size of 60 by 0 in a view of 600 by 300 at
    // scale 2 gives 60 by 150.
    if (_layoutSize.width == 0 && _layoutSize.height == 0) {
        w = bounds.size.width / s;
        h = Unbounded;
    } else {
        w = _layoutSize.width > 0 ? _layoutSize.width : bounds.size.width / s;
        h = _layoutSize.height > 0 ? _layoutSize.height : bounds.size.height / s;
    }
    // A side that is still 0 would hold no text at all, so it is treated as unlimited.
    if (w == 0)
        w = Unbounded;
    if (h == 0)
        h = Unbounded;
    const bool boundedWidth = w != Unbounded;
    if (boundedWidth)
        w -= _minimumTextInset.left + _minimumTextInset.right;
    if (h != Unbounded)
        h -= _minimumTextInset.top + _minimumTextInset.bottom;
    _drawnFrame = frameInRect(_framesetter.get(), CGRectMake(0, 0, w, h));
    // Without a frame the used size is zero, the insets and origin stay as they were and the
    // delegate isn't told.
    if (!_drawnFrame) {
        _usedSize = CGSizeZero;
        return;
    }
    const CGRect measured = YJITextLayoutMeasureFrame(_drawnFrame.get(), true, boundedWidth);
    _usedSize = CGRectIsNull(measured) ? CGSizeZero : measured.size;
    // Lines aligned to the right or the centre would lie far out in a frame 100000 wide, so the
    // text is laid out again in its own width. Rounding up, say from 187.3 to 188, keeps the
    // longest line from wrapping in this second pass.
    if (!boundedWidth)
        _drawnFrame = frameInRect(_framesetter.get(), CGRectMake(0, 0, std::ceil(_usedSize.width), h));
    _currentTextInset = _minimumTextInset;
    // The target is given in the view's units and divided by the scale: 40 at scale 2 is 20 in the
    // text's units.
    if (_flags.shouldTryToCenterFirstLine) {
        _currentTextInset.top =
            YJITopTextInsetToCenterFirstLine(_drawnFrame.get(), _firstLineCenterTarget / s, _minimumTextInset.top);
        // The bottom grows by as much as the top. With minimum insets of 6 and 8 and a new top of
        // 10, the bottom becomes 10 + 8 - 6 = 12.
        _currentTextInset.bottom = _currentTextInset.top + _minimumTextInset.bottom - _minimumTextInset.top;
    }
    const CGRect usedRect = CGRectIsNull(measured) ? CGRectZero : measured;
    _layoutOrigin = YJITextLayoutOrigin(usedRect, _currentTextInset, bounds, s);
    // Told last, when the lines, insets and origin are all set, so the delegate can ask for sizes
    // right away.
    if (_delegate && _flags.delegateRespondsToLayoutChanged)
        _delegate->textViewLayoutChanged(this);
}

void YJIEditableFrame::_updateLayout(bool makeFrame) {
    // Works in two stages, snapshot and then lines, and repeats just what is missing. A new
    // snapshot has dropped the old lines, so they are made again below. With makeFrame false the
    // lines are left to the next layoutSubviews.
    if (!_framesetter || _flags.textNeedsUpdate || !_immutableContent)
        buildSnapshot();
    if (makeFrame && !_drawnFrame)
        layOutFrame();
    setNeedsLayout();
}

// MARK: Caret and bounds

CGFloat YJIEditableFrame::_emptyParagraphStartOffsetForLine(CTLine* line) {
    // In an empty text the lone newline carries default attributes, so the alignment about to be
    // typed with has to come from here.
    Ref<NSDictionary> typing = typingAttributes();
    if (!typing)
        typing = _allDefaultAttributes();
    CGFloat flush = 0;
    if (auto* style = cast<CTParagraphStyle>(typing->objectForKey(kCTParagraphStyleAttributeName))) {
        CTTextAlignment alignment = kCTTextAlignmentNatural;
        CTParagraphStyleGetValueForSpecifier(style, kCTParagraphStyleSpecifierAlignment, sizeof alignment, &alignment);
        // The share of the free width that lies before the line: 1 for right, 0.5 for centre and 0
        // for any other alignment.
        flush = alignment == kCTTextAlignmentRight ? 1.0 : alignment == kCTTextAlignmentCenter ? 0.5 : 0;
    }
    const CGFloat width = _layoutSize.width - _currentTextInset.left - _currentTextInset.right;
    return CTLineGetPenOffsetForFlush(line, flush, width);
}

CGRect YJIEditableFrame::caretRectForIndex(NSUInteger textIndex, int32_t affinity, double bloomScale) {
    if (!_drawnFrame)
        return CGRectNull;
    // Clipped to the stored length first, so a stale index ends up before the added newline, and
    // then translated to the snapshot's count.
    const NSUInteger index = _indexMap.displayIndex(std::min<NSUInteger>(textIndex, length()));
    // Where a line wraps, one index is both the end of a line and the start of the next. The
    // affinity decides between them.
    const YJILineLookup found = YJIFindLineContainingIndex(lines(), index, affinity == UITextStorageDirectionBackward);
    if (found.lineIndex < 0)
        return CGRectNull;
    const CGPoint origin = lineOrigin(NSUInteger(found.lineIndex));
    CGFloat ascent = 0, descent = 0;
    CTLineGetTypographicBounds(found.line, &ascent, &descent, nullptr);
    CGFloat x = origin.x + CTLineGetOffsetForStringIndex(found.line, CFIndex(found.index), nullptr) + _layoutOrigin.x;
    // The line's own offset knows nothing of the typing alignment, so an empty text has it added
    // here.
    if (length() == 0)
        x += _emptyParagraphStartOffsetForLine(found.line);
    // In the text's units and one unit wide, from the descent up to the ascent. A baseline at 80
    // with descent 4 and ascent 12 gives a caret from 76 to 92.
    CGRect caret = CGRectMake(x, origin.y - descent + _layoutOrigin.y, 1.0, ascent + descent);
    // Grows the caret by 1 / bloomScale on every side: at 2 that is 0.5, so it becomes 2 wide. The
    // limit keeps a scale of 0 out of the division, and boundsOfRange passes 0 to get the plain
    // caret.
    if (bloomScale > 0.01)
        caret = CGRectInset(caret, -1 / bloomScale, -1 / bloomScale);
    return caret;
}

CGRect YJIEditableFrame::_caretRectForPosition_affinity_bloomScale(YJEFTextPosition* position, int32_t affinity,
                                                                   double bloomScale) {
    return position ? caretRectForIndex(position->index(), affinity, bloomScale) : CGRectNull;
}

CGRect YJIEditableFrame::boundsOfRange(YJEFTextRange* range) {
    if (!range || !_drawnFrame)
        return CGRectNull;
    // An empty range has no pieces to unite, so its bounds are the caret's. A null rectangle is
    // returned as it is and not converted.
    if (range->isEmpty()) {
        const CGRect caret = _caretRectForPosition_affinity_bloomScale(range->start(), range->start()->affinity(), 0);
        return CGRectIsNull(caret) ? caret : rectangleToView(caret);
    }
    const NSRange shown = _indexMap.displayRange(clippedRange(range->range()));
    // Starts as the null rectangle, which a union ignores; a zero rectangle would pull the origin
    // into the bounds.
    CGRect bounds = CGRectNull;
    YJIEnumerateRangeRects(_drawnFrame.get(), shown.location, shown.length, false, unionPiece, &bounds);
    if (CGRectIsNull(bounds))
        return bounds;
    // The pieces are relative to the Core Text frame, so the layout origin is added before the
    // step to the view's coordinates.
    return rectangleToView(CGRectOffset(bounds, _layoutOrigin.x, _layoutOrigin.y));
}

void YJIEditableFrame::_setNeedsDisplayForRange(YJEFTextRange* range) {
    // Lines that are missing or made from an older text can't tell where the range is.
    if (!range || _flags.textNeedsUpdate || !_drawnFrame)
        return;
    CGRect area;
    if (range->isEmpty()) {
        // Asks for the grown caret, so the area takes in the margin that a solid caret is painted
        // with.
        area = _caretRectForPosition_affinity_bloomScale(range->start(), range->start()->affinity(), scale());
    } else {
        YJIRangeRectPathRecord record = YJIPrepareRangeRectPath(this, _currentTextInset);
        // Joined as the selection is when drawn, so that the area covers the same shape.
        record.joinLines = true;
        const NSRange shown = _indexMap.displayRange(clippedRange(range->range()));
        YJIEnumerateRangeRects(_drawnFrame.get(), shown.location, shown.length, true, YJIRangeRectPathCallback, &record);
        area = record.unionRect;
    }
    if (CGRectIsNull(area) || CGRectIsEmpty(area))
        return;
    // Rounded outwards after the conversion, so that edges falling within a pixel are redrawn too.
    setNeedsDisplayInRect(CGRectIntegral(rectangleToView(area)));
}

// MARK: Drawing

void YJIEditableFrame::drawRect(CGRect rect) {
    // A remembered area is dropped when this redraw covers it whole. With one at {10, 10, 2, 20},
    // a redraw of {0, 0, 50, 50} clears it, but {0, 0, 11, 50} leaves part of it on screen and
    // keeps it.
    if (!CGRectIsNull(_selectionDirtyRect) && CGRectContainsRect(rect, _selectionDirtyRect))
        _selectionDirtyRect = CGRectNull;
    if (!CGRectIsNull(_markedTextDirtyRect) && CGRectContainsRect(rect, _markedTextDirtyRect))
        _markedTextDirtyRect = CGRectNull;
    // drawScaledContent paints nothing without current lines, so they are made here before the
    // base class draws.
    if (!_drawnFrame || _flags.textNeedsUpdate)
        _updateLayout(true);
    YJIScalingView::drawRect(rect);
}

void YJIEditableFrame::drawScaledContent(CGRect rect) {
    if (!_drawnFrame || _flags.textNeedsUpdate)
        return;
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (UIColor* background = backgroundColor()) {
        CGContextSetFillColorWithColor(context, background->CGColor());
        // The rectangle comes in the view's coordinates while the context draws in the text's,
        // hence the conversion.
        CGContextFillRect(context, convertRectFromRenderingSpace(rect));
    }
    // The order counts: an opaque selection colour painted after the text would hide it, while the
    // marked text's border and the caret belong on top.
    _drawDecorationsBelowText(context);
    YJITextLayoutDrawFrame(context, _drawnFrame.get(), bounds(), _layoutOrigin.x, _layoutOrigin.y);
    _drawDecorationsAboveText(context);
}

void YJIEditableFrame::_drawDecorationsBelowText(CGContextRef context) {
    if (!_drawnFrame || _flags.textNeedsUpdate)
        return;
    const YJIRangeRectPathRecord limits = YJIPrepareRangeRectPath(this, _currentTextInset);
    // A false result clears the flag, so later draws skip the search until buildSnapshot sets it
    // again.
    if (_flags.mayHaveBackgroundRanges &&
        !YJITextLayoutDrawRunBackgrounds(context, _drawnFrame.get(), _immutableContent.get(), _layoutOrigin.x,
                                         _layoutOrigin.y, limits.leftLimit, limits.rightLimit, _backgroundSpanFilter))
        _flags.mayHaveBackgroundRanges = false;
    if (_selection && !_selection->isEmpty() && _rangeSelectionColor) {
        const NSRange shown = _indexMap.displayRange(clippedRange(_selection->range()));
        // A frame of limited height may not hold the whole text. If the selection touches none of
        // its lines, nothing is painted and the remembered area is left alone.
        if (YJILineRangeForStringRange(_drawnFrame.get(), shown).length) {
            // A copy of the limits, so that the selection and the marked text collect their unions
            // apart.
            YJIRangeRectPathRecord record = limits;
            record.context = context;
            record.joinLines = true;
            CGContextSetFillColorWithColor(context, _rangeSelectionColor->CGColor());
            CGContextBeginPath(context);
            YJIEnumerateRangeRects(_drawnFrame.get(), shown.location, shown.length, false, YJIRangeRectPathCallback,
                                   &record);
            // The pieces are gathered into one path and filled once, so a translucent colour
            // doesn't get darker where they overlap.
            CGContextFillPath(context);
            _selectionDirtyRect = CGRectIsNull(record.unionRect) ? CGRectNull : rectangleToView(record.unionRect);
        }
    }
    const NSRange marked = markedRange();
    if (marked.length && _markedRangeBackgroundColor) {
        const NSRange shown = _indexMap.displayRange(clippedRange(marked));
        YJIRangeRectPathRecord record = limits;
        record.context = context;
        CGContextSetFillColorWithColor(context, _markedRangeBackgroundColor->CGColor());
        CGContextBeginPath(context);
        YJIEnumerateRangeRects(_drawnFrame.get(), shown.location, shown.length, false, YJIRangeRectPathCallback, &record);
        CGContextFillPath(context);
        // Set afresh here; the border drawn later in the same pass adds its own area to it.
        _markedTextDirtyRect =
            CGRectIsNull(record.unionRect) ? CGRectNull : CGRectIntegral(rectangleToView(record.unionRect));
    }
}

void YJIEditableFrame::_drawDecorationsAboveText(CGContextRef context) {
    const NSRange marked = markedRange();
    if (marked.length && _markedRangeBorderColor) {
        const NSRange shown = _indexMap.displayRange(clippedRange(marked));
        YJIRangeRectPathRecord record = YJIPrepareRangeRectPath(this, _currentTextInset);
        record.context = context;
        // The record holds a pointer to this local, so it has to outlive the enumeration below.
        // The background's path is built without such a transform.
        const CGAffineTransform alignment = CGContextGetCTM(context);
        record.alignmentTransform = &alignment;
        CGContextSetStrokeColorWithColor(context, _markedRangeBorderColor->CGColor());
        CGContextSetLineWidth(context, _markedRangeBorderThickness);
        CGContextBeginPath(context);
        YJIEnumerateRangeRects(_drawnFrame.get(), shown.location, shown.length, false, YJIRangeRectPathCallback, &record);
        CGContextStrokePath(context);
        if (!CGRectIsNull(record.unionRect)) {
            // A stroke lies half outside its path. With a thickness of 2 the painted area reaches
            // 1 further on every side.
            const CGFloat half = _markedRangeBorderThickness / 2;
            const CGRect border = CGRectIntegral(rectangleToView(CGRectInset(record.unionRect, -half, -half)));
            _markedTextDirtyRect = CGRectIsNull(_markedTextDirtyRect) ? border : CGRectUnion(_markedTextDirtyRect, border);
        }
    }
    // The counterpart of placeCaretView, which shows a caret view just when this flag is off, so
    // the two don't show together.
    if (_flags.solidCaret && _selection && _selection->isEmpty() && _insertionPointSelectionColor) {
        const CGAffineTransform ctm = CGContextGetCTM(context);
        // The root of the determinant is the context's scale, whichever way it is flipped. A view
        // at scale 2 in a context of 2 pixels a point has a and d of size 4, which gives 4, and
        // the caret grows by a quarter unit, or one pixel, on every side.
        const double bloom = std::max<double>(scale(), std::sqrt(std::fabs(ctm.a * ctm.d - ctm.b * ctm.c)));
        const CGRect caret =
            _caretRectForPosition_affinity_bloomScale(_selection->start(), _selection->start()->affinity(), bloom);
        if (!CGRectIsNull(caret) && !CGRectIsEmpty(caret)) {
            CGContextSetFillColorWithColor(context, _insertionPointSelectionColor->CGColor());
            CGContextFillRect(context, caret);
            const CGRect area = CGRectIntegral(rectangleToView(caret));
            // An area that drawRect did not clear is still waiting to be redrawn, so the new one
            // is added to it.
            _selectionDirtyRect = CGRectIsNull(_selectionDirtyRect) ? area : CGRectUnion(_selectionDirtyRect, area);
        }
    }
}

// MARK: Overlays

void YJIEditableFrame::placeOverlays() {
    placeThumbs();
    placeCaretView();
}

void YJIEditableFrame::placeCaretView() {
    // A blinking caret needs lines to stand on, an empty selection and the keyboard focus, and
    // must not double a solid caret.
    const bool showCaret = _drawnFrame && _selection && _selection->isEmpty() && !_flags.solidCaret && isFirstResponder();
    if (!showCaret) {
        if (_cursorOverlay && !_cursorOverlay->isHidden()) {
            // The view is hidden and not removed, so that it can be used again.
            _cursorOverlay->stopBlinking();
            _cursorOverlay->setHidden(true);
        }
        return;
    }
    const CGRect caret = rectangleToView(
        _caretRectForPosition_affinity_bloomScale(_selection->start(), _selection->start()->affinity(), scale()));
    if (!_cursorOverlay) {
        // Made when a caret is first needed, so a frame that is just shown has no such subview.
        _cursorOverlay = YJITextCursorOverlay::initWithFrame(caret);
        _cursorOverlay->setForegroundColor(_insertionPointSelectionColor.get());
        addSubview(_cursorOverlay.get());
        _cursorOverlay->setCursorFrame(caret);
        _cursorOverlay->startBlinking();
    } else if (_cursorOverlay->isHidden()) {
        // Moved while still hidden, so it doesn't flash at its old place.
        _cursorOverlay->setCursorFrame(caret);
        _cursorOverlay->setHidden(false);
        _cursorOverlay->startBlinking();
    } else {
        // Already on show, so it moves without starting its blinking anew.
        _cursorOverlay->setCursorFrame(caret);
    }
}
