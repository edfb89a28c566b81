/*
 * Draws a task's row and turns touches on it into a highlight, an opened editor or an edit menu.
 * Setters store the row's state and request drawing or layout; drawRow then paints the texts and
 * marks, while layoutSubviews keeps the date in a label whose width drawRow reserves. Both start
 * from action(), which hides a deleted task. The highlight runs through setSelected, whose state
 * is shared by real touches, a delayed deselect and the simulated tap before an editor opens. Menu
 * commands travel by name to the current outline or the application controller.
 */
#include "app/Controllers/ActionView.h"

#include "app/Controllers/ActionCell.h"
#include "app/Controllers/ActionRowEditing.h"
#include "app/Controllers/ActionRowResources.h"
#include "app/Controllers/OutlineController.h"
#include "app/Classes/AppController.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "model/TQMObject+Names.h"
#include "model/TQMTask.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGGradient.h"
#include "platform/Foundation/ClockSleep.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/Foundation/NSSet.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UILongPressGestureRecognizer.h"
#include "platform/UIKit/UIMenuController.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UITapGestureRecognizer.h"

// The names registered below are the strings given to the gesture recognizers and menu items, and
// canPerformAction_withSender looks commands up by them. A rename has to reach all of these
// places, or a gesture or menu command no longer finds its method.
VORN_DEFINE_CLASS(ActionView, UIView)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool actionViewOperationsRegistered =
    registerMethod<&ActionView::handleLongPressGesture>(ActionView::classObject(), "handleLongPressGesture:") &&
    registerMethod<&ActionView::singleTap>(ActionView::classObject(), "singleTap:") &&
    registerMethod<&ActionView::cutItem>(ActionView::classObject(), "cutItem:") &&
    registerMethod<&ActionView::copyItem>(ActionView::classObject(), "copyItem:") &&
    registerMethod<&ActionView::pasteItem>(ActionView::classObject(), "pasteItem:") &&
    registerMethod<&ActionView::focusItem>(ActionView::classObject(), "focusItem:") &&
    registerMethod<&ActionView::presentEditor>(ActionView::classObject(), "presentEditor:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

constexpr CGFloat TitleLeft = 16;
constexpr CGFloat TitleTop = 5;
constexpr CGFloat RightMargin = 5;
constexpr CGFloat MarkGap = 4;
constexpr NSUInteger NotePrefixLength = 50;
// The note text shows only when more than this remains right of the title, and its last this
// many points fade out.
constexpr CGFloat NoteMinimumWidth = 35;
constexpr CGFloat NoteFadeWidth = 40;
// Shared by the container name, the note text and the unselected marks, so changing it shifts them
// together.
constexpr CGFloat ContainerTextAlpha = 0.55;
constexpr CGFloat DateLabelTop = 28;
// presentEditor waits this long with the row highlighted before it opens the editor, so a larger
// value delays each opening.
constexpr NSTimeInterval SimulatedTapDuration = 0.1;
constexpr NSTimeInterval DelayedDeselectDelay = 0.2;
constexpr CGFloat MenuVerticalInset = 20;

// One static selector serves both scheduling and cancelling, so that a cancel finds the request
// that was queued. The cast makes the call do nothing on a target of another class.
const Selector& delayedDeselectSelector() {
    static const Selector selector("delayedDeselect", [](NSObject* target, NSObject*) {
        if (auto* view = cast<ActionView>(target))
            view->setSelected(false);
    });
    return selector;
}

// The key doubles as the fallback value, so a string without a translation shows its key, such as
// "Cut".
Ref<NSString> localized(NSString* key) {
    return NSBundle::mainBundle()->localizedStringForKey_value_table(key, key, nullptr);
}

// Saves the graphics state for the scope, so that a drawing that throws leaves the context as it
// found it.
class SavedGState {
public:
    explicit SavedGState(CGContextRef context) : _context(context) { CGContextSaveGState(_context); }
    ~SavedGState() { CGContextRestoreGState(_context); }
    // A copy would restore the graphics state a second time for a single save and unbalance the
    // context's stack.
    SavedGState(const SavedGState&) = delete;
    SavedGState& operator=(const SavedGState&) = delete;

private:
    CGContextRef _context;
};

// The shadow stays in force until the graphics state is restored, so call this inside a
// SavedGState scope; otherwise later drawing gets the shadow too.
void setTextShadow(CGContextRef context) {
    CGContextSetShadowWithColor(context, CGSizeMake(0, 1), 1, UIColor::darkGrayColor()->CGColor());
}

// Nothing but white space and line breaks.
bool isBlank(NSString* text) {
    // Empty text passes the loop untouched and counts as blank, so it gets neither a note mark nor
    // note text.
    NSCharacterSet* blanks = NSCharacterSet::whitespaceAndNewlineCharacterSet();
    for (NSUInteger index = 0; index < text->length(); ++index)
        if (!blanks->characterIsMember(text->characterAtIndex(index)))
            return false;
    return true;
}

// Reads the attachments by key and accepts a set or an array; a null or any other type counts as
// 0, which leaves out the mark and its space.
NSUInteger attachmentCount(TQMTask* task) {
    id attachments = task->valueForKey(NS("attachments"));
    if (auto* set = cast<NSSet>(attachments.get()))
        return set->count();
    if (auto* array = cast<NSArray>(attachments.get()))
        return array->count();
    return 0;
}

// Runs from transparent to opaque white. Under the blend mode used in drawRow the alpha matters
// and the white does not. leakRef gives up ownership, so the one gradient lasts as long as the
// program.
CGGradient* noteFadeGradient() {
    static CGGradient* const gradient = [] {
        const CGFloat components[] = {1, 1, 1, 0, 1, 1, 1, 1};
        const CGFloat locations[] = {0, 1};
        return CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB().get(), components, locations, 2)
            .leakRef();
    }();
    return gradient;
}

}  // namespace

