/*
 * Stores a CGFloat as a double number and reads one back from number objects.
 */
#include "foundation/OpenStepExtensions/NSNumber+TQCGTypeExtensions.h"

#include "platform/Foundation/MessageSend.h"

Ref<NSNumber> NSNumber_TQCGTypeExtensions::numberWithCGFloat(CGFloat value) { return NSNumber::numberWithDouble(value); }

CGFloat cgFloatValue(NSObject* self) {
    if (auto* number = cast<NSNumber>(self))
        return number->doubleValue();
    // Objects of other kinds give only float precision here.
    return sendMessage<float>(self, "floatValue");
}
