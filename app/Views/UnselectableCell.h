#pragma once
// A table row that never shows a selection. Holding a finger on it for a second makes it the
// first responder and shows the edit menu with Paste alone; choosing Paste asks the delegate
// (the list screen) to perform "pasteActionCell:" on the next turn of the run loop. The hold is
// timed on the run loop's clock, so tests step it.
#include "platform/UIKit/UITableViewCell.h"

class UnselectableCell : public UITableViewCell {
    VORN_DECLARE_CLASS(UnselectableCell)
public:
    static constexpr NSTimeInterval HoldDuration = 1.0;

    // The default style with the reuse identifier "UnselectableCell".
    UnselectableCell();
    UnselectableCell(UITableViewCellStyle style, NSString* reuseIdentifier);
    ~UnselectableCell() override;

    // Not held: the list screen that performs the paste.
    NSObject* delegate() const { return _delegate; }
    void setDelegate(NSObject* delegate) { _delegate = delegate; }

    void setSelected_animated(bool, bool) override {}
    bool canBecomeFirstResponder() override { return true; }
    bool canPerformAction_withSender(SEL action, NSObject* sender) override;
    void paste(NSObject* sender);

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet*, UIEvent*) override {}
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;

private:
    void timePassed();

    NSObject* _delegate = nullptr;
    // The time stamp of the touch that began a hold; 0 while no hold is under way.
    NSTimeInterval _holdBegan = 0;
};