ActionView::ActionView(CGRect frame, ActionCell* cell) : UIView(frame), _cell(cell) {
    // With this content mode a resize moves the drawn content instead of redrawing it, which is
    // why setFrame asks for a redraw itself.
    setContentMode(UIViewContentModeLeft);
    setClipsToBounds(true);
    // The view paints no background of its own: the cell's background image shows through, also
    // where drawRow erases the end of the note.
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor().get());
    _unselectedBackgroundImage = ActionRowResources::shared().rowBackground;
    _longPressGestureRecognizer = make<UILongPressGestureRecognizer>(this, "handleLongPressGesture:").get();
    addGestureRecognizer(_longPressGestureRecognizer.get());
    _singleTapGestureRecognizer = make<UITapGestureRecognizer>(this, "singleTap:").get();
    addGestureRecognizer(_singleTapGestureRecognizer.get());
}

// Removes a pending deselect so that none stays queued for a view that is going away.
ActionView::~ActionView() { cancelScheduledDelayedDeselect(); }

UIImage* ActionView::actionCellBackgroundImage() { return ActionRowResources::shared().rowBackground.get(); }

// Gives null once the task has been deleted or invalidated, even though the reference is still
// held. Read the task through here rather than from _action.
TQMTask* ActionView::action() const {
    return _action && !_action->hasBeenDeletedOrInvalidated() ? _action.get() : nullptr;
}

void ActionView::setAction(TQMTask* task) {
    // Compares identity, not content: setting the same task again requests no redraw, so a change
    // inside the task needs redisplay().
    if (_action.get() == task)
        return;
    _action = task;
    redisplay();
}

void ActionView::setStylesActionGroups(bool styles) {
    _stylesActionGroups = styles;
    setNeedsDisplay();
}

void ActionView::setDateString(NSString* dateString) {
    if (_dateString == dateString || (_dateString && _dateString->isEqual(dateString)))
        return;
    // Keeps a copy, so a mutable string that the caller edits later cannot change the row without
    // a new call.
    _dateString = dateString ? cast<NSString>(dateString->copy()) : nullptr;
    setNeedsLayout();
}

void ActionView::setPrimaryColor(UIColor* color) {
    if (_primaryColor == color || (_primaryColor && _primaryColor->isEqual(color)))
        return;
    _primaryColor = color;
    // The color is used twice: layoutSubviews gives it to the date label, and drawRow paints the
    // title and the strike line with it.
    setNeedsLayout();
    setNeedsDisplay();
}

void ActionView::setContainerName(NSString* name) {
    if (_containerName == name || (_containerName && _containerName->isEqual(name)))
        return;
    _containerName = name ? cast<NSString>(name->copy()) : nullptr;
    setNeedsDisplay();
}

