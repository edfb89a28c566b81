/*
 * Answers through the method table: load-time registration ties a function to each supported
 * class, and accessibilityValue() sends the message that finds it.
 */
#include "outline-types/DataTypes/NSObject+ZWAccessibilityValue.h"

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSAttributedString.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"

namespace {

id itself(NSObject* self) { return self; }
// Hands on the plain string, leaving the attributes behind.
id textOf(NSAttributedString* self) { return self->string(); }

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool registered = [] {
    // Numbers are values on the platform; here NSNumber is a class of its own.
    for (Class* cls : {NSValue::classObject(), NSNumber::classObject(), NSString::classObject()})
        registerMethod<&itself>(cls, "accessibilityValue");
    registerMethod<&textOf>(NSAttributedString::classObject(), "accessibilityValue");
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END

}  // namespace

id accessibilityValue(NSObject* self) { return sendMessage<id>(self, "accessibilityValue"); }
