// The editable frame's selection as the user changes it by touch: taps and their snapping, the
// long press with its loupe, the selection handles, and the colours the selection shows in.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/DataStructures/TQCharacterSet.h"
#include "foundation/OpenStepExtensions/NSObject+TQExtensions.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/UIKit/UILongPressGestureRecognizer.h"
#include "platform/UIKit/UITouch.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"
#include "ui-library/EditableFrame/YJIEditMenuController.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/EditableFrame/YJITextCursorOverlay.h"
#include "ui-library/Loupe/YJIEditableFrameLoupeParentView.h"
#include "ui-library/Loupe/YJILoupeOverlay.h"
#include "ui-library/Scaling/YJIDirectGestureRecognizers.h"

// The recognizers below name their actions by selector string, so these entries must be in the
// class before the first of them fires. The names follow the selector form: `_idleTap` takes no
// argument and has no colon, while the other two receive the recognizer. The chain stops at the
// first registration that fails.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool tapActionsRegistered = [] {
    Class* cls = YJIEditableFrame::classObject();
    return registerMethod<&YJIEditableFrame::_idleTap>(cls, "_idleTap") &&
           registerMethod<&YJIEditableFrame::_activeTap>(cls, "_activeTap:") &&
           registerMethod<&YJIEditableFrame::_inspectTap>(cls, "_inspectTap:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// An attachment stands in the text as this one character, so finding it in the string is enough to
// know that an attachment is there.
constexpr unichar ObjectReplacementCharacter = 0xFFFC;
// The menu stays away this long after a finger leaves a handle.
constexpr NSTimeInterval ThumbMenuInhibitionLiftDelay = 0.2;
// The rectangular loupe shows the caret's line at about this height.
constexpr CGFloat LoupeLineHeight = 22;

// The square root is left out because callers only compare two distances.
CGFloat squaredDistance(CGPoint a, CGPoint b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

CGPoint centre(CGRect rect) { return CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect)); }

bool isWhitespace(unichar character) { return TQCharacterSet::whitespaceTQCharacterSet()->characterIsMember(character); }

// Works from the number of taps a recognizer requires, not from which recognizer it is. Anything
// else, a single tap or a recognizer that is no tap at all, counts as a character tap and so
// places a caret.
UITextGranularity granularityOfRecognizer(UIGestureRecognizer* recognizer) {
    auto* tap = cast<UITapGestureRecognizer>(recognizer);
    if (tap && tap->numberOfTapsRequired == 3)
        return UITextGranularityParagraph;
    if (tap && tap->numberOfTapsRequired == 2)
        return UITextGranularityWord;
    return UITextGranularityCharacter;
}

}  // namespace

// MARK: Selection

void YJIEditableFrame::setSelectedTextRange_showingMenu(YJEFTextRange* range, bool showMenu) {
    _setSolidCaret(0);
    _setSelectedTextRange_notifyDelegate(range, true);
    // A missing range or a bare caret hides the menu. A real selection with showMenu false leaves
    // the menu as it is.
    if (!range || range->isEmpty())
        _editMenuController->hideMenu();
    else if (showMenu)
        _editMenuController->showMainMenuAfterCurrentMenuFinishesHiding();
}

void YJIEditableFrame::selectAll_showingMenu(NSObject*, bool showMenu) {
    setSelectedTextRange_showingMenu(textRangeFromPosition_toPosition(beginningOfDocument().get(), endOfDocument().get()).get(),
                                     showMenu);
}

