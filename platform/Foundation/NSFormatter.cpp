/*
 * Supplies the neutral answers a formatter gives until a subclass overrides them: no text, no
 * value read, and typed text accepted.
 */
#include "platform/Foundation/NSFormatter.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSFormatter, NSObject)

Ref<NSString> NSFormatter::stringForObjectValue(NSObject*) { return nullptr; }

// Goes through the virtual call, so a subclass that overrides only stringForObjectValue gets
// matching editing text.
Ref<NSString> NSFormatter::editingStringForObjectValue(NSObject* object) { return stringForObjectValue(object); }

bool NSFormatter::getObjectValue_forString_errorDescription(id*, NSString*, Ref<NSString>*) { return false; }

bool NSFormatter::isPartialStringValid_proposedSelectedRange_originalString_originalSelectedRange_errorDescription(
    Ref<NSString>*, NSRange*, NSString*, NSRange, Ref<NSString>*) {
    return true;
}

void NSFormatter::encodeWithCoder(NSCoder*) {}

bool NSFormatter::initWithCoder(NSCoder*) { return true; }
