/*
 * Shows an action's note in a text view, writes changed text back, and moves that same text view
 * between the panel and a full-screen view. Text flows in through actionChanged and out through
 * applyChangesFromNoteTextView, which both the end of editing and a commit reach. The full-screen
 * moves lift the text view into the editor's superview, animate it there, and put it into its new
 * parent when the slide ends. The _isFullScreen flag guards both moves and makes the keyboard
 * handlers act just while the note is enlarged. The interface's outlets must be set before setup,
 * which connects delegate, bar and keyboard observers.
 */
#include "app/Classes/Editors/Action/ActionEditorNoteTab.h"

#include <cfloat>

#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/SnippetExpansionController.h"
#include "app/UIKit-Extensions/UIView+VornExtensions.h"
#include "model/TQMTask.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UINavigationItem.h"

VORN_DEFINE_CLASS(ActionEditorNoteTab, ActionEditorTab)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool noteTabOperationsRegistered =
    registerMethod<&ActionEditorNoteTab::enterFullScreen>(ActionEditorNoteTab::classObject(), "enterFullScreen:") &&
    registerMethod<&ActionEditorNoteTab::exitFullScreen>(ActionEditorNoteTab::classObject(), "exitFullScreen:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

constexpr NSString* PlainTextNoteKey = NS("plainTextNote");
// A small rectangle at the origin: making it visible scrolls the text to its top.
constexpr CGRect TopOfText = {{0, 0}, {5, 5}};

// Treats null and empty text as equal, so an action without a note and an empty text view count as
// unchanged. Null against "a" gives true and false for the two flags, hence different.
bool sameText(NSString* a, NSString* b) {
    const bool aEmpty = !a || a->length() == 0;
    const bool bEmpty = !b || b->length() == 0;
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty;
    return a->isEqualToString(b);
}

}  // namespace

// Curves and animation options are separate UIKit enumerations with different values, so a curve
// can't be passed on as an option without this mapping.
NSUInteger NoteTabAnimationOptionsForKeyboardCurve(NSInteger curve) {
    switch (curve) {
    case UIViewAnimationCurveEaseIn:
        return UIViewAnimationOptionCurveEaseIn;
    case UIViewAnimationCurveEaseOut:
        return UIViewAnimationOptionCurveEaseOut;
    case UIViewAnimationCurveLinear:
        return UIViewAnimationOptionCurveLinear;
    default:
        return UIViewAnimationOptionCurveEaseInOut;
    }
}

// The changes run with the keyboard's duration and curve, at once.
static void animateAlongWithKeyboard(NSDictionary* info, const std::function<void()>& changes) {
    // A missing entry, or no dictionary, gives duration 0 and curve 0. The changes are then
    // applied without a visible animation.
    auto* duration = info ? cast<NSNumber>(info->objectForKey(UIKeyboardAnimationDurationUserInfoKey)) : nullptr;
    auto* curve = info ? cast<NSNumber>(info->objectForKey(UIKeyboardAnimationCurveUserInfoKey)) : nullptr;
    UIView::animateWithDuration_delay_options_animations_completion(
        duration ? duration->doubleValue() : 0, 0, NoteTabAnimationOptionsForKeyboardCurve(curve ? curve->integerValue() : 0),
        changes, nullptr);
}

// The notification blocks hold a plain pointer to this tab, so they must be removed before it
// goes. The text view can outlive the tab through its superview; its delegate is cleared unless
// another object has taken that role.
ActionEditorNoteTab::~ActionEditorNoteTab() {
    if (_observingKeyboard)
        NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (_textView && _textView->delegate() == this)
        _textView->setDelegate(nullptr);
}

