#include "platform/Foundation/NSObject.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSString.h"

NSObject::~NSObject() = default;

Class* NSObject::classObject() {
    static Class* const cls = Class::create("NSObject", nullptr, &vorn_detail::makeDefault<NSObject>);
    return cls;
}

Class* NSObject::objectClass() const { return classObject(); }

[[maybe_unused]] static Class* const vorn_registered_NSObject = NSObject::classObject();

bool NSObject::isKindOfClass(const Class* cls) const {
    return cls && objectClass()->isSubclassOfClass(cls);
}

bool NSObject::isMemberOfClass(const Class* cls) const { return objectClass() == cls; }

Ref<NSString> NSObject::description() {
    return NSString::stringWithFormat(NS("<%s: %p>"), objectClass()->name().c_str(), static_cast<void*>(this));
}

Ref<NSString> NSObject::descriptionWithLocale_indent(NSObject*, NSUInteger) { return description(); }

bool NSObject::isEqual(NSObject* other) { return this == other; }

NSUInteger NSObject::hash() {
    auto address = reinterpret_cast<uintptr_t>(this);
    return static_cast<NSUInteger>(address ^ (address >> 32));
}

id NSObject::copy() {
    NSException::raise(NSInvalidArgumentException,
                       NSString::stringWithFormat(NS("-[%s copy]: the class cannot be copied"),
                                                  objectClass()->name().c_str()));
}

id NSObject::mutableCopy() {
    NSException::raise(NSInvalidArgumentException,
                       NSString::stringWithFormat(NS("-[%s mutableCopy]: the class has no mutable form"),
                                                  objectClass()->name().c_str()));
}