void ActionView::setFrame(CGRect frame) {
    // The width decides where the title, container name and note are cut off, so a new frame needs
    // fresh drawing and not just moved content.
    UIView::setFrame(frame);
    setNeedsDisplay();
}

void ActionView::setSelected(bool selected) {
    // Cancelling comes before the early return, so even a call that changes nothing drops a
    // pending deselect. A touch that begins during the 0.2 second delay therefore keeps its
    // highlight.
    cancelScheduledDelayedDeselect();
    // During a simulated tap the highlight is frozen; simulateTap sets and clears it outside the
    // flagged span.
    if (_isSimulatingTap || selected == _selected)
        return;
    _selected = selected;
    if (UIImageView* background = backgroundView())
        background->setImage(selected ? ActionRowResources::shared().selectedBackground.get()
                                      : _unselectedBackgroundImage.get());
    // Drawing switches to white text with a shadow, and layout restyles and shifts the date label,
    // so both are requested.
    setNeedsDisplay();
    setNeedsLayout();
}

void ActionView::setSubtask(bool subtask) {
    _subtask = subtask;
    const ActionRowResources& resources = ActionRowResources::shared();
    // Remembered as well as shown, because setSelected(false) puts this image back.
    _unselectedBackgroundImage = subtask ? resources.subtaskBackground : resources.rowBackground;
    if (UIImageView* background = backgroundView())
        background->setImage(_unselectedBackgroundImage.get());
    redisplay();
}

void ActionView::redisplay() {
    setNeedsDisplay();
    setNeedsLayout();
}

// Null without a cell or when its background is not an image view, so callers test the result
// before setting an image.
UIImageView* ActionView::backgroundView() const { return _cell ? cast<UIImageView>(_cell->backgroundView()) : nullptr; }

// Gives null when there is no current outline, no table or no cell, so callers need to handle a
// row without a position.
Ref<NSIndexPath> ActionView::indexPathInCurrentOutline() const {
    OutlineController* outline = OutlineController::currentOutline();
    UITableView* table = outline ? outline->tableView() : nullptr;
    return table && _cell ? table->indexPathForCell(_cell) : nullptr;
}

// Keys that the view itself does not know are answered by its task, so key-value lookups can treat
// the row as the task. Without a live task the result is null.
id ActionView::valueForUndefinedKey(NSString* key) {
    TQMTask* task = action();
    return task ? task->valueForKey(key) : nullptr;
}

// Drawing.

void ActionView::drawRect(CGRect) {
    if (!action())
        return;
    // Encloses the whole drawing, since drawRow sets colors directly on the context outside its
    // inner scopes.
    SavedGState saved(UIGraphicsGetCurrentContext());
    drawRow();
}

