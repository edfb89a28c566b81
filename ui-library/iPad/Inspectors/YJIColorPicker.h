#pragma once
// One way of choosing a colour inside the colour pane. A picker is handed the selection, tells
// how faithfully it can show it, and reports a new colour by sending "changeColor:" to its
// target through the application, with itself (or the swatch tapped in it) as sender.
#include "platform/Foundation/MessageSend.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSelectionValue.h"
#include "ui-toolkit/ViewControllers/YJIViewController.h"

class HVColor;
class YJIColorInspectorPane;

enum YJIColorPickerFidelity : NSUInteger {
    YJIColorPickerFidelityNone = 0,
    // After converting the colour into the picker's own space.
    YJIColorPickerFidelityConverted = 1,
    YJIColorPickerFidelityExact = 2,
};

class YJIColorPicker : public YJIViewController {
    VORN_DECLARE_CLASS(YJIColorPicker)
public:
    using YJIViewController::YJIViewController;

    // Not held.
    NSObject* target() const { return _target; }
    void setTarget(NSObject* target) { _target = target; }
    YJIInspectorSelectionValue* selectionValue() const { return _selectionValue; }
    virtual void setSelectionValue(YJIInspectorSelectionValue* value) { _selectionValue = value; }
    // The selection's colour, null for none.
    HVColor* selectionColor() const;

    // A fixed word of each concrete picker.
    virtual NSString* identifier() const;
    virtual NSUInteger fidelityForSelectionValue(YJIInspectorSelectionValue* value);
    // Told by the colour pane as the user switches pickers, the old one first.
    virtual void wasDeselectedInColorInspectorPane(YJIColorInspectorPane*) {}
    virtual void wasSelectedInColorInspectorPane(YJIColorInspectorPane*) {}
    // Passes the change on to the target with the sender unchanged; without a target, to the
    // first responder above the picker that answers it.
    virtual void changeColor(NSObject* sender);

protected:
    // Sends "changeColor:" to the object through the application, logging when there is none or it
    // does not take it.
    static void sendChangeColor(NSObject* target, NSObject* sender);

private:
    NSObject* _target = nullptr;
    Ref<YJIInspectorSelectionValue> _selectionValue;
};
