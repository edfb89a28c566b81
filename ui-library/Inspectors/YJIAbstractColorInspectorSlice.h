#pragma once
// A slice that shows and sets one colour of its appropriate objects. Subclasses read and write
// the colour of one object; the slice collects the colours as the value it shows and applies a
// colour picked in its pane to every appropriate object as one change of the inspector's.
#include <vector>

#include "styled-text/Color/HVColor.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"

class YJIAbstractColorInspectorSlice : public YJIInspectorSlice {
    VORN_DECLARE_CLASS(YJIAbstractColorInspectorSlice)
public:
    using YJIInspectorSlice::YJIInspectorSlice;

    // Null for no colour.
    virtual Ref<HVColor> colorForObject(NSObject* object);
    virtual void setColor_forObject(HVColor* color, NSObject* object);

    // Whether the colour pane offers no colour.
    bool allowsNone() const { return _allowsNone; }
    void setAllowsNone(bool allowsNone) { _allowsNone = allowsNone; }
    HVColor* defaultColor() const { return _defaultColor; }
    // Colours are values that never change, so keeping the colour is keeping a copy.
    void setDefaultColor(HVColor* color) { _defaultColor = color; }

    // The colours of the appropriate objects as the last update read them, one per object;
    // null stands for no colour.
    const std::vector<Ref<HVColor>>& selectionValue() const { return _selectionValue; }
    void updateInterfaceFromInspectedObjects(NSUInteger reason) override;
    // What the colour pane does with the colour picked in it.
    void colorPicked(HVColor* color);

private:
    bool _allowsNone = false;
    Ref<HVColor> _defaultColor;
    std::vector<Ref<HVColor>> _selectionValue;
};
