/*
 * Shows and edits multi-line text inside a scroll view. The string, selection and editing flag
 * live in the text view, while a child content view draws the band that is on screen. Input edits
 * pass through replaceCharactersFromInput, which asks the delegate, swaps the string, marks the
 * layout stale, scrolls to the caret and then reports the change. Caret, hit testing, selection
 * and drawing share the layout from textLayout, whose coordinates start inside the margin, so each
 * of them adds or subtracts TextInset.
 */
#include "platform/UIKit/UITextView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/NSValue.h"
#include "platform/UIKit/LinkDetection.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/TextBoundaries.h"
#include "platform/UIKit/TextCaretGeometry.h"
#include "platform/UIKit/TextEditCommands.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UITouch.h"

namespace {

// The view inside the scroll view that draws the text view's text, caret and selection.
class TextViewContent : public UIView {
    VORN_DECLARE_CLASS(TextViewContent)
public:
    // A plain pointer, because the text view already holds this view and a strong reference back
    // would form a cycle. The text view's destructor clears it.
    UITextView* owner = nullptr;
    void drawRect(CGRect rect) override {
        if (owner)
            owner->drawTextInContent(rect);
    }
};

}  // namespace

VORN_DEFINE_CLASS(TextViewContent, UIView)
VORN_DEFINE_CLASS(UITextView, UIScrollView)

VORN_LOAD_TIME_REGISTRATION_BEGIN
namespace {
// The constant exists for its initialiser, which registers the edit actions at load time; nothing
// reads the value.
[[maybe_unused]] const bool textViewEditActionsRegistered = vorn_uikit::registerEditActions<UITextView>();
}  // namespace
VORN_LOAD_TIME_REGISTRATION_END

using namespace vorn_uikit;

namespace {

void postNotification(NSString* name, UITextView* view) {
    NSNotificationCenter::defaultCenter()->postNotificationName_object(name, view);
}

}  // namespace

UITextView::UITextView(CGRect frame) : UIScrollView(frame) {
    _font = UIFont::systemFontOfSize(UIFont::smallSystemFontSize());
    _textColor = UIColor::blackColor();
    setBackgroundColor(UIColor::whiteColor().get());
    auto content = make<TextViewContent>();
    content->owner = this;
    // Not opaque, so the text view's own background and drawRect show behind the text.
    content->setOpaque(false);
    // A size change must redraw the text, not stretch what was drawn before.
    content->setContentMode(UIViewContentModeRedraw);
    _content = Ref<UIView>(content.get());
    addSubview(_content.get());
}

// Someone else may still hold the content view, so its back pointer is cleared; a later drawRect
// then draws nothing.
UITextView::~UITextView() { static_cast<TextViewContent*>(_content.get())->owner = nullptr; }

// Replaces the whole text from code: the input delegate is told, but the text delegate is neither
// asked nor told, and no notification is posted.
void UITextView::setText(NSString* text) {
    if (UITextInputDelegate* input = inputDelegate())
        input->textWillChange(this);
    // Null becomes an empty string, so the rest of the class can use _text without a null check.
    _text = NSString::stringWithString(text ? text : NS(""));
    // Marked and selected ranges are offsets into the old string, so both are reset; the caret
    // goes to the end, {3, 0} for "abc".
    unmarkText();
    _selection = NSMakeRange(_text->length(), 0);
    textChanged();
    if (UITextInputDelegate* input = inputDelegate())
        input->textDidChange(this);
}

void UITextView::setFont(UIFont* font) {
    _font = font ? Ref<UIFont>(font) : UIFont::systemFontOfSize(UIFont::smallSystemFontSize());
    textChanged();
}

// Null is kept as it is; drawing then falls back to black. Colour does not affect line breaks, so
// the layout stays valid.
void UITextView::setTextColor(UIColor* color) {
    _textColor = color;
    _content->setNeedsDisplay();
}

void UITextView::setTextAlignment(NSTextAlignment alignment) {
    _textAlignment = alignment;
    textChanged();
}

void UITextView::setEditable(bool editable) {
    if (_editable == editable)
        return;
    // Resigns before the flag changes, so the delegate's end-editing callbacks still see an
    // editable view.
    if (!editable && isFirstResponder())
        resignFirstResponder();
    _editable = editable;
    // Link underlines depend on this flag, so the text must be drawn again.
    _content->setNeedsDisplay();
}

void UITextView::setDataDetectorTypes(NSUInteger types) {
    _dataDetectorTypes = types;
    _content->setNeedsDisplay();
}