void ActionView::drawRow() {
    TQMTask* task = action();
    CGContextRef context = UIGraphicsGetCurrentContext();
    const ActionRowResources& resources = ActionRowResources::shared();
    const CGRect bounds = this->bounds();
    const NSInteger level = _cell ? _cell->indentationLevel() : 0;
    const CGFloat indentWidth = _cell ? _cell->indentationWidth() : 0;
    // A row at level 2 with an indentation of 10 points starts its title at 2 * 10 + 16 = 36.
    const CGFloat x = level * indentWidth + TitleLeft;

    Ref<NSString> note = task->plainTextNotePrefixOfLength(NotePrefixLength);
    const bool hasNote = note && !isBlank(note.get());
    const NSUInteger attachments = attachmentCount(task);
    // Each mark's width includes the gap after it and is 0 when the mark is absent, so the sums
    // below need no separate cases.
    const CGFloat attachmentWidth = attachments > 0 ? sizeOfImage(resources.attachment).width + MarkGap : 0;
    const CGFloat noteWidth = hasNote ? sizeOfImage(resources.note).width + MarkGap : 0;

    const bool bold = task->projectInfo() || (_stylesActionGroups && task->hasChildren());
    UIFont* titleFont = bold ? resources.boldTitleFont.get() : resources.titleFont.get();
    bool placeholder = false;
    Ref<NSString> title = TQMNameOrEmptyNameString(task, &placeholder);
    // A space still measures one line high; the container name, strike line and marks are all
    // placed from that height.
    if (!title || title->length() == 0)
        title = NS(" ");
    // The minimum size equals the font's own size, so long titles are truncated, not shrunk. In a
    // 320-point row with x = 16 and a 12-point note mark, the title gets 320 - 16 - 5 - 16 = 283
    // points.
    const CGSize titleSize = sizeWithFont_minFontSize_actualFontSize_forWidth_lineBreakMode(
        title.get(), titleFont, resources.titleFont->pointSize(), nullptr,
        bounds.size.width - x - RightMargin - attachmentWidth - noteWidth, NSLineBreakByTruncatingTail);
    const CGFloat tw = titleSize.width, th = titleSize.height;

    Ref<UIColor> white = UIColor::whiteColor();
    Ref<UIColor> primary = _primaryColor ? _primaryColor : UIColor::blackColor();
    (_selected ? white : primary)->set();
    {
        SavedGState titleState(context);
        if (_selected)
            setTextShadow(context);
        if (placeholder && !_selected)
            UIColor::grayColor()->set();
        drawInRect_withFont_lineBreakMode_alignment(title.get(), CGRectMake(x, TitleTop, tw, th), titleFont,
                                                   NSLineBreakByTruncatingTail, NSTextAlignmentLeft);
        primary->set();
        if (_containerName) {
            const CGFloat ch = sizeWithFont(_containerName.get(), resources.containerFont.get()).height;
            const CGFloat labelWidth = _dateLabel ? _dateLabel->frame().size.width : 0;
            // Uses the label's current frame, which is 8 points wider than its text. A 40-point
            // date gives 48 + 10 = 58, so in a 320-point row the name ends at 257 while the date
            // begins at 275.
            const CGFloat dateWidth = labelWidth > 0 ? labelWidth + 10 : 0;
            (_selected ? white : UIColor::colorWithWhite_alpha(0, ContainerTextAlpha))->set();
            drawInRect_withFont_lineBreakMode_alignment(
                _containerName.get(), CGRectMake(x, TitleTop + th, bounds.size.width - x - RightMargin - dateWidth, ch),
                resources.containerFont.get(), NSLineBreakByTruncatingTail, NSTextAlignmentLeft);
        }
    }

    if (task->completed()) {
        (_selected ? white : primary->colorWithAlphaComponent(0.5))->set();
        // CGRectIntegral grows the line to whole points: a title 22 high gives one point at y =
        // 16, while 23 gives 16.5 to 17.5, widened to 16 through 18.
        CGContextFillRect(context, CGRectIntegral(CGRectMake(x, TitleTop + th * 0.5, tw, 1)));
    }

    if (!hasNote && attachments == 0)
        return;
    const CGFloat titleMaxX = x + tw, titleMaxY = TitleTop + th;
    const CGFloat nh = note ? sizeWithFont(note.get(), resources.noteFont.get()).height : 0;
    // Descenders are negative, and their difference puts title and note on one baseline. With -4
    // and -3, d is -1, so the note's box ends one point above the title's.
    const CGFloat d = resources.titleFont->descender() - resources.noteFont->descender();
    const CGFloat markY = d + titleMaxY - nh + 1;
    // With bounds 320 wide, a title ending at 100, a 16-point note slot and no attachments, the
    // text starts at 120, is 199 wide and ends at 319.
    const CGRect noteRect = CGRectMake(titleMaxX + MarkGap + attachmentWidth + noteWidth, d + titleMaxY - nh,
                                       CGRectGetMaxX(bounds) - titleMaxX - RightMargin - attachmentWidth - noteWidth, nh);
    // The marks are not part of this test. In a 320-point row a title ending at 270 leaves 45 and
    // shows the text; one ending at 280 leaves exactly 35 and does not.
    const bool drawsNoteText = hasNote && CGRectGetMaxX(bounds) - titleMaxX - RightMargin > NoteMinimumWidth;
    UIColor::colorWithWhite_alpha(0, ContainerTextAlpha)->set();
    {
        // Limits the shadow and the white color to the marks and the note text.
        SavedGState markState(context);
        if (_selected) {
            setTextShadow(context);
            white->set();
        }
        if (attachments > 0) {
            UIImage* mark = _selected ? resources.attachmentSelected.get() : resources.attachment.get();
            if (mark)
                mark->drawAtPoint(CGPointMake(titleMaxX + MarkGap, markY));
        }
        if (hasNote) {
            UIImage* mark = _selected ? resources.noteSelected.get() : resources.note.get();
            if (mark)
                mark->drawAtPoint(CGPointMake(titleMaxX + MarkGap + attachmentWidth, markY));
        }
        if (drawsNoteText)
            drawInRect_withFont_lineBreakMode_alignment(note.get(), noteRect, resources.noteFont.get(),
                                                       NSLineBreakByClipping, NSTextAlignmentLeft);
    }
    // A selected row skips the fade, so its note text is simply clipped at the right edge.
    if (drawsNoteText && !_selected) {
        SavedGState fadeState(context);
        // For a note ending at 319 in a 320-point row the fade runs from 284 to 324, so at the
        // row's edge 36 of its 40 points have passed and the text is 90 percent erased.
        const CGRect fade = CGRectMake(CGRectGetMaxX(noteRect) - NoteMinimumWidth, noteRect.origin.y, NoteFadeWidth, nh);
        // The gradient varies only from left to right and has no vertical limit, so without this
        // clip it would also erase the container name below.
        CGContextClipToRect(context, fade);
        // Destination-out keeps existing pixels in proportion to 1 minus the gradient's alpha. The
        // text thus dissolves into whatever background lies behind the view, with no need to match
        // its color.
        CGContextSetBlendMode(context, kCGBlendModeDestinationOut);
        CGContextDrawLinearGradient(context, noteFadeGradient(), CGPointMake(CGRectGetMinX(fade), 0),
                                    CGPointMake(CGRectGetMaxX(fade), 0), 0);
    }
}

