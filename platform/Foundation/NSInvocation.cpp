/*
 * Looks up the target's method when constructed, raising if there is none, and keeps its type
 * signature so that invoke can check it before sending.
 */
#include "platform/Foundation/NSInvocation.h"

#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSInvocation, NSObject)

NSInvocation::NSInvocation(NSObject* target, SEL selector) : _target(target), _selector(selector) {
    Method* method = methodForSelector(target, selector);
    if (!method) {
        NSException::raise_format(NSInvalidArgumentException, NS("NSInvocation: %@ has no operation %s"),
                                  target ? target->objectClass()->nameString() : nullptr, selector);
    }
    _signature = method->types();
}

void NSInvocation::invoke() {
    // Skips the result type; what remains must be just target and selector, so "v@:" passes and
    // "v@:@" raises.
    if (_signature.substr(1) != "@:") {
        NSException::raise_format(NSInvalidArgumentException, NS("NSInvocation: %s takes arguments that were not set"),
                                  _selector);
    }
    _returnValue = sendMessageForAnyResult(_target, _selector);
}