// The delegate is stored here for the text callbacks and passed to the scroll view for the
// scrolling ones. This class keeps a plain pointer, so the delegate must be reset before it goes
// away.
void UITextView::setDelegate(UITextViewDelegate* delegate) {
    _textDelegate = delegate;
    UIScrollView::setDelegate(delegate);
}

// Follows a change of text, font or alignment: the line layout is dropped, the content height is
// recomputed at the next layout pass, and the content is redrawn.
void UITextView::textChanged() {
    _box.invalidate();
    setNeedsLayout();
    _content->setNeedsDisplay();
}

// Called from setSelectedRange. Edits and setText assign _selection directly, so they do not send
// textViewDidChangeSelection.
void UITextView::selectionChanged() {
    _content->setNeedsDisplay();
    if (_textDelegate)
        _textDelegate->textViewDidChangeSelection(this);
}

// Searches the whole text on each call and keeps no result; both drawing and taps in a read-only
// view come here.
std::vector<NSRange> UITextView::detectedLinks() const {
    if (!(_dataDetectorTypes & UIDataDetectorTypeLink))
        return {};
    return findLinks(_text->characters());
}

// Geometry.

CGFloat UITextView::textWidth() const { return std::max<CGFloat>(0, bounds().size.width - 2 * TextInset); }

const vorn_text::ParagraphLayout& UITextView::textLayout() {
    TextBoxKey key{std::u16string(_text->characters()), _font->face()};
    key.oneLine = false;
    // A view 320 points wide wraps its text at 320 - 2 * 8 = 304 points. The height is unbounded
    // because the text scrolls.
    key.width = textWidth();
    key.height = std::numeric_limits<CGFloat>::infinity();
    key.mode = NSLineBreakByWordWrapping;
    key.alignment = _textAlignment;
    return _box.layout(key);
}

void UITextView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    const CGRect bounds = this->bounds();
    // At least one line high, so empty text still has room for a caret. Text 41.3 points high,
    // with a shorter line height, gives 42 + 16 = 58.
    const CGFloat height = std::max(std::ceil(textLayout().size().height), _font->lineHeight()) + 2 * TextInset;
    setContentSize(CGSizeMake(bounds.size.width, height));
    placeContent();
}

// Scrolling moves the bounds origin, so the content view has to follow here as well as in
// layoutSubviews. It is null until the constructor creates it.
void UITextView::setBounds(CGRect bounds) {
    UIScrollView::setBounds(bounds);
    if (_content)
        placeContent();
}

// Pins the content view to the visible band: a 320 by 200 view scrolled to y = 100 gives the frame
// (0, 100, 320, 200).
void UITextView::placeContent() {
    const CGRect bounds = this->bounds();
    const CGRect frame = CGRectMake(0, bounds.origin.y, bounds.size.width, bounds.size.height);
    // Layout and bounds changes both lead here, so an unchanged frame returns early to avoid a
    // needless redraw.
    if (CGRectEqualToRect(_content->frame(), frame))
        return;
    _content->setFrame(frame);
    // A move alone keeps the size, yet a different part of the text now shows, so the redraw is
    // requested explicitly.
    _content->setNeedsDisplay();
}

CGRect UITextView::caretRectForPosition(UITextPosition* position) {
    // Clamps to the text, with null counting as 0: in "abc", -5 gives 0 and 10 gives 3. The
    // negative case is handled before the cast, which would otherwise turn it into a huge index.
    const size_t index = std::min<size_t>(static_cast<size_t>(std::max<NSInteger>(0, position ? position->offset() : 0)),
                                          _text->length());
    const CGRect caret = caretRect(textLayout(), index, _font->lineHeight());
    return CGRectMake(TextInset + caret.origin.x, TextInset + caret.origin.y, 2, caret.size.height);
}

Ref<UITextPosition> UITextView::closestPositionToPoint(CGPoint point) {
    const size_t index =
        indexAtPoint(textLayout(), _text->characters(), CGPointMake(point.x - TextInset, point.y - TextInset));
    // Moves the index back to a character boundary, so the caret cannot land between the UTF-16
    // units of one character.
    return UITextPosition::positionWithOffset(static_cast<NSInteger>(characterBoundaryAtOrBefore(_text->characters(), index)));
}

Ref<NSArray> UITextView::selectionRectsForRange(UITextRange* range) {
    auto rects = NSMutableArray::array();
    if (!range)
        return rects;
    const NSRange whole = wholeCharacterRange(range->nsRange());
    for (const CGRect& rect : rangeRects(textLayout(), whole.location, whole.max()))
        rects->addObject(NSValue::valueWithCGRect(CGRectOffset(rect, TextInset, TextInset)).get());
    return rects;
}

