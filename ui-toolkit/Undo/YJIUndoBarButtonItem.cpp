/*
 * A bar item built round an undo button: a tap undoes, a long press opens the undo menu, and a
 * touch opens it when only redo is possible. The undo manager serves as a source of notifications;
 * whether undo and redo are possible is asked of the item's target. updateStateFromUndoManager
 * keeps the two answers and switches the button and its recognizers by them, and the touch
 * handlers rely on that state. It has to run again after each change of manager or of the enabled
 * flag, as the setters here do.
 */
#include "ui-toolkit/Undo/YJIUndoBarButtonItem.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "ui-toolkit/Undo/YJIUndoButtonPopoverHelper.h"

VORN_DEFINE_CLASS(YJIUndoBarButtonItem, UIBarButtonItem)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool undoItemActionsRegistered =
    registerMethod<&YJIUndoBarButtonItem::touchDown>(YJIUndoBarButtonItem::classObject(), "_touchDown:") &&
    registerMethod<&YJIUndoBarButtonItem::undoButtonTap>(YJIUndoBarButtonItem::classObject(), "_undoButtonTap:") &&
    registerMethod<&YJIUndoBarButtonItem::undoButtonPressAndHold>(YJIUndoBarButtonItem::classObject(),
                                                                  "_undoButtonPressAndHold:");
VORN_LOAD_TIME_REGISTRATION_END

YJIUndoBarButtonItem::YJIUndoBarButtonItem() : _undoButton(make<YJIUndoButton>()) {
    _undoButton->sizeToFit();
    setCustomView(_undoButton.get());
    // Set after sizeToFit, so the inset has no part in the size computed there.
    _undoButton->setTitleEdgeInsets(UIEdgeInsetsMake(0, 0, 1, 0));
    // The action names here and below must match those registered above, through which the methods
    // are found.
    _undoButton->addTarget_action_forControlEvents(this, "_touchDown:", UIControlEventTouchDown);
    _tapRecoginizer = make<UITapGestureRecognizer>(this, "_undoButtonTap:");
    _undoButton->addGestureRecognizer(_tapRecoginizer.get());
    _longPressRecognizer = make<UILongPressGestureRecognizer>(this, "_undoButtonPressAndHold:");
    _undoButton->addGestureRecognizer(_longPressRecognizer.get());
    // Comes last because it switches both recognizers, which must exist by then.
    updateStateFromUndoManager(nullptr);
}

// The button can outlive the item if a view still holds it, so its target and the recognizers that
// name this item are taken off.
YJIUndoBarButtonItem::~YJIUndoBarButtonItem() {
    stopObservingUndoManager();
    _undoButton->removeTarget_action_forControlEvents(this, "_touchDown:", UIControlEventTouchDown);
    _undoButton->removeGestureRecognizer(_tapRecoginizer.get());
    _undoButton->removeGestureRecognizer(_longPressRecognizer.get());
    if (_buttonController)
        _buttonController->dropMenuControllers();
}

// This and the next three hide the base class's makers, which would give an item without the undo
// button. Each raises under the matching initializer's name and returns no item.
Ref<YJIUndoBarButtonItem> YJIUndoBarButtonItem::itemWithImage_style_target_action(UIImage*, UIBarButtonItemStyle,
                                                                                  NSObject*, SEL) {
    KZRaiseUnused(classObject(), "initWithImage:style:target:action:");
}

Ref<YJIUndoBarButtonItem> YJIUndoBarButtonItem::itemWithTitle_style_target_action(NSString*, UIBarButtonItemStyle,
                                                                                  NSObject*, SEL) {
    KZRaiseUnused(classObject(), "initWithTitle:style:target:action:");
}

Ref<YJIUndoBarButtonItem> YJIUndoBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItem,
                                                                                          NSObject*, SEL) {
    KZRaiseUnused(classObject(), "initWithBarButtonSystemItem:target:action:");
}

Ref<YJIUndoBarButtonItem> YJIUndoBarButtonItem::itemWithCustomView(UIView*) {
    KZRaiseUnused(classObject(), "initWithCustomView:");
}

void YJIUndoBarButtonItem::setUndoManager(NSUndoManager* undoManager) {
    // Setting the same manager again must not add a second set of observers.
    if (_undoManager == undoManager)
        return;
    // Runs before the assignment, because it looks at the manager held so far to decide whether
    // there is anything to remove.
    stopObservingUndoManager();
    _undoManager = undoManager;
    startObservingUndoManager();
    updateStateFromUndoManager(nullptr);
}

