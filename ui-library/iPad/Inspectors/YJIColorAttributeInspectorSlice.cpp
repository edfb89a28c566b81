/*
 * Shows the first colour of the inherited selection value in a well whose tap runs the inherited
 * showDetails. The well lives only as long as the view, so updates skip it when it is null.
 * Colours flow one way here, from the selection value to the well.
 */
#include "ui-library/iPad/Inspectors/YJIColorAttributeInspectorSlice.h"

VORN_DEFINE_CLASS(YJIColorAttributeInspectorSlice, YJIAbstractColorInspectorSlice)

void YJIColorAttributeInspectorSlice::loadView() {
    Ref<YJIColorAttributeInspectorWell> well = make<YJIColorAttributeInspectorWell>(CGRectMake(0, 0, 100, 46));
    well->setStyle(YJIInspectorTextWellStyleLabelAndValue);
    well->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    well->setCornerType(YJIInspectorWellCornerTypeLargeRadius);
    well->setBackgroundType(YJIInspectorWellBackgroundTypeButton);
    well->setLabel(title());
    well->addTarget_action_forControlEvents(this, "showDetails:", UIControlEventTouchUpInside);
    _textWell = well;
    setView(well);
}

void YJIColorAttributeInspectorSlice::viewDidUnload() {
    _textWell = nullptr;
    YJIAbstractColorInspectorSlice::viewDidUnload();
}

void YJIColorAttributeInspectorSlice::updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) {
    // The base goes first because it refreshes the selection value read below; otherwise the well
    // would show the previous colour.
    YJIAbstractColorInspectorSlice::updateInterfaceFromInspectedObjects(reason);
    if (_textWell)
        _textWell->setColor(cast<HVColor>(selectionValue()->firstValue()));
}