void ActionEditorNoteTab::setup() {
    ActionEditorTab::setup();
    if (_textView) {
        _textView->setPlaceholder(EditorLocalizedString(NS("tap to add a note")).get());
        _snippetExpansionDelegate = SnippetExpansionController::wrapperDelegateWithDelegate(this);
        _textView->setDelegate(this);
    }
    if (_fullScreenNavigationBar) {
        // The left 20 points of the image keep their width and the column after them stretches to
        // fill the bar. A top cap of 0 means no vertical stretching.
        if (Ref<UIImage> background = UIImage::imageNamed(NS("EditorToolbarBackground.png")))
            _fullScreenNavigationBar->setBackgroundImage_forBarMetrics(
                background->stretchableImageWithLeftCapWidth_topCapHeight(20, 0).get(), UIBarMetricsDefault);
        _fullScreenNavigationBar->setOpaque(false);
        // This title is a starting value; enterFullScreen replaces it with the action's name if
        // there is one.
        Ref<UINavigationItem> item = make<UINavigationItem>(EditorLocalizedString(NS("Note")).get());
        item->setRightBarButtonItem(
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemDone, this, "exitFullScreen:")
                .get());
        _fullScreenNavigationBar->setItems(NSArray::arrayWithObject(item.get()).get());
    }
    if (_enterFullScreenButton)
        _enterFullScreenButton->setAlpha(EnterFullScreenButtonRestingAlpha);
    // Draws the full-screen view above its siblings in the container. The text view gets the same
    // z position during a move and is added later, so it stays on top.
    if (_fullScreenView)
        _fullScreenView->layer()->setZPosition(FLT_MAX);
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver_selector_name_object(
        this, [this](NSNotification* n) { noteTabKeyboardWillShow(n); }, UIKeyboardWillShowNotification, nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* n) { noteTabKeyboardWillHide(n); }, UIKeyboardWillHideNotification, nullptr);
    // Tells the destructor that there are observers to remove.
    _observingKeyboard = true;
}

// Reloads the text by key, which works for whatever object the action is. No action, or a value
// that isn't a string, shows as an empty note.
void ActionEditorNoteTab::actionChanged() {
    NSObject* action = this->action();
    Ref<NSString> note = action ? cast<NSString>(action->valueForKey(PlainTextNoteKey)) : nullptr;
    if (_textView)
        _textView->setText(note ? note.get() : NS(""));
}

void ActionEditorNoteTab::viewWillAppear(bool) {
    if (_textView)
        _textView->scrollRectToVisible_animated(TopOfText, false);
}

// Repeats the scroll to the top once the page is on screen, where flashing the scroll indicators
// can be seen.
void ActionEditorNoteTab::viewDidAppear(bool) {
    if (!_textView)
        return;
    _textView->scrollRectToVisible_animated(TopOfText, false);
    _textView->flashScrollIndicators();
}

void ActionEditorNoteTab::viewWillDisappear(bool) { commitInProgressEdits(); }

// Stores text still being edited. Without first responder status there is nothing pending, as
// textViewDidEndEditing has already stored it.
void ActionEditorNoteTab::commitInProgressEdits() {
    if (_textView && _textView->isFirstResponder())
        applyChangesFromNoteTextView();
}

void ActionEditorNoteTab::textViewDidEndEditing(UITextView*) { applyChangesFromNoteTextView(); }

void ActionEditorNoteTab::applyChangesFromNoteTextView() {
    NSObject* action = this->action();
    if (!action || !_textView)
        return;
    TQMTask* live = liveAction();
    // Reading a live task's note also fills these two arrays. They go back unchanged with the new
    // text, because writing the text alone would lose the attachments.
    Ref<NSArray> attachments;
    Ref<NSArray> otherElements;
    Ref<NSString> stored =
        live ? live->plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(&attachments, &otherElements)
             : cast<NSString>(action->valueForKey(PlainTextNoteKey));
    Ref<NSString> text = _textView->text();
    // Leaving here for equal text avoids an empty change and a needless undo name, for instance
    // when the note was tapped but not edited.
    if (sameText(stored.get(), text.get()))
        return;
    if (live)
        live->setPlainTextNote_attachments_otherAttachmentElements(text.get(), attachments.get(), otherElements.get());
    else
        action->setValue_forKey(text.get(), PlainTextNoteKey);
    EditorSetUndoActionName(NS("Edit Note"));
}

void ActionEditorNoteTab::setEnterFullScreenButtonAlpha_animated(CGFloat alpha, bool animated) {
    if (!_enterFullScreenButton)
        return;
    if (!animated) {
        _enterFullScreenButton->setAlpha(alpha);
        return;
    }
    UIView::beginAnimations_context(NS("AdjustEnterFullScreenButtonAlpha"), nullptr);
    // Starts from the alpha now on screen, so a drag that begins during a fade back to 0.25
    // continues smoothly towards 0.4.
    UIView::setAnimationBeginsFromCurrentState(true);
    _enterFullScreenButton->setAlpha(alpha);
    UIView::commitAnimations();
}

void ActionEditorNoteTab::scrollViewWillBeginDragging(UIScrollView*) {
    setEnterFullScreenButtonAlpha_animated(EnterFullScreenButtonDraggingAlpha, true);
}

