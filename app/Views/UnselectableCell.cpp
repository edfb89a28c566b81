/*
 * Times a long press by hand and turns it into a Paste menu. A touch stores its time stamp and,
 * when there is a delegate, queues timePassed for HoldDuration later; that call shows the menu
 * unless the stamp has gone back to 0. Lifting or cancelling the touch zeroes the stamp and leaves
 * the queued call to find it so. Choosing Paste closes the menu and passes the request to the
 * delegate.
 */
#include "app/Views/UnselectableCell.h"

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UIEvent.h"
#include "platform/UIKit/UIMenuController.h"

VORN_DEFINE_CLASS(UnselectableCell, UITableViewCell)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool unselectableCellPasteRegistered =
    registerMethod<&UnselectableCell::paste>(UnselectableCell::classObject(), "paste:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

const Selector& pasteActionSelector() {
    // The check comes first so that a delegate without this method is passed over instead of being
    // sent a message it can't take.
    static const Selector selector("pasteActionCell:", [](NSObject* target, NSObject* argument) {
        if (respondsToSelector(target, "pasteActionCell:"))
            sendMessage<void>(target, "pasteActionCell:", argument);
    });
    return selector;
}

}  // namespace

UnselectableCell::UnselectableCell() : UnselectableCell(UITableViewCellStyleDefault, NS("UnselectableCell")) {}

UnselectableCell::UnselectableCell(UITableViewCellStyle style, NSString* reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {}

// Withdraws a timePassed call still waiting, so that none is left aimed at a destroyed cell.
UnselectableCell::~UnselectableCell() { NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget(this); }

bool UnselectableCell::canPerformAction_withSender(SEL action, NSObject*) { return action == "paste:"; }

void UnselectableCell::touchesBegan_withEvent(NSSet* touches, UIEvent*) {
    auto* touch = cast<UITouch>(touches->anyObject());
    _holdBegan = touch ? touch->timestamp() : 0;
    static const Selector timePassed("_timePassed", &UnselectableCell::timePassed);
    // The hold runs while the touch is tracked, in the loop's tracking mode.
    if (_delegate)
        performSelector_withObject_afterDelay_inModes(this, timePassed, nullptr, HoldDuration,
                                                      NSArray::arrayWithObject(NSRunLoopCommonModes).get());
}

void UnselectableCell::touchesEnded_withEvent(NSSet*, UIEvent*) { _holdBegan = 0; }

void UnselectableCell::touchesCancelled_withEvent(NSSet*, UIEvent*) { _holdBegan = 0; }

void UnselectableCell::timePassed() {
    if (_holdBegan == 0)
        return;
    // Comes before the menu is shown, because the menu asks the responder chain, starting at the
    // first responder, which actions it may offer through canPerformAction_withSender.
    becomeFirstResponder();
    UIMenuController* menu = UIMenuController::sharedMenuController();
    menu->setTargetRect_inView(bounds(), this);
    menu->setMenuVisible_animated(true, true);
}

void UnselectableCell::paste(NSObject*) {
    // The window of this platform takes no first responder: giving it up closes the menu alike.
    resignFirstResponder();
    UIMenuController::sharedMenuController()->setMenuVisible_animated(false, false);
    if (_delegate)
        performSelector_withObject_afterDelay(_delegate, pasteActionSelector(), nullptr, 0);
}