void YJIEditableFrame::extendSelectionToSurroundingWhitespaceWithNotifyDelegate(bool notify) {
    if (!_selection)
        return;
    // The selection is clipped to the text before its ends are used as indices into the
    // characters.
    const NSRange range = clippedRange(_selection->range());
    const std::u16string_view text = textStorage()->characters();
    NSCharacterSet* whitespace = NSCharacterSet::whitespaceCharacterSet();
    NSUInteger start = range.location, end = NSMaxRange(range);
    // Both ends grow outwards over spaces and tabs but stop at line breaks, which this set leaves
    // out. In "ab  cd" a caret at 3 becomes the range from 2 to 4. The index is tested before each
    // character is read, so the loops stop at either end of the text.
    while (start > 0 && whitespace->characterIsMember(text[start - 1]))
        --start;
    while (end < text.size() && whitespace->characterIsMember(text[end]))
        ++end;
    _setSelectedTextRange_notifyDelegate(newRange(NSMakeRange(start, end - start)).get(), notify);
}

// MARK: Taps

Ref<YJEFTextPosition> YJIEditableFrame::tappedPositionForPoint(CGPoint point) {
    bool beyond = false;
    Ref<YJEFTextPosition> position =
        _closestPositionToPoint_withinRange_lookingForTappedGlyph_wasBeyondLineBounds(point, nullptr, true, &beyond);
    // Null tells the caller that the point lies past the ends of its line, even though a closest
    // position was found.
    return beyond ? nullptr : position;
}

bool YJIEditableFrame::_characterAtIndex_containsPoint(NSUInteger index, CGPoint point) {
    return CGRectContainsPoint(boundsOfRange(newRange(NSMakeRange(index, 1)).get()), point);
}

Ref<YJEFTextRange> YJIEditableFrame::_textRangeForAttachmentAtIndex(NSUInteger index) {
    return newRange(NSMakeRange(index, 1));
}

// Unlike the tokenizer this always gives a range. In "hello world   gap" index 13 gives location
// 11 and length 3, and an index with no whitespace on either side gives an empty range at that
// index. The index may equal the text's length.
NSRange YJIEditableFrame::whitespaceRunAround(NSUInteger index) {
    const std::u16string_view text = textStorage()->characters();
    NSUInteger start = index, end = index;
    while (start > 0 && isWhitespace(text[start - 1]))
        --start;
    while (end < text.size() && isWhitespace(text[end]))
        ++end;
    return NSMakeRange(start, end - start);
}

NSRange YJIEditableFrame::enclosingRange(UITextPosition* position, UITextGranularity granularity,
                                         UITextDirection direction) {
    // The tokenizer finds nothing where the position is in no unit of the kind asked for, such as
    // a word lookup among spaces. Callers must test the location against NSNotFound before using
    // the range.
    Ref<UITextRange> found =
        tokenizer()->rangeEnclosingPosition_withGranularity_inDirection(position, granularity, direction);
    if (!found)
        return NSMakeRange(NSNotFound, 0);
    return clippedRange(NSMakeRange(NSUInteger(found->start()->offset()),
                                    NSUInteger(found->end()->offset() - found->start()->offset())));
}

NSUInteger YJIEditableFrame::nearerEnd(NSRange range, CGPoint point) {
    const CGRect start = caretRectForPosition(newPosition(range.location).get());
    // The end is measured with backward affinity, so that a range ending at a line wrap is
    // measured at the end of its own line and not at the start of the next. On equal distances the
    // end wins, since the comparison is strict.
    const CGRect end = caretRectForPosition(newPosition(NSMaxRange(range), UITextStorageDirectionBackward).get());
    return squaredDistance(centre(end), point) > squaredDistance(centre(start), point) ? range.location
                                                                                      : NSMaxRange(range);
}

