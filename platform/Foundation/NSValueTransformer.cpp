/*
 * Keeps a process-wide table of transformers by name behind one lock, and supplies the base
 * transformer, which hands values through unchanged. The reverse direction asks
 * allowsReverseTransformation and then calls transformedValue, both virtual, so a subclass that
 * overrides just those two gets its reverse from them.
 */
#include "platform/Foundation/NSValueTransformer.h"

#include <mutex>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"

VORN_DEFINE_CLASS(NSValueTransformer, NSObject)

namespace {

std::mutex registryLock;

NSMutableDictionary* registry() {
    // The owning reference is given up, so static destruction at exit does not take the table from
    // late callers.
    static NSMutableDictionary* const transformers = NSMutableDictionary::dictionary().leakRef();
    return transformers;
}

}  // namespace

void NSValueTransformer::setValueTransformer_forName(NSValueTransformer* transformer, NSString* name) {
    if (!name)
        NSException::raise(NSInvalidArgumentException, NS("a value transformer needs a name"));
    std::lock_guard guard(registryLock);
    if (transformer)
        registry()->setObject_forKey(transformer, name);
    else
        registry()->removeObjectForKey(name);
}

Ref<NSValueTransformer> NSValueTransformer::valueTransformerForName(NSString* name) {
    if (!name)
        return nullptr;
    std::lock_guard guard(registryLock);
    // The Ref is built while the lock is held; otherwise another thread could replace the name and
    // drop the last reference between the lookup and the retain.
    return Ref<NSValueTransformer>(cast<NSValueTransformer>(registry()->objectForKey(name)));
}

Class* NSValueTransformer::transformedValueClass() { return NSObject::classObject(); }

bool NSValueTransformer::allowsReverseTransformation() { return true; }

id NSValueTransformer::transformedValue(NSObject* value) { return value; }

id NSValueTransformer::reverseTransformedValue(NSObject* value) {
    if (!allowsReverseTransformation())
        NSException::raise_format(NSInvalidArgumentException, NS("%@ does not reverse its transformation"),
                                  objectClass()->nameString());
    return transformedValue(value);
}