// If the text keeps rolling, the button stays at its dragging alpha until
// scrollViewDidEndDecelerating restores it; otherwise no such call follows and it is restored
// here.
void ActionEditorNoteTab::scrollViewDidEndDragging_willDecelerate(UIScrollView*, bool decelerate) {
    if (!decelerate)
        setEnterFullScreenButtonAlpha_animated(EnterFullScreenButtonRestingAlpha, true);
}

void ActionEditorNoteTab::scrollViewDidEndDecelerating(UIScrollView*) {
    setEnterFullScreenButtonAlpha_animated(EnterFullScreenButtonRestingAlpha, true);
}

// Checks isViewLoaded first, because asking a controller for its view would load it. Null, when
// the panel is not in a view hierarchy, makes both full-screen moves return without effect.
UIView* ActionEditorNoteTab::fullScreenContainer() const {
    ItemEditor* editor = itemEditor();
    return editor && editor->isViewLoaded() ? editor->view()->superview() : nullptr;
}

// Reads the selection before clearing it, and returns it for restoreSelectionAfterMove. The caller
// must have checked that there is a text view.
NSRange ActionEditorNoteTab::resetTextViewForMove() {
    const NSRange selection = _textView->selectedRange();
    _textView->setContentOffset_animated(CGPointZero, false);
    _textView->setSelectedRange(NSMakeRange(0, 0));
    _textView->setEditable(_textView->isEditable());
    return selection;
}

// Without focus the selection stays at the start of the text, where the reset put it.
void ActionEditorNoteTab::restoreSelectionAfterMove(NSRange selection) {
    if (!_textView->isFirstResponder())
        return;
    _textView->setSelectedRange(selection);
    _textView->scrollRangeToVisible(selection);
}

// Runs two overlapping animations: the white full-screen view fades in over 0.2 seconds while the
// text view slides to its place over 0.4. It does nothing when already enlarged or when a needed
// view is missing.
void ActionEditorNoteTab::enterFullScreen(NSObject*) {
    UIView* container = fullScreenContainer();
    if (_isFullScreen || !container || !_textView || !_fullScreenView || !_fullScreenTextContainerView)
        return;
    // Captured by the completion blocks, this reference keeps the tab alive until both animations
    // have finished.
    Ref<ActionEditorNoteTab> hold = this;
    NSObject* action = this->action();
    Ref<NSString> name = action ? cast<NSString>(action->valueForKey(NS("name"))) : nullptr;
    if (_fullScreenNavigationBar)
        if (UINavigationItem* item = _fullScreenNavigationBar->topItem())
            item->setTitle(name && name->length() ? name.get() : EditorLocalizedString(NS("Note")).get());

    const NSRange selection = resetTextViewForMove();

    _fullScreenView->setAlpha(0);
    _fullScreenView->setFrame(container->bounds());
    container->addSubview(_fullScreenView.get());
    UIView::animateWithDuration_animations_completion(
        FullScreenFadeDuration, [this] { _fullScreenView->setAlpha(1); },
        [this, hold](bool) {
            // The text view has left the editor's view by now, so a first responder found there is
            // another control. Focus then moves from it to the note; if nothing had focus, none is
            // taken.
            ItemEditor* editor = itemEditor();
            if (editor && UIView_VornExtensions::findFirstResponderStartingAtView(editor->view()))
                _textView->becomeFirstResponder();
        });

    _textView->setDrawsBorder(false);
    _textView->setDrawsPlaceholder(false);
    // The frame is converted while the text view is still in its old parent, then it changes
    // parents. In the other order it would jump, since the same numbers would be read in the
    // container's coordinates.
    _textView->setFrame(_textView->convertRect_toView(_textView->bounds(), container));
    _textView->layer()->setZPosition(FLT_MAX);
    container->addSubview(_textView.get());

    // Needs the full-screen view already sized and added above, so that its text area has a
    // position in the container.
    CGRect target = _fullScreenTextContainerView->convertRect_toView(_fullScreenTextContainerView->bounds(), container);
    ItemEditor* editor = itemEditor();
    if (editor && editor->isKeyboardVisible()) {
        const CGRect keyboard = container->convertRect_fromView(editor->keyboardFrame(), nullptr);
        // The slide ends at the keyboard's top: with the target at y 44 and the keyboard at y 760
        // the height becomes 716. The lower bound of 0 prevents a negative height.
        target.size.height = std::max<CGFloat>(0, CGRectGetMinY(keyboard) - target.origin.y);
    }
    UIView::animateWithDuration_animations_completion(
        FullScreenSlideDuration, [this, target] { _textView->setFrame(target); },
        [this, hold, selection](bool) {
            _textView->layer()->setZPosition(0);
            // Inside its new parent the frame is relative to that parent, so it is reset to the
            // full bounds first and then shortened again if a keyboard is showing.
            _textView->setFrame(_fullScreenTextContainerView->bounds());
            _fullScreenTextContainerView->addSubview(_textView.get());
            ItemEditor* editor = itemEditor();
            if (editor && editor->isKeyboardVisible())
                adjustFullScreenTextViewForOnScreenKeyboard(editor->keyboardFrame());
            _textView->setDrawsPlaceholder(true);
            restoreSelectionAfterMove(selection);
        });
    // Set as soon as the move starts, so a second tap during the slide is ignored and the
    // completion's keyboard adjustment is let through.
    _isFullScreen = true;
}

