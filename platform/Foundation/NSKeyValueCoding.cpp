/*
 * Reads a value by key, either from a dictionary or by sending the object a message named after
 * the key, and boxes a plain result according to its type code. The lookup and the signature check
 * come before the send, so a missing or unsuitable method raises instead of being called.
 */
#include "platform/Foundation/NSKeyValueCoding.h"

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSNumber.h"

id valueForKey(NSObject* object, NSString* key) {
    if (!object)
        return nullptr;
    if (auto* dictionary = cast<NSDictionary>(object))
        return dictionary->objectForKey(key);
    std::string selector = key ? key->UTF8String() : std::string();
    Method* method = methodForSelector(object, selector);
    // The first type character is the result and "@:" stands for receiver and selector, so "q@:"
    // passes while "v@:@", which takes an argument, raises.
    if (!method || method->types().substr(1) != "@:") {
        NSException::raise_format(NSUndefinedKeyException, NS("[<%s %p> valueForUndefinedKey:]: no value for the key %@"),
                                  object->objectClass()->name(), static_cast<const void*>(object), key);
    }
    MessageResult result = sendMessageForAnyResult(object, selector);
    switch (result.type) {
    case '@': return result.object;
    case 'B': return NSNumber::numberWithBool(result.integer != 0);
    case 'c': case 's': case 'i': case 'q': return NSNumber::numberWithLongLong(static_cast<long long>(result.integer));
    case 'C': case 'S': case 'I': case 'Q': return NSNumber::numberWithUnsignedLongLong(result.integer);
    case 'f': return NSNumber::numberWithFloat(static_cast<float>(result.real));
    case 'd': return NSNumber::numberWithDouble(result.real);
    // Reached for a result that cannot be boxed, such as that of "v@:"; the method has already run
    // by then.
    default:
        NSException::raise_format(NSUndefinedKeyException, NS("[<%s %p> valueForKey:]: the value for the key %@ is not an object"),
                                  object->objectClass()->name(), static_cast<const void*>(object), key);
    }
}
