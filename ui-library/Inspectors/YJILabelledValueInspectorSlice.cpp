/*
 * Fills a single well from two answers of the subclass: the label, asked for when the view loads,
 * and a text per object, asked for at every update. The well exists only between loadView and
 * viewDidUnload, and updates outside that time do nothing. The base versions of both answers
 * raise, so a subclass must override them.
 */
#include "ui-library/Inspectors/YJILabelledValueInspectorSlice.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "ui-library/Inspectors/YJIInspectorSliceSupport.h"

VORN_DEFINE_CLASS(YJILabelledValueInspectorSlice, YJIInspectorSlice)

Ref<NSString> YJILabelledValueInspectorSlice::valueLabel() { KZRaiseAbstract(this, "valueLabel"); }

Ref<NSString> YJILabelledValueInspectorSlice::valueTextForObject(NSObject*) {
    KZRaiseAbstract(this, "valueTextForObject:");
}

void YJILabelledValueInspectorSlice::loadView() {
    // The member keeps the well typed for later updates, while the same object serves as the
    // slice's view.
    _valueWell = YJIMakeLabelledValueWell(valueLabel().get());
    setView(_valueWell);
}

void YJILabelledValueInspectorSlice::viewDidUnload() {
    // Letting go of the well here keeps an unloaded view from living on through this reference.
    _valueWell = nullptr;
    YJIInspectorSlice::viewDidUnload();
}

void YJILabelledValueInspectorSlice::updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason) {
    if (_valueWell)
        _valueWell->setText(
            YJISharedValueText(this, [this](NSObject* object) { return valueTextForObject(object); }).get());
}
