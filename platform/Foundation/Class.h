#pragma once
// The runtime class of an object: its name, its superclass, the registry that finds a class by
// name (model files, archives and restorable screens name classes), a way to make an instance
// by name, and a table of replaceable operations.
//
// C++ cannot swap a method's code at run time, so an operation that other code may replace is
// looked up in its class's method table and called through a function pointer; the operation's
// owner registers its implementation there with registerMethod (MessageSend.h).
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Foundation/KeyValueProperty.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSObject.h"

// An operation's implementation, cast back to its real function type before the call.
using IMP = void (*)();

template <class F>
IMP toIMP(F* function) {
    return reinterpret_cast<IMP>(function);
}
template <class F>
F* fromIMP(IMP imp) {
    return reinterpret_cast<F*>(imp);
}

class Method {
public:
    Method(std::string name, IMP implementation, std::string types)
        : _name(std::move(name)), _implementation(implementation), _types(std::move(types)) {}

    const std::string& name() const { return _name; }
    const std::string& types() const { return _types; }
    IMP implementation() const { return _implementation.load(std::memory_order_acquire); }
    // Answers the implementation it replaced.
    IMP setImplementation(IMP implementation) {
        return _implementation.exchange(implementation, std::memory_order_acq_rel);
    }

private:
    std::string _name;
    std::atomic<IMP> _implementation;
    std::string _types;
};

class Class final : public NSObject {
    VORN_DECLARE_CLASS(Class)
public:
    using Factory = id (*)();

    // Makes and registers a class; the registry keeps it for the life of the process. A name
    // that is already taken raises NSInternalInconsistencyException: a programmer error.
    static Class* create(std::string_view name, Class* superclass, Factory factory);
    // The registered class of that name, or null.
    static Class* named(std::string_view name);
    static Class* named(NSString* name);

    const std::string& name() const { return _name; }
    Ref<NSString> nameString();
    Class* superclass() const { return _superclass; }
    bool isSubclassOfClass(const Class* other) const;
    // A new instance made by the class's default constructor, or null for classes without one.
    id createInstance() const;

    bool isClassObject() const override { return true; }
    Ref<NSString> description() override;

    // The class's own or inherited method of that name, or null.
    Method* instanceMethod(std::string_view name) const;
    // The class's own method of that name, or null.
    Method* ownInstanceMethod(std::string_view name) const;
    // Adds a method of the class's own with another method's implementation and signature (an
    // override that replaces an inherited operation); false when the class already has one of
    // that name. New implementations come in through registerMethod (MessageSend.h) alone, which
    // stores them in the one function form their signature describes.
    bool addMethod(std::string_view name, const Method* implementation);

    // Key-value coding: adds the class's own properties (a later one of the same name replaces
    // an earlier one), and finds the class's own or inherited property of a name, or null.
    void addProperties(std::initializer_list<KeyValueProperty> properties);
    const KeyValueProperty* propertyNamed(std::u16string_view name) const;

private:
    template <auto F>
    friend bool registerMethod(Class* cls, std::string_view selector);

    Class(std::string_view name, Class* superclass, Factory factory);
    bool addMethod(std::string_view name, IMP implementation, std::string_view types);

    std::string _name;
    Class* _superclass;
    Factory _factory;
    mutable std::mutex _methodsLock;
    std::vector<std::unique_ptr<Method>> _methods;
    mutable std::mutex _propertiesLock;
    std::map<std::u16string, KeyValueProperty, std::less<>> _properties;
};

namespace vorn_detail {
template <class T>
id makeDefault() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        return make<T>();
    else
        return nullptr;
}
}  // namespace vorn_detail

// Defines the runtime class declared with VORN_DECLARE_CLASS and registers it at load time.
#define VORN_DEFINE_CLASS(Name, Super)                                                 \
    Class* Name::classObject() {                                                       \
        static Class* const cls = Class::create(#Name, Super::classObject(),           \
                                                &vorn_detail::makeDefault<Name>);      \
        return cls;                                                                    \
    }                                                                                  \
    Class* Name::objectClass() const { return Name::classObject(); }                   \
    VORN_LOAD_TIME_REGISTRATION_BEGIN                                                  \
    [[maybe_unused]] static Class* const vorn_registered_##Name = Name::classObject(); \
    VORN_LOAD_TIME_REGISTRATION_END
