/*
 * Wraps a selection in a list that starts empty and stays so for null input, which lets firstValue
 * read the count without a null check.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorSelectionValue.h"

VORN_DEFINE_CLASS(YJIInspectorSelectionValue, NSObject)

Ref<YJIInspectorSelectionValue> YJIInspectorSelectionValue::selectionValueWithValue(NSObject* value) {
    Ref<YJIInspectorSelectionValue> selection = make<YJIInspectorSelectionValue>();
    if (value)
        selection->_values = NSArray::arrayWithObjects({value});
    return selection;
}

Ref<YJIInspectorSelectionValue> YJIInspectorSelectionValue::selectionValueWithValues(NSArray* values) {
    Ref<YJIInspectorSelectionValue> selection = make<YJIInspectorSelectionValue>();
    // The copy keeps the selection fixed even if the caller's array is mutable and changes later.
    if (values)
        selection->_values = cast<NSArray>(values->copy());
    return selection;
}

NSObject* YJIInspectorSelectionValue::firstValue() const {
    return _values->count() > 0 ? _values->objectAtIndex(0) : nullptr;
}
