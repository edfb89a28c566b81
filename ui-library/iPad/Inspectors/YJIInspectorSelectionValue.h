#pragma once
// The value that colour pickers and slices pass around: one value, or the several values of a
// mixed selection.
#include "platform/Foundation/NSArray.h"

class YJIInspectorSelectionValue : public NSObject {
    VORN_DECLARE_CLASS(YJIInspectorSelectionValue)
public:
    YJIInspectorSelectionValue() : _values(make<NSArray>()) {}
    // A list of the value alone, empty for none.
    static Ref<YJIInspectorSelectionValue> selectionValueWithValue(NSObject* value);
    static Ref<YJIInspectorSelectionValue> selectionValueWithValues(NSArray* values);

    NSArray* values() const { return _values; }
    // None for an empty list.
    NSObject* firstValue() const;

private:
    Ref<NSArray> _values;
};