// Turns a touch into a range in three stages. A double or triple tap takes the enclosing word or
// paragraph. Otherwise an attachment under the point is selected whole, and failing that the
// result is a caret, moved to the nearer edge of the word or whitespace stretch if snapping is on.
// The result is null only when no position is found.
Ref<YJEFTextRange> YJIEditableFrame::selectionRangeForPoint_granularity(CGPoint point, UITextGranularity granularity) {
    bool beyond = false;
    Ref<YJEFTextPosition> position = _closestPositionToPoint_withinRange_lookingForTappedGlyph_wasBeyondLineBounds(
        point, nullptr, granularity == UITextGranularityCharacter, &beyond);
    if (!position)
        return nullptr;
    if (granularity > UITextGranularityCharacter) {
        // When no word or paragraph encloses the position, as may happen with a double tap among
        // spaces, control falls through and the tap places a caret like a single one.
        const NSRange enclosing = enclosingRange(position.get(), granularity, UITextStorageDirectionForward);
        if (enclosing.location != NSUInteger(NSNotFound))
            return newRange(enclosing);
    }
    NSUInteger caret = clippedIndex(position.get());
    const NSUInteger textLength = length();
    // Setting the snapping granularity to character skips this whole block, so the caret stays at
    // the position found. The check for text keeps the indexing below off an empty string.
    if (textLength > 0 && _tapSelectionGranularity != UITextGranularityCharacter) {
        const NSUInteger i = caret;
        const std::u16string_view text = textStorage()->characters();
        if (i > 0) {
            // The character tapped, else the one before it: an attachment is selected whole.
            const NSUInteger tapped = i == textLength ? i - 1 : i;
            // Visits the tapped character and then the one before it, and no more. The closest
            // position to a point in the right half of an attachment is the one after it, so with
            // an attachment at 2 and a position of 3, the loop looks at 3 and then at 2. The
            // bounds test rejects an attachment that is merely next to the touch. The decrement
            // inside the condition ends the loop at index 0 without an unsigned index going below
            // it.
            for (NSUInteger at = tapped + 1; at-- > 0 && at + 2 > tapped;)
                if (text[at] == ObjectReplacementCharacter && _characterAtIndex_containsPoint(at, point))
                    return _textRangeForAttachmentAtIndex(at);
        }
        // Past the end of a line the text lies behind the position, so the search goes backward
        // there to find the line's last word.
        NSRange around = enclosingRange(position.get(), _tapSelectionGranularity,
                                        beyond ? UITextStorageDirectionBackward : UITextStorageDirectionForward);
        // The whitespace stretch is used only when no unit was found and the tap was at the end of
        // the text, on whitespace, or past a line that ends in whitespace.
        if (around.location == NSUInteger(NSNotFound) &&
            (i == textLength || isWhitespace(text[i]) || (beyond && i > 0 && isWhitespace(text[i - 1]))))
            around = whitespaceRunAround(i);
        // In "hello world   gap" a tap by index 4 finds the word from 0 to 5 and moves the caret
        // to 5, and one by index 13 finds the spaces from 11 to 14 and moves it to 14. With no
        // range found the caret stays where it was tapped.
        if (around.location != NSUInteger(NSNotFound))
            caret = nearerEnd(around, point);
    }
    return newRange(NSMakeRange(caret, 0));
}

void YJIEditableFrame::_idleTap() {
    if (!isFirstResponder() && canBecomeFirstResponder())
        becomeFirstResponder();
}

// Serves single, double and triple taps alike, and taps on the handles too. A tap that finds no
// range leaves the selection alone.
void YJIEditableFrame::_activeTap(UIGestureRecognizer* recognizer) {
    const UITextGranularity granularity = granularityOfRecognizer(recognizer);
    Ref<YJEFTextRange> range = selectionRangeForPoint_granularity(recognizer->locationInView(this), granularity);
    if (range) {
        // A single tap that gives the selection already there toggles the menu instead of setting
        // it again. With marked text the other branch runs even for the same caret, so that the
        // tap ends the composition.
        const bool sameCaret = granularity == UITextGranularityCharacter && _selection &&
                               range->isEqualToRange(_selection.get()) && markedRange().length == 0;
        if (sameCaret) {
            _editMenuController->toggleMenuVisibility();
        } else {
            // The marked text is ended first, so that the new selection is set last and stands.
            unmarkText();
            setSelectedTextRange(range.get());
        }
    }
    _setSolidCaret(0);
}

