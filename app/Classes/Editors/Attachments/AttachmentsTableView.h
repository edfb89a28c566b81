#pragma once
// The attachments list: a table with a rounded border whose long press offers the edit menu's
// Copy, Paste and Delete for the row under the finger (or Paste for the whole table), asking its
// data source what each can do.
#include "platform/Foundation/NSNotification.h"
#include "platform/UIKit/UILongPressGestureRecognizer.h"
#include "platform/UIKit/UIPasteboard.h"
#include "platform/UIKit/UITableView.h"

class AttachmentsTableViewDataSource {
public:
    virtual ~AttachmentsTableViewDataSource() = default;
    virtual bool tableView_canCopyAttachmentAtIndexPath(UITableView*, NSIndexPath*) { return false; }
    virtual void tableView_writeAttachmentAtIndexPath_toPasteboard(UITableView*, NSIndexPath*, UIPasteboard*) {}
    virtual bool tableView_canCreateAttachmentFromPasteboard(UITableView*, UIPasteboard*) { return false; }
    virtual void tableView_createAttachmentFromPasteboard(UITableView*, UIPasteboard*) {}
    virtual bool tableView_canDeleteAttachmentAtIndexPath(UITableView*, NSIndexPath*) { return false; }
    virtual void tableView_deleteAttachmentAtIndexPath(UITableView*, NSIndexPath*) {}
};

class AttachmentsTableView : public UITableView {
    VORN_DECLARE_CLASS(AttachmentsTableView)
public:
    static constexpr CGFloat BorderCornerRadius = 10;

    AttachmentsTableView() : AttachmentsTableView(CGRectZero) {}
    explicit AttachmentsTableView(CGRect frame);
    ~AttachmentsTableView() override;

    AttachmentsTableViewDataSource* attachmentsDataSource() const { return _attachmentsDataSource; }
    void setAttachmentsDataSource(AttachmentsTableViewDataSource* source) { _attachmentsDataSource = source; }
    NSIndexPath* indexPathForContextMenu() const { return _indexPathForContextMenu.get(); }

    bool canBecomeFirstResponder() override { return true; }
    bool canPerformAction_withSender(SEL action, NSObject* sender) override;
    void handleLongPressGesture(NSObject* recognizer);
    void copy_(NSObject* sender);
    void paste_(NSObject* sender);
    void delete_(NSObject* sender);
    void menuControllerDidHide(NSNotification* notification);

private:
    Ref<NSIndexPath> _indexPathForContextMenu;
    AttachmentsTableViewDataSource* _attachmentsDataSource = nullptr;
};
