#pragma once
// Key-value coding: reading and setting an object's properties by name. A class declares its
// properties once, in its source file:
//
//     VORN_PROPERTIES(TQMTask,
//         VORN_PROPERTY(name, &TQMTask::name, &TQMTask::setName),
//         VORN_READONLY_PROPERTY(flagged, &TQMTask::flagged))
//
// NSObject::valueForKey and setValue_forKey find a key in the class's table or its
// superclasses'. Scalars travel as NSNumber; setting null on a scalar property goes to
// setNilValueForKey, and setting an object of the wrong class raises.
#include <type_traits>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSNumber.h"

inline constexpr NSString* NSUndefinedKeyException = NS("NSUndefinedKeyException");

namespace vorn_detail {

template <class M>
struct MemberFunction;
template <class R, class C>
struct MemberFunction<R (C::*)()> {
    using Owner = C;
    using Value = R;
};
template <class R, class C>
struct MemberFunction<R (C::*)() const> {
    using Owner = C;
    using Value = R;
};
template <class C, class A>
struct MemberFunction<void (C::*)(A)> {
    using Owner = C;
    using Value = std::remove_cvref_t<A>;
};

template <class T>
id boxKeyValue(const T& value) {
    if constexpr (std::is_same_v<T, bool>)
        return NSNumber::numberWithBool(value);
    else if constexpr (std::is_enum_v<T>)
        return boxKeyValue(static_cast<std::underlying_type_t<T>>(value));
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return make<NSNumber>(static_cast<long long>(value), static_cast<int>(sizeof(T)));
    else if constexpr (std::is_integral_v<T>)
        return make<NSNumber>(static_cast<unsigned long long>(value));
    else if constexpr (std::is_same_v<T, float>)
        return NSNumber::numberWithFloat(value);
    else if constexpr (std::is_floating_point_v<T>)
        return NSNumber::numberWithDouble(value);
    else
        return id(value);
}

[[noreturn]] void raiseWrongValueClass(NSObject* object, NSObject* value, NSString* key);

template <class T>
struct PointeeOf {
    using Type = std::remove_pointer_t<T>;
};
template <class T>
struct PointeeOf<Ref<T>> {
    using Type = T;
};

template <class T>
T unboxKeyValue(NSObject* object, NSObject* value, NSString* key) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        auto* number = cast<NSNumber>(value);
        if (!value) {
            object->setNilValueForKey(key);
            return T{};
        }
        if (!number)
            raiseWrongValueClass(object, value, key);
        if constexpr (std::is_same_v<T, bool>)
            return number->boolValue();
        else if constexpr (std::is_enum_v<T> || (std::is_integral_v<T> && std::is_signed_v<T>))
            return static_cast<T>(number->longLongValue());
        else if constexpr (std::is_integral_v<T>)
            return static_cast<T>(number->unsignedLongLongValue());
        else
            return static_cast<T>(number->doubleValue());
    } else {
        using Pointee = typename PointeeOf<T>::Type;
        auto* typed = cast<Pointee>(value);
        if (value && !typed)
            raiseWrongValueClass(object, value, key);
        return typed;
    }
}

template <auto Getter>
id getKeyValue(NSObject* object) {
    using Traits = MemberFunction<decltype(Getter)>;
    auto* owner = static_cast<typename Traits::Owner*>(object);
    return boxKeyValue<std::remove_cvref_t<typename Traits::Value>>((owner->*Getter)());
}

template <auto Setter>
void setKeyValue(NSObject* object, NSObject* value, NSString* key) {
    using Traits = MemberFunction<decltype(Setter)>;
    auto* owner = static_cast<typename Traits::Owner*>(object);
    (owner->*Setter)(unboxKeyValue<typename Traits::Value>(object, value, key));
}

}  // namespace vorn_detail

#define VORN_PROPERTY(name, getter, setter) \
    KeyValueProperty{u"" #name, &vorn_detail::getKeyValue<getter>, &vorn_detail::setKeyValue<setter>}
#define VORN_READONLY_PROPERTY(name, getter) KeyValueProperty{u"" #name, &vorn_detail::getKeyValue<getter>, nullptr}

// Registers the class's key-value coding table at load time.
// A class may list properties in several sources, which may be compiled as one unit: each list's
// flag takes a name of its own from the unit's counter.
#define VORN_PROPERTIES(Name, ...) VORN_PROPERTIES_NAMED(Name, VORN_CONCAT(vorn_properties_##Name##_, __COUNTER__), __VA_ARGS__)
#define VORN_PROPERTIES_NAMED(Name, flag, ...)                     \
    VORN_LOAD_TIME_REGISTRATION_BEGIN                              \
    [[maybe_unused]] static const bool flag =                      \
        (Name::classObject()->addProperties({__VA_ARGS__}), true); \
    VORN_LOAD_TIME_REGISTRATION_END