// Runs once for each state of the long press. Began sets up what Ended or Cancelled later puts
// away, and the states between only move the loupe and the caret.
void YJIEditableFrame::_inspectTap(UIGestureRecognizer* recognizer) {
    const CGPoint point = recognizer->locationInView(this);
    // The plain closest position is used, not selectionRangeForPoint_granularity, so the caret can
    // be put inside a word without snapping to its edges.
    Ref<UITextPosition> position = closestPositionToPoint(point);
    const UIGestureRecognizerState state = recognizer->state();
    if (state == UIGestureRecognizerStateBegan) {
        _setupLoupe();
        _editMenuController->hideMenu();
        // This 1 is matched by the -1 passed on Ended or Cancelled, so the two must stay in step.
        _setSolidCaret(1);
    }
    if (_loupe)
        _loupe->setTouchPoint(point);
    auto* at = cast<YJEFTextPosition>(position.get());
    // The final touch does not move the caret. It stays where the last Began or Changed left it,
    // and a cancelled press keeps that place too.
    if (at && (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged))
        _setSelectedTextRange_notifyDelegate(newRange(NSMakeRange(clippedIndex(at), 0)).get(), true);
    if (state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled) {
        if (_loupe)
            _loupe->setMode(YJILoupeOverlayModeHidden);
        // The menu comes up even for a bare caret, which is how a long press offers the caret's
        // commands.
        _editMenuController->showMainMenu();
        _setSolidCaret(-1);
    } else if (_loupe) {
        _loupe->setMode(YJILoupeOverlayModeCircular);
    }
}

void YJIEditableFrame::makeActionRecognizers() {
    // A second call must not add another set, or each tap would be handled twice.
    if (!_actionRecognizers.empty())
        return;
    Ref<UITapGestureRecognizer> single = make<YJIDirectTapGestureRecognizer>(this, "_activeTap:");
    Ref<UITapGestureRecognizer> twice = make<UITapGestureRecognizer>(this, "_activeTap:");
    twice->numberOfTapsRequired = 2;
    Ref<UITapGestureRecognizer> thrice = make<UITapGestureRecognizer>(this, "_activeTap:");
    thrice->numberOfTapsRequired = 3;
    // Without this the double tap would already fire on the second of three taps. The single tap
    // is given no such wait here.
    twice->requireGestureRecognizerToFail(thrice.get());
    Ref<UILongPressGestureRecognizer> press = make<UILongPressGestureRecognizer>(this, "_inspectTap:");
    _actionRecognizers = {Ref<UIGestureRecognizer>(single.get()), Ref<UIGestureRecognizer>(twice.get()),
                          Ref<UIGestureRecognizer>(thrice.get()), Ref<UIGestureRecognizer>(press.get())};
    for (const Ref<UIGestureRecognizer>& recognizer : _actionRecognizers)
        addGestureRecognizer(recognizer.get());
}

void YJIEditableFrame::enableEditingRecognizers(bool editing) {
    // The recognizers are made the first time editing is turned on. Turning it off before then
    // finds an empty list and changes only the focus recognizer, which is enabled exactly when the
    // others are not.
    if (editing)
        makeActionRecognizers();
    for (const Ref<UIGestureRecognizer>& recognizer : _actionRecognizers)
        recognizer->setEnabled(editing);
    if (_focusRecognizer)
        _focusRecognizer->setEnabled(!editing);
}

// MARK: Thumbs and loupe

YJITextThumb* YJIEditableFrame::thumb(bool end) {
    // A reference to the member, so the handle made below is kept in the right one and found again
    // by the next call.
    Ref<YJITextThumb>& thumb = end ? _endThumb : _startThumb;
    if (!thumb) {
        thumb = make<YJITextThumb>();
        thumb->setIsEndThumb(end);
        thumb->setEditor(this);
        // The parent is chosen once, when the handle is made. It may be an ancestor of this frame,
        // which is why hitTest_withEvent asks the handles itself.
        _topmostView()->addSubview(thumb.get());
    }
    return thumb.get();
}