void UITextView::scrollRangeToVisible(NSRange range) {
    // Layout must run first, because after an edit the content size still describes the old text.
    layoutIfNeeded();
    const CGRect caret = caretRectForPosition(
        UITextPosition::positionWithOffset(static_cast<NSInteger>(std::min<NSUInteger>(range.location, _text->length())))
            .get());
    // The negative inset grows the caret by 4 points above and below: one spanning 108 to 128 asks
    // for 104 to 132.
    scrollRectToVisible_animated(CGRectInset(caret, 0, -TextInset / 2), false);
}

// Editing.

void UITextView::setSelectedRange(NSRange range) {
    range = wholeCharacterRange(range);
    // Compared after widening to whole characters, so a request that ends up at the current
    // selection tells no one.
    if (range == _selection)
        return;
    if (UITextInputDelegate* input = inputDelegate())
        input->selectionWillChange(this);
    _selection = range;
    selectionChanged();
    if (UITextInputDelegate* input = inputDelegate())
        input->selectionDidChange(this);
}

bool UITextView::replaceCharactersFromInput(NSRange range, NSString* text) {
    // Widened before the delegate is asked, so it judges the range that will really be replaced.
    range = wholeCharacterRange(range);
    Ref<NSString> replacement = text ? text : NS("");
    if (_textDelegate && !_textDelegate->textView_shouldChangeTextInRange_replacementText(this, range, replacement.get()))
        return false;
    // Keeps the view alive through the callbacks below, which may release it.
    Ref<UITextView> hold = this;
    std::u16string characters(_text->characters());
    // Replacing {1, 3} of "hello" with "a" gives "hao" and puts the caret at 1 + 1 = 2.
    characters.replace(range.location, range.length, replacement->characters());
    _text = NSString::stringWithUTF16(std::move(characters));
    _selection = NSMakeRange(range.location + replacement->length(), 0);
    // A marked range reaching past the new end would point outside the text, so the marking is
    // dropped.
    if (hasMarkedText() && NSMaxRange(markedRange()) > _text->length())
        unmarkText();
    textChanged();
    scrollRangeToVisible(_selection);
    if (_textDelegate)
        _textDelegate->textViewDidChange(this);
    postNotification(UITextViewTextDidChangeNotification, this);
    return true;
}

void UITextView::insertText(NSString* text) { vorn_uikit::insertText(this, text); }

void UITextView::deleteBackward() { vorn_uikit::deleteBackward(this); }

// The responder.

bool UITextView::becomeFirstResponder() {
    if (isFirstResponder())
        return true;
    // Without a window there is nothing to edit in, and the delegate is not asked.
    if (!canBecomeFirstResponder() || !window())
        return false;
    if (_textDelegate && !_textDelegate->textViewShouldBeginEditing(this))
        return false;
    Ref<UITextView> hold = this;
    if (!UIScrollView::becomeFirstResponder())
        return false;
    // Set once the base class has accepted, and before the delegate is told, so isEditing() is
    // already true in the callback.
    _editing = true;
    _content->setNeedsDisplay();
    if (_textDelegate)
        _textDelegate->textViewDidBeginEditing(this);
    postNotification(UITextViewTextDidBeginEditingNotification, this);
    return true;
}

bool UITextView::canResignFirstResponder() { return !_textDelegate || _textDelegate->textViewShouldEndEditing(this); }

bool UITextView::resignFirstResponder() {
    if (!isFirstResponder())
        return true;
    Ref<UITextView> hold = this;
    if (!UIScrollView::resignFirstResponder())
        return false;
    _editing = false;
    // Ends any unfinished composition, so its underline does not outlive editing.
    unmarkText();
    _content->setNeedsDisplay();
    if (_textDelegate)
        _textDelegate->textViewDidEndEditing(this);
    postNotification(UITextViewTextDidEndEditingNotification, this);
    return true;
}

bool UITextView::canPerformAction_withSender(SEL action, NSObject* sender) {
    // While not editing, cut:, paste: and delete: are refused at once; copy:, select: and
    // selectAll: still go on to canPerformEditAction.
    if (isEditAction(action))
        return (_editing || action == "copy:" || action == "selectAll:" || action == "select:") &&
               canPerformEditAction(this, action, _editable);
    return UIScrollView::canPerformAction_withSender(action, sender);
}