void YJIUndoBarButtonItem::startObservingUndoManager() {
    if (!_undoManager)
        return;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // Undoing, redoing and closing a group can each change what is possible next. The manager is
    // passed as the object, so notifications of other managers are not delivered here. The block
    // keeps a bare pointer to this item, which is why the destructor has to stop observing.
    for (NSString* name : {NSUndoManagerDidUndoChangeNotification, NSUndoManagerDidRedoChangeNotification,
                           NSUndoManagerWillCloseUndoGroupNotification})
        center->addObserver_selector_name_object(
            this, [this](NSNotification* notification) { updateStateFromUndoManager(notification); }, name,
            _undoManager.get());
}

void YJIUndoBarButtonItem::stopObservingUndoManager() {
    if (_undoManager)
        NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// Works out the button's state afresh; null means that no notification caused the call. The group
// notification is posted before the group closes, so the outermost group still reads level 1,
// while a nested one reads 2 or more and is passed over.
void YJIUndoBarButtonItem::updateStateFromUndoManager(NSNotification* notification) {
    // Only the closing of an outermost group counts.
    if (notification && notification->name()->isEqual(NSUndoManagerWillCloseUndoGroupNotification) && _undoManager &&
        _undoManager->groupingLevel() > 1)
        return;
    bool buttonEnabled = false;
    if (isEnabled()) {
        _canUndo = _undoBarButtonItemTarget && _undoBarButtonItemTarget->canPerformAction_withSender("undo:", this);
        _canRedo = _undoBarButtonItemTarget && _undoBarButtonItemTarget->canPerformAction_withSender("redo:", this);
        // Redo alone is enough to enable the button, since touchDown has to receive the touch that
        // opens the menu.
        buttonEnabled = _canUndo || _canRedo;
    }
    // Both gestures follow undo only: with nothing to undo but something to redo, the button is
    // enabled and both recognizers are off.
    _tapRecoginizer->setEnabled(_canUndo);
    _longPressRecognizer->setEnabled(_canUndo);
    _undoButton->setEnabled(buttonEnabled);
}

void YJIUndoBarButtonItem::setEnabled(bool enabled) {
    // The base class goes first because the update reads isEnabled().
    UIBarButtonItem::setEnabled(enabled);
    updateStateFromUndoManager(nullptr);
}

void YJIUndoBarButtonItem::setNormalBackgroundImage(UIImage* image) {
    _undoButton->setNormalBackgroundImage(image);
}

void YJIUndoBarButtonItem::setHighlightedBackgroundImage(UIImage* image) {
    _undoButton->setHighlightedBackgroundImage(image);
}

bool YJIUndoBarButtonItem::dismissUndoMenu() {
    // The controller is made when the menu is first shown; before that there is nothing to dismiss
    // and the answer is false.
    return _buttonController && _buttonController->dismissUndoMenu();
}

void YJIUndoBarButtonItem::undoButtonTap(UIGestureRecognizer*) {
    // Undoing may lead to this item being released, so it is held until the method returns.
    Ref<YJIUndoBarButtonItem> hold = this;
    YJIUndoButtonPopoverHelper::sharedPopoverHelper()->dismissPopoverAnimated(true);
    if (_undoBarButtonItemTarget)
        _undoBarButtonItemTarget->undo(this);
}

void YJIUndoBarButtonItem::undoButtonPressAndHold(UIGestureRecognizer*) {
    showUndoMenu();
}

void YJIUndoBarButtonItem::touchDown(NSObject*) {
    // A touch that closes an open menu ends here; going on could open the menu again at once.
    if (!isEnabled() || dismissUndoMenu())
        return;
    // The recognizers are off while nothing can be undone: this is the only way to the menu then.
    if (!_canUndo && _canRedo)
        showUndoMenu();
}

void YJIUndoBarButtonItem::showUndoMenu() {
    if (!_buttonController) {
        _buttonController = make<YJIUndoButtonController>();
        _buttonController->setUndoBarButtonItemTarget(_undoBarButtonItemTarget);
    }
    // A long press sends its action for several states of one gesture, so later calls find the
    // menu open and leave it alone.
    if (_buttonController->isMenuVisible())
        return;
    // Whatever popover the shared helper shows goes without animation, so it is dismissed before
    // the menu is asked for.
    YJIUndoButtonPopoverHelper::sharedPopoverHelper()->dismissPopoverAnimated(false);
    _buttonController->showUndoMenuFromItem(this);
}