// The date label.

void ActionView::layoutSubviews() {
    // The date label exists only while there is a date: an empty one removes it, and the next
    // layout with a date creates it again. Otherwise the label is restyled on each pass, so it
    // follows the selection and color.
    UIView::layoutSubviews();
    if (!action())
        return;
    if (!_dateString || _dateString->length() == 0) {
        if (_dateLabel)
            _dateLabel->removeFromSuperview();
        _dateLabel = nullptr;
        return;
    }
    if (!_dateLabel) {
        _dateLabel = make<UILabel>(CGRectZero);
        _dateLabel->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleBottomMargin);
        addSubview(_dateLabel.get());
    }
    // An opaque label would cover the selected background image with a plain box, so a selected
    // row makes it transparent.
    _dateLabel->setOpaque(!_selected);
    _dateLabel->setBackgroundColor(_selected ? UIColor::clearColor().get()
                                             : UIColor_VornExtensions::actionCellBackgroundColor().get());
    _dateLabel->setFont(ActionRowResources::shared().dateFont.get());
    _dateLabel->setTextColor(_primaryColor.get());
    _dateLabel->setHighlightedTextColor(UIColor::whiteColor().get());
    _dateLabel->setHighlighted(_selected);
    _dateLabel->setShadowColor(_selected ? UIColor::darkGrayColor().get() : nullptr);
    _dateLabel->setShadowOffset(_selected ? CGSizeMake(0, 1) : CGSizeZero);
    _dateLabel->setText(_dateString.get());
    _dateLabel->sizeToFit();
    const CGSize fitted = _dateLabel->frame().size;
    const CGRect bounds = this->bounds();
    // Measured from the right edge: in a 320-point row a 40-point date starts at 275, or at 276
    // and one point higher when selected. Size has to be fitted first, as the position depends on
    // it.
    _dateLabel->setFrame(CGRectMake(CGRectGetMaxX(bounds) - fitted.width - RightMargin + (_selected ? 1 : 0),
                                    _selected ? DateLabelTop - 1 : DateLabelTop, fitted.width + 8, fitted.height));
}

// Touches and the highlight.

void ActionView::touchesBegan_withEvent(NSSet*, UIEvent*) {
    // A cell in editing mode gets no highlight from touches.
    if (!_cell || !_cell->isEditing())
        setSelected(true);
}

void ActionView::touchesEnded_withEvent(NSSet*, UIEvent*) { setSelected(false); }

void ActionView::touchesCancelled_withEvent(NSSet*, UIEvent*) { setSelected(false); }

void ActionView::scheduleDelayedDeselect() {
    // Replaces an earlier request, so at most one deselect is pending for the view.
    cancelScheduledDelayedDeselect();
    performSelector_withObject_afterDelay(this, delayedDeselectSelector(), nullptr, DelayedDeselectDelay);
}

void ActionView::cancelScheduledDelayedDeselect() {
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(
        this, delayedDeselectSelector(), nullptr);
}

// Opening the editor.

