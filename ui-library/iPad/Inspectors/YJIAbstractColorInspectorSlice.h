#pragma once
// A slice that shows and sets one colour of its appropriate objects and opens the colour pane as
// its detail pane. Subclasses read and write the colour of one object. While a slider is dragged
// the changes are continuous: the first opens the inspector's change bracket and the next final
// change closes it, each change setting the colour on every object as one change group.
#include "styled-text/Color/HVColor.h"
#include "ui-library/iPad/Inspectors/YJIColorInspectorPaneParentSlice.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSelectionValue.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"

class YJIAbstractColorInspectorSlice : public YJIInspectorSlice, public YJIColorInspectorPaneParentSlice {
    VORN_DECLARE_CLASS(YJIAbstractColorInspectorSlice)
public:
    using YJIInspectorSlice::YJIInspectorSlice;

    // Null for no colour.
    virtual Ref<HVColor> colorForObject(NSObject* object);
    virtual void setColor_forObject(HVColor* color, NSObject* object);

    // The colours of the appropriate objects that have one; the first is shown.
    YJIInspectorSelectionValue* selectionValue() const override { return _selectionValue; }
    bool inContinuousChange() const { return _inContinuousChange; }
    bool allowsNone() const override { return _allowsNone; }
    void setAllowsNone(bool allowsNone) override { _allowsNone = allowsNone; }
    HVColor* defaultColor() const override { return _defaultColor; }
    // Colours never change once made, so keeping the colour is keeping a copy.
    void setDefaultColor(HVColor* color) override { _defaultColor = color; }

    // The sender answers YJIColorValue.
    void changeColor(NSObject* sender) override;
    void showDetails(NSObject* sender) override;
    void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) override;

private:
    Ref<YJIInspectorSelectionValue> _selectionValue = make<YJIInspectorSelectionValue>();
    bool _inContinuousChange = false;
    bool _allowsNone = false;
    Ref<HVColor> _defaultColor;
};
