/*
 * Raises the exception for a target or argument that fails the cast in typed(), giving "nil" as
 * the class of a null object.
 */
#include "platform/Foundation/Selector.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"

void Selector::raiseUnrecognized(NSObject* object, const std::string& name) {
    NSException::raise_format(NSInvalidArgumentException, NS("-[%s %s]: unrecognized selector sent to instance %p"),
                              object ? object->objectClass()->name().c_str() : "nil", name.c_str(),
                              static_cast<void*>(object));
}
