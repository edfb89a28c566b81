#include "platform/Foundation/Class.h"

#include <map>

#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSString.h"

namespace {

// Classes live for the whole process; the registry is never destroyed so that objects torn
// down late at exit can still ask for their class.
struct Registry {
    std::mutex lock;
    std::map<std::string, Class*, std::less<>> classes;
};

Registry& registry() {
    static Registry* const shared = new Registry;
    return *shared;
}

}  // namespace

VORN_DEFINE_CLASS(Class, NSObject)

Class::Class(std::string_view name, Class* superclass, Factory factory)
    : _name(name), _superclass(superclass), _factory(factory) {}

Class* Class::create(std::string_view name, Class* superclass, Factory factory) {
    Registry& shared = registry();
    std::unique_lock guard(shared.lock);
    if (shared.classes.contains(name)) {
        guard.unlock();
        // Usually raised while the program loads, where nothing catches it: say why first.
        Ref<NSString> reason = NSString::stringWithFormat(NS("two classes are named %s"), std::string(name).c_str());
        NSLog(NS("%@"), reason.get());
        NSException::raise(NSInternalInconsistencyException, reason);
    }
    auto* cls = new Class(name, superclass, factory);
    shared.classes.emplace(cls->_name, cls);
    return cls;
}

Class* Class::named(std::string_view name) {
    Registry& shared = registry();
    std::lock_guard guard(shared.lock);
    auto found = shared.classes.find(name);
    return found == shared.classes.end() ? nullptr : found->second;
}

Class* Class::named(NSString* name) { return name ? named(name->UTF8String()) : nullptr; }

Ref<NSString> Class::nameString() { return NSString::stringWithUTF8String(_name); }

bool Class::isSubclassOfClass(const Class* other) const {
    for (const Class* cls = this; cls; cls = cls->_superclass) {
        if (cls == other)
            return true;
    }
    return false;
}

id Class::createInstance() const { return _factory ? _factory() : nullptr; }

Ref<NSString> Class::description() { return nameString(); }

Method* Class::ownInstanceMethod(std::string_view name) const {
    std::lock_guard guard(_methodsLock);
    for (const auto& method : _methods) {
        if (method->name() == name)
            return method.get();
    }
    return nullptr;
}

Method* Class::instanceMethod(std::string_view name) const {
    for (const Class* cls = this; cls; cls = cls->_superclass) {
        if (Method* method = cls->ownInstanceMethod(name))
            return method;
    }
    return nullptr;
}

bool Class::addMethod(std::string_view name, const Method* implementation) {
    return addMethod(name, implementation->implementation(), implementation->types());
}

bool Class::addMethod(std::string_view name, IMP implementation, std::string_view types) {
    std::lock_guard guard(_methodsLock);
    for (const auto& method : _methods) {
        if (method->name() == name)
            return false;
    }
    _methods.push_back(std::make_unique<Method>(std::string(name), implementation, std::string(types)));
    return true;
}

void Class::addProperties(std::initializer_list<KeyValueProperty> properties) {
    std::lock_guard guard(_propertiesLock);
    for (const KeyValueProperty& property : properties)
        _properties.insert_or_assign(property.name, property);
}

const KeyValueProperty* Class::propertyNamed(std::u16string_view name) const {
    for (const Class* cls = this; cls; cls = cls->_superclass) {
        std::lock_guard guard(cls->_propertiesLock);
        auto found = cls->_properties.find(name);
        if (found != cls->_properties.end())
            return &found->second;
    }
    return nullptr;
}
