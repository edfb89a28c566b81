/*
 * Raises the exception for a value whose class does not fit the property being set.
 */
#include "platform/Foundation/KeyValueCoding.h"

// The value's class is read for the message, so value must not be null; unboxKeyValue handles null
// before it calls this.
void vorn_detail::raiseWrongValueClass(NSObject* object, NSObject* value, NSString* key) {
    NSException::raise(NSInvalidArgumentException,
                       NSString::stringWithFormat(NS("[<%s %p> setValue:forKey:]: value of class %s for the key %@"),
                                                  object->objectClass()->name().c_str(), static_cast<void*>(object),
                                                  value->objectClass()->name().c_str(), key));
}
