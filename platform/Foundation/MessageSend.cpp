/*
 * Finds operations by name and checks them before they are called. The lookups first make sure
 * that the platform classes' own methods are registered, then read the method tables.
 * methodForSend adds the signature check, so that the templates in the header can call the
 * implementation through its own function type. Mismatches end in NSInvalidArgumentException.
 */
#include "platform/Foundation/MessageSend.h"

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSString.h"

namespace {

// The platform classes' own operations that the system sends by name.
bool registerPlatformMethods() {
    registerMethod<&NSObject::description>(NSObject::classObject(), "description");
    registerMethod<&NSObject::isEqual>(NSObject::classObject(), "isEqual:");
    registerMethod<&NSObject::hash>(NSObject::classObject(), "hash");
    registerMethod<&NSString::compare>(NSString::classObject(), "compare:");
    registerMethod<&NSString::caseInsensitiveCompare>(NSString::classObject(), "caseInsensitiveCompare:");
    registerMethod<&NSString::localizedCaseInsensitiveCompare>(NSString::classObject(), "localizedCaseInsensitiveCompare:");
    registerMethod<&NSNumber::compare>(NSNumber::classObject(), "compare:");
    registerMethod<&NSDate::compare>(NSDate::classObject(), "compare:");
    // Only the classes that have a mutable form answer mutableCopy.
    for (Class* cls : {NSString::classObject(), NSArray::classObject(), NSDictionary::classObject(),
                       NSSet::classObject(), NSData::classObject()})
        registerMethod<&NSObject::mutableCopy>(cls, "mutableCopy");
    // The value carries no news; it gives ensurePlatformMethods something to initialize its static
    // with.
    return true;
}

// A function-local static is initialized once, on the first call, even when several threads arrive
// together. Registration therefore happens before the first lookup and does not depend on load
// order.
void ensurePlatformMethods() { [[maybe_unused]] static const bool registered = registerPlatformMethods(); }

}  // namespace

Ref<NSString> NSStringFromSelector(SEL selector) { return NSString::stringWithUTF8String(selector); }

Method* methodForSelector(NSObject* receiver, SEL selector) {
    ensurePlatformMethods();
    return receiver ? receiver->objectClass()->instanceMethod(selector) : nullptr;
}

// Asks for each class's own methods, since instanceMethod would also find inherited ones and hide
// which class holds the implementation. A null cls, or a chain without the selector, gives null.
Class* classImplementingSelector(Class* cls, SEL selector) {
    ensurePlatformMethods();
    for (; cls; cls = cls->superclass()) {
        if (cls->ownInstanceMethod(selector))
            return cls;
    }
    return nullptr;
}

bool respondsToSelector(NSObject* receiver, SEL selector) { return methodForSelector(receiver, selector) != nullptr; }

namespace vorn_messaging {

// The argument must not be null, as its class is named in the message; the callers in the header
// let null objects through or have a receiver.
void raiseWrongArgumentClass(NSObject* argument, const char* expected) {
    NSException::raise_format(NSInvalidArgumentException, NS("an operation sent by name expected a %s and got a %s"),
                              expected, argument->objectClass()->name());
}

void raiseUnknownSignature(NSObject* receiver, const Method* method) {
    NSException::raise_format(NSInvalidArgumentException, NS("-[%s %s]: unknown signature %s"),
                              receiver->objectClass()->name(), method->name(), method->types());
}

// The receiver must not be null: the lookup would give no method, and the message then reads the
// receiver's class. sendMessage answers a null receiver before it gets here.
Method* methodForSend(NSObject* receiver, SEL selector, char returnCode, const std::string& argumentTypes) {
    Method* method = methodForSelector(receiver, selector);
    if (!method) {
        NSException::raise_format(NSInvalidArgumentException, NS("-[%s %s]: the class has no operation of that name"),
                                  receiver->objectClass()->name(), selector);
    }
    const std::string& types = method->types();
    // The first code is the result and the rest are the arguments. For a method typed "B@:@",
    // returnCode must be 'B' or 0, and argumentTypes must be exactly "@:@". Nothing is converted,
    // so an int sent where a 64-bit integer is expected is refused.
    if ((returnCode && types[0] != returnCode) || std::string_view(types).substr(1) != argumentTypes) {
        // A returnCode of 0 asks for no particular result and is printed as '?', since a zero
        // character would be unreadable in the message.
        NSException::raise_format(NSInvalidArgumentException, NS("-[%s %s]: sent with the signature %c%s to %s"),
                                  receiver->objectClass()->name(), selector, returnCode ? returnCode : '?',
                                  argumentTypes, types);
    }
    return method;
}

}  // namespace vorn_messaging