void YJIEditableFrame::placeThumbs() {
    const bool show = _drawnFrame && _selection && !_selection->isEmpty() && _flags.showSelectionThumbs &&
                      isFirstResponder();
    if (!show) {
        // Only handles that exist are hidden. Going through thumb() here would create them just to
        // hide them.
        for (YJITextThumb* existing : {_startThumb.get(), _endThumb.get()})
            if (existing)
                existing->setHidden(true);
        return;
    }
    // Handles must jump to their new places even when the caller is inside an animation. The
    // earlier setting is saved and put back, not simply turned on.
    const bool animations = UIView::areAnimationsEnabled();
    UIView::setAnimationsEnabled(false);
    // The start looks forward and the end backward, so at a line wrap each handle sits on the line
    // that holds the selected text next to it.
    const struct {
        bool end;
        YJEFTextPosition* position;
        int32_t affinity;
    } ends[] = {{false, _selection->start(), UITextStorageDirectionForward},
                {true, _selection->end(), UITextStorageDirectionBackward}};
    for (const auto& each : ends) {
        YJITextThumb* handle = thumb(each.end);
        const CGRect caret = _caretRectForPosition_affinity_bloomScale(each.position, each.affinity, 0);
        // A position without a caret rectangle hides its own handle only, and the other one is
        // still placed.
        if (CGRectIsNull(caret)) {
            handle->setHidden(true);
            continue;
        }
        // The negative inset grows the caret by a point on each side, so one of 2 by 14 becomes 4
        // by 16.
        handle->setCaretRectangle(CGRectInset(rectangleToView(caret), -1, -1));
        handle->setHidden(false);
    }
    UIView::setAnimationsEnabled(animations);
}

// Each view is detached from this frame before the reference is dropped, so one that is still held
// elsewhere no longer refers back. With the members null, thumb() and _setupLoupe() make new ones
// when next needed.
void YJIEditableFrame::removeThumbsAndLoupe() {
    for (Ref<YJITextThumb>* handle : {&_startThumb, &_endThumb}) {
        if (!*handle)
            continue;
        (*handle)->removeFromSuperview();
        (*handle)->setEditor(nullptr);
        *handle = nullptr;
    }
    if (_loupe) {
        _loupe->removeFromSuperview();
        _loupe->setSubjectView(nullptr);
        _loupe = nullptr;
    }
}

void YJIEditableFrame::thumbTapped_recognizer(YJITextThumb*, UIGestureRecognizer* recognizer) {
    // The location is read in this frame's coordinates, so a tap on a handle acts as a tap on the
    // text beneath it.
    _activeTap(recognizer);
}

void YJIEditableFrame::thumbTouchBegan(YJITextThumb*) {
    _editMenuController->hideMenu();
    _editMenuController->inhibitMenuFor(YJIThumbInteractionMenuInhibition);
}

void YJIEditableFrame::thumbTouchEnded(YJITextThumb*) {
    // The block holds its own reference to the controller, so the inhibition can be lifted without
    // going through this frame.
    Ref<YJIEditMenuController> controller = _editMenuController;
    afterDelay_performBlock(this, ThumbMenuInhibitionLiftDelay,
                            [controller] { controller->uninhibitMenuFor(YJIThumbInteractionMenuInhibition); });
}

void YJIEditableFrame::thumbDragBegan(YJITextThumb*) {
    _setupLoupe();
    _setSolidCaret(1);
}