void UITextView::cut_(NSObject*) { performEditAction(this, "cut:"); }
void UITextView::copy_(NSObject*) { performEditAction(this, "copy:"); }
void UITextView::paste_(NSObject*) { performEditAction(this, "paste:"); }
void UITextView::select_(NSObject*) { performEditAction(this, "select:"); }
void UITextView::selectAll_(NSObject*) { performEditAction(this, "selectAll:"); }
void UITextView::delete__(NSObject*) { performEditAction(this, "delete:"); }

// Touches: a tap the scroll view did not take for a drag.

void UITextView::touchesEnded_withEvent(NSSet* touches, UIEvent* event) {
    auto* touch = touches && touches->count() ? cast<UITouch>(touches->anyObject()) : nullptr;
    // A lift that ends a drag, or comes while the view is still gliding, belongs to the scroll
    // view and must not move the caret.
    if (!touch || isDragging() || isDecelerating()) {
        UIScrollView::touchesEnded_withEvent(touches, event);
        return;
    }
    handleTap(touch->locationInView(this), touch->tapCount());
}

void UITextView::handleTap(CGPoint point, NSUInteger tapCount) {
    Ref<UITextView> hold = this;
    const NSUInteger offset = static_cast<NSUInteger>(closestPositionToPoint(point)->offset());
    if (!_editable) {
        for (NSRange link : detectedLinks()) {
            // The end is exclusive: a link at {4, 10} takes offsets 4 to 13.
            if (offset >= link.location && offset < link.max()) {
                Ref<NSString> text = _text->substringWithRange(link);
                Ref<NSURL> url = NSURL::URLWithString(linkURLText(text.get()).get());
                if (url)
                    if (UIApplication* application = UIApplication::existingApplication())
                        application->openURL(url.get());
                return;
            }
        }
        return;
    }
    if (!isFirstResponder() && !becomeFirstResponder())
        return;
    // The composition ends before the caret moves away from it.
    unmarkText();
    // The caret is placed before the double-tap step, since select: works from the current
    // selection.
    setSelectedRange(NSMakeRange(offset, 0));
    if (tapCount == 2) {
        // A double tap selects the word and offers the edit menu over it.
        performEditAction(this, "select:");
        showEditMenu(this);
    }
}

// Drawing.

void UITextView::drawTextInContent(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    // In the text view's content coordinates, of which the content view shows a band.
    const CGRect shown = _content->frame();
    // With the band at y = 100, text at content y = 108 is drawn at 8 in the content view.
    CGContextTranslateCTM(c, 0, -shown.origin.y);
    const vorn_text::ParagraphLayout& layout = textLayout();
    const CGPoint origin = CGPointMake(TextInset, TextInset);
    const CGFloat lineHeight = _font->lineHeight();
    // Filled before the text is drawn, so the glyphs stay on top of the highlight.
    if (_editing && _selection.length) {
        setFill(c, NeutralColor{NeutralPalette::Tint.red, NeutralPalette::Tint.green, NeutralPalette::Tint.blue, 0.3});
        Ref<NSArray> rects = selectionRectsForRange(UITextRange::rangeWithNSRange(_selection).get());
        for (NSObject* value : *rects)
            CGContextFillRect(c, cast<NSValue>(value)->CGRectValue());
    }
    (_textColor ? _textColor.get() : UIColor::blackColor().get())->setFill();
    layout.draw(c, origin, &shown);
    // Fills a strip one point high, starting 2 points above each rectangle's bottom, in the
    // current fill colour; callers wanting another colour set it first.
    auto underline = [&](NSRange range) {
        Ref<NSArray> rects = selectionRectsForRange(UITextRange::rangeWithNSRange(range).get());
        for (NSObject* value : *rects) {
            const CGRect r = cast<NSValue>(value)->CGRectValue();
            CGContextFillRect(c, CGRectMake(r.origin.x, CGRectGetMaxY(r) - 2, r.size.width, 1));
        }
    };
    if (hasMarkedText())
        underline(markedRange());
    if (!_editable) {
        for (NSRange link : detectedLinks()) {
            setFill(c, NeutralPalette::Tint);
            underline(link);
        }
    }
    // A caret is drawn for an empty selection; otherwise the highlight stands in for it. Its x is
    // rounded to a whole point to keep the edges sharp.
    if (_editing && _selection.length == 0) {
        setFill(c, NeutralPalette::Tint);
        const CGRect caret = caretRect(layout, _selection.location, lineHeight);
        CGContextFillRect(c, CGRectMake(std::round(origin.x + caret.origin.x), origin.y + caret.origin.y, 2,
                                        caret.size.height));
    }
}
