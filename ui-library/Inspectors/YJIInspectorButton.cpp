/*
 * Supplies the class definition for the button whose header holds all of its own code.
 */
#include "ui-library/Inspectors/YJIInspectorButton.h"

VORN_DEFINE_CLASS(YJIInspectorButton, UIButton)
