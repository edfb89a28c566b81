/*
 * Supplies the class definition; the behaviour is inline or inherited.
 */
#include "ui-library/Inspectors/YJIEditableTextWellInspectorSlice.h"

VORN_DEFINE_CLASS(YJIEditableTextWellInspectorSlice, YJIActionInspectorSlice)