void YJIEditableFrame::thumbDragMoved_targetPosition(YJITextThumb* thumb, CGPoint target) {
    Ref<YJEFTextRange> within;
    if (_selection && !_selection->isEmpty()) {
        // For a selection from 2 to 5 in 13 characters the end handle may reach 3 to 13 and the
        // start handle 0 to 4. With only a caret selected, the range stays null and the search has
        // no limit.
        const NSRange selected = clippedRange(_selection->range());
        // At least one character stays selected.
        within = thumb->isEndThumb() ? newRange(NSMakeRange(selected.location + 1, length() - selected.location - 1))
                                     : newRange(NSMakeRange(0, NSMaxRange(selected) - 1));
    }
    Ref<YJEFTextPosition> position = closestPositionToPoint_withinRange(target, within.get());
    if (!position)
        return;
    if (_loupe) {
        // The loupe is centred on the caret and not on the finger, so it shows where the selection
        // will end up.
        const CGRect caret = caretRectForPosition(position.get());
        if (!CGRectIsNull(caret)) {
            const CGFloat h = caret.size.height;
            _loupe->setTouchPoint(CGPointMake(caret.origin.x, caret.origin.y + h / 2));
            _loupe->setScale(LoupeLineHeight / std::max<CGFloat>(h, 2));
        }
        _loupe->setMode(YJILoupeOverlayModeRectangular);
    }
    if (!_selection)
        return;
    const NSUInteger index = clippedIndex(position.get());
    const NSUInteger start = clippedIndex(_selection->start()), end = clippedIndex(_selection->end());
    // Tested again here because a caret selection put no limit on the search. A move that would
    // empty or reverse the selection is ignored.
    if (thumb->isEndThumb() && start < index)
        setSelectedTextRange(newRange(NSMakeRange(start, index - start)).get());
    else if (!thumb->isEndThumb() && index < end)
        setSelectedTextRange(newRange(NSMakeRange(index, end - index)).get());
}

void YJIEditableFrame::thumbDragEnded_normally(YJITextThumb*, bool) {
    // The loupe is only hidden, so the next drag or long press can use it again.
    if (_loupe)
        _loupe->setMode(YJILoupeOverlayModeHidden);
    _setSolidCaret(-1);
}

// The loupe is made once, but its subject and parent are looked up on each call, since the frame
// may have moved to another view in the meantime. If neither lookup gives a parent, the loupe
// stays where it is.
void YJIEditableFrame::_setupLoupe() {
    if (!_loupe)
        _loupe = make<YJILoupeOverlay>(frame());
    _loupe->setSubjectView(this);
    UIView* parent = parentViewForEditableFrameLoupe(this, this);
    if (!parent && window() && window()->rootViewController())
        parent = window()->rootViewController()->view();
    if (parent && _loupe->superview() != parent)
        parent->addSubview(_loupe.get());
}

// MARK: Touch routing

UIView* YJIEditableFrame::hitTest_withEvent(CGPoint point, UIEvent* event) {
    // The handles come before anything else, as they may lie outside this frame and over its
    // neighbours. Where both claim the point the nearer one gets it, and the end handle wins a
    // tie.
    UIView* start = nullptr;
    UIView* end = nullptr;
    if (_startThumb)
        start = _startThumb->hitTest_withEvent(convertPoint_toView(point, _startThumb.get()), event);
    if (_endThumb)
        end = _endThumb->hitTest_withEvent(convertPoint_toView(point, _endThumb.get()), event);
    if (start && end)
        return _startThumb->distanceFromPoint(point) < _endThumb->distanceFromPoint(point) ? start : end;
    if (start || end)
        return start ? start : end;
    // Subviews are asked without first testing this frame's own bounds, so one that sticks out can
    // still be touched. They are asked in index order, and the first to answer wins.
    Ref<NSArray> children = subviews();
    for (NSUInteger i = 0; i < children->count(); ++i) {
        auto* subview = cast<UIView>(children->objectAtIndex(i));
        if (UIView* hit = subview->hitTest_withEvent(convertPoint_toView(point, subview), event))
            return hit;
    }
    return YJIScalingView::hitTest_withEvent(point, event);
}

bool YJIEditableFrame::hasTouch(UITouch* touch) {
    UIWindow* own = window();
    // Only a touch in the same window can count. Using the hit test means that a touch on a handle
    // outside the frame counts as the frame's own.
    if (!own || touch->window() != own)
        return false;
    return hitTest_withEvent(touch->locationInView(this), nullptr) != nullptr;
}