// Reverses enterFullScreen: the full-screen view fades out while the text view, lifted into the
// container, slides back to the card in the panel.
void ActionEditorNoteTab::exitFullScreen(NSObject*) {
    UIView* container = fullScreenContainer();
    if (!_isFullScreen || !container || !_textView || !_textContainerView)
        return;
    Ref<ActionEditorNoteTab> hold = this;
    UIView::animateWithDuration_animations_completion(
        FullScreenFadeDuration, [this] { _fullScreenView->setAlpha(0); },
        [this, hold](bool) {
            _fullScreenView->removeFromSuperview();
            _fullScreenView->setAlpha(1);
            _isFullScreen = false;
        });

    const NSRange selection = resetTextViewForMove();
    // The text is slightly transparent during the way back; the completion block restores full
    // opacity along with z position, placeholder and selection.
    _textView->setAlpha(0.7);
    _textView->setFrame(_textView->convertRect_toView(_textView->bounds(), container));
    _textView->layer()->setZPosition(FLT_MAX);
    _textView->setDrawsBorder(true);
    _textView->setDrawsPlaceholder(false);
    container->addSubview(_textView.get());

    const CGRect target = _textContainerView->convertRect_toView(_textContainerView->bounds(), container);
    UIView::animateWithDuration_animations_completion(
        FullScreenSlideDuration, [this, target] { _textView->setFrame(target); },
        [this, hold, selection](bool) {
            _textView->setAlpha(1);
            _textView->setDrawsBorder(true);
            _textView->layer()->setZPosition(0);
            _textView->setFrame(_textContainerView->bounds());
            _textContainerView->addSubview(_textView.get());
            _textView->setDrawsPlaceholder(true);
            restoreSelectionAfterMove(selection);
        });
}

void ActionEditorNoteTab::adjustFullScreenTextViewForOnScreenKeyboard(CGRect keyboardFrame) {
    if (!_isFullScreen || !_textView || !_fullScreenTextContainerView)
        return;
    // The text view is a child of the full-screen text area, so the keyboard is converted to that
    // view's coordinates. A keyboard top at 716 there and a frame starting at 0 give a height of
    // 716.
    const CGRect keyboard = _fullScreenTextContainerView->convertRect_fromView(keyboardFrame, nullptr);
    CGRect frame = _textView->frame();
    frame.size.height = std::max<CGFloat>(0, CGRectGetMinY(keyboard) - frame.origin.y);
    _textView->setFrame(frame);
}

// A notification without an end frame is ignored, as there is nothing to fit the text to.
void ActionEditorNoteTab::noteTabKeyboardWillShow(NSNotification* notification) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    auto* end = info ? cast<NSValue>(info->objectForKey(UIKeyboardFrameEndUserInfoKey)) : nullptr;
    if (!_isFullScreen || !end)
        return;
    const CGRect frame = end->CGRectValue();
    animateAlongWithKeyboard(info, [this, frame] { adjustFullScreenTextViewForOnScreenKeyboard(frame); });
}

// Gives the text view its whole area again, undoing the cut made when the keyboard appeared.
void ActionEditorNoteTab::noteTabKeyboardWillHide(NSNotification* notification) {
    if (!_isFullScreen || !_textView || !_fullScreenTextContainerView)
        return;
    animateAlongWithKeyboard(notification ? notification->userInfo() : nullptr,
                             [this] { _textView->setFrame(_fullScreenTextContainerView->bounds()); });
}
