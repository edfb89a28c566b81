/*
 * Makes the well built by the base class editable as soon as the view loads.
 */
#include "ui-library/iPad/Inspectors/YJIEditableTextWellInspectorSlice.h"

VORN_DEFINE_CLASS(YJIEditableTextWellInspectorSlice, YJIActionInspectorSlice)

void YJIEditableTextWellInspectorSlice::viewDidLoad() {
    YJIActionInspectorSlice::viewDidLoad();
    textWell()->setEditable(true);
}
