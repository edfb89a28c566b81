/*
 * Switches a UIKit or Core Animation setting off around a caller's work by tying it to a local
 * guard object: the constructor turns the setting off, the work runs, and the destructor restores
 * it on return or on an exception. The conditional forms choose between that guarded path and a
 * plain call. The run loop helper stands apart and uses no guard.
 */
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/UIView.h"

namespace {

// Puts the view animations back on when it goes, however the work ended.
class AnimationsReenabler {
public:
    AnimationsReenabler() : _wereEnabled(UIView::areAnimationsEnabled()) {
        // When animations are already off, neither end touches them, so an inner guard cannot turn
        // them on under an outer one.
        if (_wereEnabled)
            UIView::setAnimationsEnabled(false);
    }
    ~AnimationsReenabler() {
        if (_wereEnabled)
            UIView::setAnimationsEnabled(true);
    }
    AnimationsReenabler(const AnimationsReenabler&) = delete;
    AnimationsReenabler& operator=(const AnimationsReenabler&) = delete;

private:
    bool _wereEnabled;
};

// Commits the transaction it began when it goes, however the work ended.
class ActionlessTransaction {
public:
    ActionlessTransaction() {
        CATransaction::begin();
        // Has to follow begin(), or the setting would land on the enclosing transaction.
        CATransaction::setDisableActions(true);
    }
    ~ActionlessTransaction() { CATransaction::commit(); }
    ActionlessTransaction(const ActionlessTransaction&) = delete;
    ActionlessTransaction& operator=(const ActionlessTransaction&) = delete;
};

}  // namespace

void YJIWithoutAnimating(const YJIWork& work) {
    AnimationsReenabler reenabler;
    work();
}

void YJIWithAnimationsDisabledIf(bool disabled, const YJIWork& work) {
    if (disabled)
        YJIWithoutAnimating(work);
    else
        work();
}

void YJIWithoutLayerActions(const YJIWork& work) {
    ActionlessTransaction transaction;
    work();
}

void YJIWithoutLayerActionsIf(bool disabled, const YJIWork& work) {
    if (disabled)
        YJIWithoutLayerActions(work);
    else
        work();
}

void YJIWithLayerActionsMatchingViewAnimations(const YJIWork& work) {
    YJIWithoutLayerActionsIf(!UIView::areAnimationsEnabled(), work);
}

void YJIRunRunLoopOnce() {
    Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
    // A deadline already passed keeps the loop from blocking for input.
    Ref<NSDate> past = NSDate::distantPast();
    (void)loop->runMode_beforeDate(NSDefaultRunLoopMode, past.get());
}
