#pragma once
// A labeled row with a switch at its right edge. Flipping the switch sends the switch action to
// the target with the cell. A switch row never shows a placeholder.
#include <string>

#include "app/Classes/Editors/LabeledValueCell.h"
#include "platform/UIKit/UISwitch.h"

class LabeledSwitchCell : public LabeledValueCell {
    VORN_DECLARE_CLASS(LabeledSwitchCell)
public:
    // The switch's right edge stays this far from the cell's.
    static constexpr CGFloat SwitchRightMargin = 8;

    explicit LabeledSwitchCell(CGRect frame = CGRectZero);

    bool switchValue() const { return _switchView->isOn(); }
    // Without animation.
    void setSwitchValue(bool on) { _switchView->setOn_animated(on, false); }
    NSObject* target() const { return _target; }
    void setTarget(NSObject* target) { _target = target; }
    const std::string& switchAction() const { return _switchAction; }
    void setSwitchAction(SEL action) { _switchAction = action; }
    UISwitch* switchView() const { return _switchView.get(); }

    Ref<NSString> valuePlaceholder() const override;
    // The switch's touch-up-inside handler.
    void switchSwitched(NSObject* sender);

private:
    Ref<UISwitch> _switchView;
    NSObject* _target = nullptr;
    std::string _switchAction;
};
