/*
 * Reads a string as CGFloat through floatValue; null gives 0.
 */
#include "foundation/OpenStepExtensions/NSString+TQCGTypeExtensions.h"

CGFloat cgFloatValue(NSString* self) { return self ? self->floatValue() : 0; }
