#pragma once
// What the colour pane asks of the slice that opened it.
#include "platform/Foundation/NSObject.h"

class HVColor;
class YJIInspectorSelectionValue;

class YJIColorInspectorPaneParentSlice {
public:
    virtual ~YJIColorInspectorPaneParentSlice() = default;
    // The sender answers YJIColorValue.
    virtual void changeColor(NSObject* sender) = 0;
    virtual bool allowsNone() const = 0;
    virtual void setAllowsNone(bool allowsNone) = 0;
    // The colour to hand out when the user leaves "no colour"; null for white.
    virtual HVColor* defaultColor() const = 0;
    virtual void setDefaultColor(HVColor* color) = 0;
    virtual YJIInspectorSelectionValue* selectionValue() const = 0;
};
