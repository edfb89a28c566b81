/*
 * Runs the edit menu of the attachments list. A long press records the row under the finger, asks
 * the data source through canPerformAction_withSender what is possible, and shows the menu if
 * anything is. The chosen command then goes to the data source with that recorded row. Scrolling
 * is off from the moment the menu is shown until the notice that it has hidden, which also forgets
 * the row.
 */
#include "app/Classes/Editors/Attachments/AttachmentsTableView.h"

#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIMenuController.h"

VORN_DEFINE_CLASS(AttachmentsTableView, UITableView)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool attachmentsTableOperationsRegistered =
    registerMethod<&AttachmentsTableView::handleLongPressGesture>(AttachmentsTableView::classObject(),
                                                                  "handleLongPressGesture:") &&
    registerMethod<&AttachmentsTableView::copy_>(AttachmentsTableView::classObject(), "copy:") &&
    registerMethod<&AttachmentsTableView::paste_>(AttachmentsTableView::classObject(), "paste:") &&
    registerMethod<&AttachmentsTableView::delete_>(AttachmentsTableView::classObject(), "delete:");
VORN_LOAD_TIME_REGISTRATION_END

AttachmentsTableView::AttachmentsTableView(CGRect frame) : UITableView(frame, UITableViewStylePlain) {
    CALayer* layer = this->layer();
    layer->setBorderWidth(1);
    layer->setBorderColor(UIColor_VornExtensions::itemEditorBorderColor()->CGColor());
    layer->setCornerRadius(BorderCornerRadius);
    // The recognizer finds its handler by this string, so it must match the name registered above.
    addGestureRecognizer(make<UILongPressGestureRecognizer>(this, "handleLongPressGesture:").get());
    // The null object means a menu hidden anywhere in the app triggers this, not just one opened
    // by this table.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* n) { menuControllerDidHide(n); }, UIMenuControllerDidHideMenuNotification,
        nullptr);
}

// The observer block captures this, so it has to go with the view; a later notification would
// otherwise call into a destroyed table.
AttachmentsTableView::~AttachmentsTableView() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void AttachmentsTableView::handleLongPressGesture(NSObject* sender) {
    // A long press keeps reporting while the finger moves or lifts, and only its start may open
    // the menu. Becoming first responder is tried last because it has an effect, and it is needed
    // for the menu to direct its commands to this view.
    auto* recognizer = cast<UIGestureRecognizer>(sender);
    if (!recognizer || recognizer->state() != UIGestureRecognizerStateBegan || !becomeFirstResponder())
        return;
    // Set before the questions below, since Copy and Delete depend on it. It is null when the
    // press misses the rows, which leaves only Paste possible.
    _indexPathForContextMenu = indexPathForRowAtPoint(recognizer->locationInView(this));
    const bool offersSomething = canPerformAction_withSender("copy:", nullptr) ||
                                 canPerformAction_withSender("paste:", nullptr) ||
                                 canPerformAction_withSender("delete:", nullptr);
    // No menu appears on this path, so no hide notice would follow to clear the row.
    if (!offersSomething) {
        _indexPathForContextMenu = nullptr;
        return;
    }
    UIMenuController* menu = UIMenuController::sharedMenuController();
    menu->setTargetRect_inView(_indexPathForContextMenu ? rectForRowAtIndexPath(_indexPathForContextMenu.get()) : bounds(),
                               this);
    menu->setMenuVisible_animated(true, true);
    // Keeps the row in place under the menu that points at it; menuControllerDidHide turns
    // scrolling on again.
    setScrollEnabled(false);
}

// Copy and Delete need both a data source and a recorded row, while Paste needs only the data
// source. Other actions are left to UITableView.
bool AttachmentsTableView::canPerformAction_withSender(SEL action, NSObject* sender) {
    AttachmentsTableViewDataSource* source = _attachmentsDataSource;
    if (action == "copy:")
        return source && _indexPathForContextMenu &&
               source->tableView_canCopyAttachmentAtIndexPath(this, _indexPathForContextMenu.get());
    if (action == "paste:")
        return source && source->tableView_canCreateAttachmentFromPasteboard(this, UIPasteboard::generalPasteboard());
    if (action == "delete:")
        return source && _indexPathForContextMenu &&
               source->tableView_canDeleteAttachmentAtIndexPath(this, _indexPathForContextMenu.get());
    return UITableView::canPerformAction_withSender(action, sender);
}

void AttachmentsTableView::copy_(NSObject*) {
    if (_attachmentsDataSource && _indexPathForContextMenu)
        _attachmentsDataSource->tableView_writeAttachmentAtIndexPath_toPasteboard(
            this, _indexPathForContextMenu.get(), UIPasteboard::generalPasteboard());
}

void AttachmentsTableView::paste_(NSObject*) {
    if (_attachmentsDataSource)
        _attachmentsDataSource->tableView_createAttachmentFromPasteboard(this, UIPasteboard::generalPasteboard());
}

// Does nothing once the recorded row is cleared, so the command must arrive before
// menuControllerDidHide runs.
void AttachmentsTableView::delete_(NSObject*) {
    if (_attachmentsDataSource && _indexPathForContextMenu)
        _attachmentsDataSource->tableView_deleteAttachmentAtIndexPath(this, _indexPathForContextMenu.get());
}

void AttachmentsTableView::menuControllerDidHide(NSNotification*) {
    _indexPathForContextMenu = nullptr;
    setScrollEnabled(true);
}
