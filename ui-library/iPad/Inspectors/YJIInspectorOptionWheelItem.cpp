/*
 * Supplies the class definition for the wheel's button-based item.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorOptionWheelItem.h"

VORN_DEFINE_CLASS(YJIInspectorOptionWheelItem, UIButton)