bool YJIEditableFrame::hasTouchByGestureRecognizer(UIGestureRecognizer* recognizer) {
    if (!window())
        return false;
    return hitTest_withEvent(recognizer->locationInView(this), nullptr) != nullptr;
}

// Climbs to the highest ancestor that is still below a window or scroll view, or stays at this
// view if its parent is one. Handles placed there move with the scrolled content.
UIView* YJIEditableFrame::_topmostView() {
    UIView* topmost = this;
    for (UIView* view = this; view; view = view->superview()) {
        UIView* above = view->superview();
        if (!above || cast<UIWindow>(above) || cast<UIScrollView>(above))
            break;
        topmost = above;
    }
    return topmost;
}

// MARK: Scrolling and moving

void YJIEditableFrame::ancestorScrollViewWillBeginScrolling() {
    _editMenuController->inhibitMenuFor(YJIScrollingMenuInhibition);
}

void YJIEditableFrame::ancestorScrollViewDidEndScrolling() {
    // Layout is brought up to date before the menu is allowed back, so that it does not return
    // over stale positions.
    layoutIfNeeded();
    _editMenuController->uninhibitMenuFor(YJIScrollingMenuInhibition);
}

// Also runs when the frame is being removed, so no blinking caret, menu or loupe is left behind by
// the move.
void YJIEditableFrame::willMoveToSuperview(UIView* superview) {
    YJIScalingView::willMoveToSuperview(superview);
    if (_cursorOverlay && !_cursorOverlay->isHidden()) {
        _cursorOverlay->stopBlinking();
        _cursorOverlay->setHidden(true);
    }
    _editMenuController->hideMenu();
    if (_loupe)
        _loupe->setMode(YJILoupeOverlayModeHidden);
}

void YJIEditableFrame::didMoveToSuperview() {
    YJIScalingView::didMoveToSuperview();
    // There is nothing to register for after a removal, and a frame still loading from an archive
    // is skipped.
    if (!superview() || _flags.loadingFromArchive)
        return;
    _isRegisteredForScrollNotifications = YJIRegisterForAncestorScrollNotifications(this);
}

// MARK: Colours

void YJIEditableFrame::setSelectionColor(UIColor* color) {
    // The pointer test also covers null replacing null, and isEqual catches a different object of
    // the same colour.
    if (color == _insertionPointSelectionColor.get() ||
        (color && _insertionPointSelectionColor && color->isEqual(_insertionPointSelectionColor.get())))
        return;
    _insertionPointSelectionColor = color;
    // A range colour is derived only while none is set. The first one derived fills that place, so
    // later selection colours leave it alone.
    if (color && !_rangeSelectionColor) {
        // The colour laid a quarter as strongly over white.
        CGColorRef components = color->CGColor();
        const size_t count = CGColorGetNumberOfComponents(components);
        const CGFloat* values = CGColorGetComponents(components);
        if (count > 0) {
            // The last component is the alpha. With alpha 0.75, f is 0.1875, and a component of
            // 0.45 becomes 0.8125 + 0.1875 * 0.45 = 0.896875. The result is made opaque because
            // the white is already mixed in.
            const CGFloat f = 0.25 * values[count - 1];
            std::vector<CGFloat> derived(values, values + count);
            for (size_t i = 0; i + 1 < count; ++i)
                derived[i] = (1 - f) + f * values[i];
            derived[count - 1] = 1.0;
            Ref<CGColor> range = CGColorCreate(CGColorGetColorSpace(components), derived.data());
            setSelectedRangeColor(UIColor::colorWithCGColor(range.get()).get());
        }
    }
    if (_selection)
        setNeedsDisplay();
}

// Setting null clears the colour, and the next change of selection colour then derives a new one.
void YJIEditableFrame::setSelectedRangeColor(UIColor* color) {
    if (color == _rangeSelectionColor.get() ||
        (color && _rangeSelectionColor && color->isEqual(_rangeSelectionColor.get())))
        return;
    _rangeSelectionColor = color;
    if (_selection)
        setNeedsDisplay();
}