void ActionView::singleTap(UIGestureRecognizer*) {
    // These checks guard taps alone; presentEditor does not repeat them, so a direct caller opens
    // an editor even during editing.
    if ((!_cell || !_cell->isEditing()) && !ActionRowEditing::isItemEditorShown())
        presentEditor(nullptr);
}

void ActionView::presentEditor(NSObject*) {
    // Holds a strong reference, because the row could be given another task during the simulated
    // tap.
    Ref<TQMTask> task = action();
    if (!task)
        return;
    simulateTap();
    ActionRowEditing::presentEditorForTask(task.get());
}

// Shows a brief highlight before the editor opens. The flag goes up after the highlight is set and
// comes down before it is cleared, since setSelected ignores calls while it is up.
void ActionView::simulateTap() {
    cancelScheduledDelayedDeselect();
    setSelected(true);
    _isSimulatingTap = true;
    // Commits the highlight now; otherwise the wait would pass before the change reached the
    // screen.
    CATransaction::flush();
    Clock::sleep(SimulatedTapDuration);
    _isSimulatingTap = false;
    setSelected(false);
}

// The edit menu.

void ActionView::handleLongPressGesture(UIGestureRecognizer* recognizer) {
    // The recognizer reports several states for one press; testing for the first opens the menu
    // once.
    if (recognizer->state() == UIGestureRecognizerStateBegan && (!_cell || !_cell->isEditing()))
        showMenu();
}

void ActionView::showMenu() {
    // The menu looks for its commands along the responder chain, so without first responder status
    // there is no point in showing it.
    if (!becomeFirstResponder())
        return;
    UIMenuController* menu = UIMenuController::sharedMenuController();
    Ref<NSArray> items = NSArray::arrayWithObjects({make<UIMenuItem>(localized(NS("Cut")).get(), "cutItem:"),
                                                    make<UIMenuItem>(localized(NS("Copy")).get(), "copyItem:"),
                                                    make<UIMenuItem>(localized(NS("Paste")).get(), "pasteItem:"),
                                                    make<UIMenuItem>(localized(NS("Focus")).get(), "focusItem:")});
    menu->setMenuItems(items.get());
    // Aims the menu at the middle of the row: with a height of 60 the target spans y = 20 to 40.
    menu->setTargetRect_inView(CGRectInset(bounds(), 0, MenuVerticalInset), this);
    menu->update();
    menu->setMenuVisible_animated(true, true);
}

// Decides which menu items appear. Commands without a registered method are refused, paste also
// needs the outline's consent, and focus needs a task that is a project's root.
bool ActionView::canPerformAction_withSender(SEL operation, NSObject*) {
    if (!respondsToSelector(this, operation))
        return false;
    if (operation == "pasteItem:") {
        OutlineController* outline = OutlineController::currentOutline();
        return respondsToSelector(outline, "canPasteActionCell") && sendMessage<bool>(outline, "canPasteActionCell");
    }
    if (operation == "focusItem:") {
        TQMTask* task = action();
        return task && task->projectInfo();
    }
    return true;
}

namespace {

// The list's edit commands take the row's cell; a list that has none leaves the row alone.
void sendToCurrentOutline(SEL command, ActionCell* cell) {
    OutlineController* outline = OutlineController::currentOutline();
    if (cell && respondsToSelector(outline, command))
        sendMessage<void>(outline, command, static_cast<NSObject*>(cell));
}

}  // namespace

void ActionView::copyItem(NSObject*) { sendToCurrentOutline("copyActionCell:", _cell); }

void ActionView::cutItem(NSObject*) {
    TQMTask* task = action();
    // Cutting is refused while the item editor shows this task or its project, so the editor does
    // not lose its content through this command.
    if (task && ActionRowEditing::itemEditorShowsTask(task))
        return;
    sendToCurrentOutline("cutActionCell:", _cell);
}

void ActionView::pasteItem(NSObject*) { sendToCurrentOutline("pasteActionCell:", _cell); }

void ActionView::focusItem(NSObject*) {
    // Goes to the application controller rather than the outline and passes the task, not the
    // cell. Nothing happens without a live task or when the controller lacks the command.
    NSObject* application = AppController_Common::appController();
    if (TQMTask* task = action(); task && respondsToSelector(application, "navigateToDetailsForModelObject:"))
        sendMessage<void>(application, "navigateToDetailsForModelObject:", static_cast<NSObject*>(task));
}
