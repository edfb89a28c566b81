/*
 * Places a switch at the right of a labeled row and turns its touches into an action that carries
 * the cell instead of the switch. The constructor connects the switch to the handler by a selector
 * string, which has to match the one registered at load time.
 */
#include "app/Classes/Editors/LabeledSwitchCell.h"

#include <cmath>

#include "app/Classes/Editors/TargetAction.h"
#include "platform/Foundation/LoadTimeRegistration.h"

VORN_DEFINE_CLASS(LabeledSwitchCell, LabeledValueCell)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool labeledSwitchCellActionRegistered =
    registerMethod<&LabeledSwitchCell::switchSwitched>(LabeledSwitchCell::classObject(), "switchSwitched:");
VORN_LOAD_TIME_REGISTRATION_END

LabeledSwitchCell::LabeledSwitchCell(CGRect frame) : LabeledValueCell(frame), _switchView(make<UISwitch>()) {
    setOpaque(false);
    setAutoresizesSubviews(true);
    _switchView->sizeToFit();
    CGRect switchFrame = _switchView->frame();
    switchFrame.origin.x = frame.size.width - SwitchRightMargin - switchFrame.size.width;
    switchFrame.origin.y = std::floor((bounds().size.height - switchFrame.size.height) * 0.5);
    _switchView->setFrame(switchFrame);
    // Only the right margin is fixed, so a wider cell carries the switch along with its edge.
    _switchView->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin |
                                     UIViewAutoresizingFlexibleBottomMargin);
    _switchView->addTarget_action_forControlEvents(this, "switchSwitched:", UIControlEventTouchUpInside);
    addSubview(_switchView.get());
}

Ref<NSString> LabeledSwitchCell::valuePlaceholder() const { return NS(""); }

void LabeledSwitchCell::switchSwitched(NSObject*) {
    // The action may drop the last outside reference to this cell, for instance by reloading its
    // table; the hold keeps it alive for the redraw request below.
    Ref<LabeledSwitchCell> hold = this;
    sendActionToTarget(_switchAction, _target, this);
    setNeedsDisplay();
}
