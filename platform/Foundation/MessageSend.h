#pragma once
// Operations sent by name: a selector names an operation ("compare:"), a class's method table
// maps the name to an implementation and its type signature, and a send looks the name up on
// the receiver's class and calls the implementation.
//
// Every implementation is stored in one canonical C++ form, which its signature spells out:
// the receiver as NSObject*, object arguments as NSObject*, object results as id, enums as
// their underlying integer, other integers by width and signedness. registerMethod<F> wraps a
// member function or a free function taking the receiver first into that form, and a send
// checks the signature before it calls, so an implementation is always called through its own
// function type. Signature codes: v void, @ object, B bool, c/C 8-bit, s/S 16-bit, i/I 32-bit,
// q/Q 64-bit, f float, d double, * C string, ^ pointer; the return code comes first, then "@:"
// for the receiver and the operation, then one code per argument.
//
// An operation registered by a group of extra operations exists once that group's code is
// linked into the program.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Foundation/Class.h"

class NSString;

using SEL = std::string_view;

Ref<NSString> NSStringFromSelector(SEL selector);

namespace vorn_messaging {

template <class T>
struct ObjectType {
    static constexpr bool value = false;
};
template <class T>
    requires std::is_base_of_v<NSObject, T>
struct ObjectType<T*> {
    static constexpr bool value = true;
    using Object = T;
};
template <class T>
struct ObjectType<Ref<T>> {
    static constexpr bool value = true;
    using Object = T;
};
template <>
struct ObjectType<std::nullptr_t> {
    static constexpr bool value = true;
    using Object = NSObject;
};

template <class T>
auto scalarForm() {
    if constexpr (std::is_enum_v<T>) {
        return scalarForm<std::underlying_type_t<T>>();
    } else if constexpr (std::is_same_v<T, bool> || std::is_floating_point_v<T> || std::is_same_v<T, const char*>) {
        return std::type_identity<T>{};
    } else if constexpr (std::is_pointer_v<T>) {
        return std::type_identity<const void*>{};
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (sizeof(T) == 1)
            return std::type_identity<std::conditional_t<std::is_signed_v<T>, int8_t, uint8_t>>{};
        else if constexpr (sizeof(T) == 2)
            return std::type_identity<std::conditional_t<std::is_signed_v<T>, int16_t, uint16_t>>{};
        else if constexpr (sizeof(T) == 4)
            return std::type_identity<std::conditional_t<std::is_signed_v<T>, int32_t, uint32_t>>{};
        else
            return std::type_identity<std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>>{};
    } else {
        static_assert(sizeof(T) == 0, "a type that operations sent by name cannot carry");
    }
}

template <class T>
using ScalarForm = typename decltype(scalarForm<T>())::type;

// How an argument travels: objects as NSObject*, scalars in their canonical form.
template <class T, bool = ObjectType<T>::value>
struct Argument {
    using type = ScalarForm<T>;
    static type in(const T& value) { return static_cast<type>(value); }
    static T out(type value) { return static_cast<T>(value); }
};

[[noreturn]] void raiseWrongArgumentClass(NSObject* argument, const char* expected);
[[noreturn]] void raiseUnknownSignature(NSObject* receiver, const Method* method);

template <class T>
struct Argument<T, true> {
    using Object = typename ObjectType<T>::Object;
    using type = NSObject*;
    static type in(const T& value) { return static_cast<Object*>(value); }
    static T out(type value) {
        if constexpr (std::is_same_v<Object, NSObject>) {
            return value;
        } else {
            auto* object = cast<Object>(value);
            if (value && !object)
                raiseWrongArgumentClass(value, Object::classObject()->name().c_str());
            return object;
        }
    }
};

// How a result travels: objects as id, scalars in their canonical form.
template <class T, bool = ObjectType<T>::value>
struct Result {
    using type = ScalarForm<T>;
    static type wrap(const T& value) { return static_cast<type>(value); }
};
template <>
struct Result<void, false> {
    using type = void;
};
template <class T>
struct Result<T, true> {
    using type = id;
    static type wrap(const T& value) { return id(static_cast<NSObject*>(value)); }
};

template <class T>
constexpr char code() {
    if constexpr (std::is_void_v<T>) return 'v';
    else if constexpr (std::is_same_v<T, id> || std::is_same_v<T, NSObject*>) return '@';
    else if constexpr (std::is_same_v<T, bool>) return 'B';
    else if constexpr (std::is_same_v<T, int8_t>) return 'c';
    else if constexpr (std::is_same_v<T, uint8_t>) return 'C';
    else if constexpr (std::is_same_v<T, int16_t>) return 's';
    else if constexpr (std::is_same_v<T, uint16_t>) return 'S';
    else if constexpr (std::is_same_v<T, int32_t>) return 'i';
    else if constexpr (std::is_same_v<T, uint32_t>) return 'I';
    else if constexpr (std::is_same_v<T, long long>) return 'q';
    else if constexpr (std::is_same_v<T, unsigned long long>) return 'Q';
    else if constexpr (std::is_same_v<T, float>) return 'f';
    else if constexpr (std::is_same_v<T, double>) return 'd';
    else if constexpr (std::is_same_v<T, const char*>) return '*';
    else if constexpr (std::is_same_v<T, const void*>) return '^';
    else static_assert(sizeof(T) == 0, "no signature code for this type");
}

template <class... A>
std::string argumentTypes() {
    return std::string{'@', ':', code<typename Argument<std::remove_cvref_t<A>>::type>()...};
}

template <class Self>
Self* receiverAs(NSObject* self) {
    if constexpr (std::is_same_v<std::remove_const_t<Self>, NSObject>) {
        return self;
    } else {
        auto* receiver = cast<std::remove_const_t<Self>>(self);
        if (!receiver)
            raiseWrongArgumentClass(self, std::remove_const_t<Self>::classObject()->name().c_str());
        return receiver;
    }
}

template <class Self, class R, class... A>
struct Trampoline {
    using Return = typename Result<std::remove_cvref_t<R>>::type;

    template <class Call>
    static Return invoke(Call call) {
        if constexpr (std::is_void_v<R>) {
            call();
        } else {
            return Result<std::remove_cvref_t<R>>::wrap(call());
        }
    }
    static std::string types() { return code<Return>() + argumentTypes<A...>(); }
};

template <auto F>
struct Implementation;

template <class Self, class R, class... A, R (*F)(Self*, A...)>
struct Implementation<F> : Trampoline<Self, R, A...> {
    using Base = Trampoline<Self, R, A...>;
    static typename Base::Return call(NSObject* self, typename Argument<std::remove_cvref_t<A>>::type... arguments) {
        Self* receiver = receiverAs<Self>(self);
        return Base::invoke([&] { return F(receiver, Argument<std::remove_cvref_t<A>>::out(arguments)...); });
    }
};

template <class C, class R, class... A, R (C::*F)(A...)>
struct Implementation<F> : Trampoline<C, R, A...> {
    using Base = Trampoline<C, R, A...>;
    static typename Base::Return call(NSObject* self, typename Argument<std::remove_cvref_t<A>>::type... arguments) {
        C* receiver = receiverAs<C>(self);
        return Base::invoke([&] { return (receiver->*F)(Argument<std::remove_cvref_t<A>>::out(arguments)...); });
    }
};

template <class C, class R, class... A, R (C::*F)(A...) const>
struct Implementation<F> : Trampoline<C, R, A...> {
    using Base = Trampoline<C, R, A...>;
    static typename Base::Return call(NSObject* self, typename Argument<std::remove_cvref_t<A>>::type... arguments) {
        const C* receiver = receiverAs<C>(self);
        return Base::invoke([&] { return (receiver->*F)(Argument<std::remove_cvref_t<A>>::out(arguments)...); });
    }
};

// The receiver's method for the selector, checked against the argument types and, unless
// returnCode is 0, the return type; raises NSInvalidArgumentException when there is none or
// its signature differs.
Method* methodForSend(NSObject* receiver, SEL selector, char returnCode, const std::string& argumentTypes);

// Calls an implementation in the form for these argument types; the caller has checked that
// its method's signature is theirs.
template <class Return, class... A>
Return callImplementationAs(IMP implementation, NSObject* receiver, const A&... arguments) {
    return fromIMP<Return(NSObject*, typename Argument<A>::type...)>(implementation)(receiver,
                                                                                     Argument<A>::in(arguments)...);
}

// Calls a method already checked by methodForSend.
template <class Return, class... A>
Return callAs(Method* method, NSObject* receiver, const A&... arguments) {
    return callImplementationAs<Return>(method->implementation(), receiver, arguments...);
}

}  // namespace vorn_messaging

// Calls an implementation that a replacement took over (KZReplaceInstanceMethodWithSelector
// answers it, and refuses a replacement of another signature) with the replaced operation's
// arguments; R as for sendMessage.
template <class R = id, class... A>
R callReplacedImplementation(IMP implementation, NSObject* receiver, const A&... arguments) {
    using Return = typename vorn_messaging::Result<R>::type;
    if constexpr (std::is_void_v<R>)
        vorn_messaging::callImplementationAs<Return>(implementation, receiver, arguments...);
    else
        return static_cast<R>(vorn_messaging::callImplementationAs<Return>(implementation, receiver, arguments...));
}

// Registers F (a member function of the class, or a free function taking the receiver first)
// as the class's own implementation of the selector; false when the class already has one.
template <auto F>
bool registerMethod(Class* cls, SEL selector) {
    using Implementation = vorn_messaging::Implementation<F>;
    return cls->addMethod(selector, toIMP(&Implementation::call), Implementation::types());
}

// The receiver's method for the selector, own or inherited; null when it has none.
Method* methodForSelector(NSObject* receiver, SEL selector);
// The first class from cls up through its superclasses whose own method table holds the
// selector.
Class* classImplementingSelector(Class* cls, SEL selector);
bool respondsToSelector(NSObject* receiver, SEL selector);

// Sends the operation with the arguments. R is void, id, bool, an integer, enum or floating
// type matching the implementation's result. A null receiver answers zero, as a message to
// nothing does.
template <class R = id, class... A>
R sendMessage(NSObject* receiver, SEL selector, const A&... arguments) {
    using Return = typename vorn_messaging::Result<R>::type;
    if (!receiver) {
        if constexpr (!std::is_void_v<R>)
            return R{};
        else
            return;
    }
    Method* method = vorn_messaging::methodForSend(receiver, selector, vorn_messaging::code<Return>(),
                                                   vorn_messaging::argumentTypes<A...>());
    if constexpr (std::is_void_v<R>)
        vorn_messaging::callAs<Return>(method, receiver, arguments...);
    else
        return static_cast<R>(vorn_messaging::callAs<Return>(method, receiver, arguments...));
}

// A result of any type, as its signature code says.
struct MessageResult {
    char type = 'v';
    id object;
    // Integers and booleans, signed ones sign-extended.
    unsigned long long integer = 0;
    double real = 0;
    // C strings and pointers.
    const void* pointer = nullptr;
};

// Calls a method found by methodForSend (with returnCode 0) whatever type its result has, so
// that a loop can look the method up once.
template <class... A>
MessageResult callForAnyResult(Method* method, NSObject* receiver, const A&... arguments) {
    using namespace vorn_messaging;
    MessageResult result;
    result.type = method->types()[0];
    auto integer = [&](auto value) { result.integer = static_cast<unsigned long long>(value); };
    switch (result.type) {
    case 'v': callAs<void>(method, receiver, arguments...); break;
    case '@': result.object = callAs<id>(method, receiver, arguments...); break;
    case 'B': integer(callAs<bool>(method, receiver, arguments...)); break;
    case 'c': integer(callAs<int8_t>(method, receiver, arguments...)); break;
    case 'C': integer(callAs<uint8_t>(method, receiver, arguments...)); break;
    case 's': integer(callAs<int16_t>(method, receiver, arguments...)); break;
    case 'S': integer(callAs<uint16_t>(method, receiver, arguments...)); break;
    case 'i': integer(callAs<int32_t>(method, receiver, arguments...)); break;
    case 'I': integer(callAs<uint32_t>(method, receiver, arguments...)); break;
    case 'q': integer(callAs<long long>(method, receiver, arguments...)); break;
    case 'Q': integer(callAs<unsigned long long>(method, receiver, arguments...)); break;
    case 'f': result.real = callAs<float>(method, receiver, arguments...); break;
    case 'd': result.real = callAs<double>(method, receiver, arguments...); break;
    case '*': result.pointer = callAs<const char*>(method, receiver, arguments...); break;
    case '^': result.pointer = callAs<const void*>(method, receiver, arguments...); break;
    default: raiseUnknownSignature(receiver, method);
    }
    return result;
}

// Sends the operation whatever type its result has; the arguments must match. A null receiver
// answers an empty result of type 'v'.
template <class... A>
MessageResult sendMessageForAnyResult(NSObject* receiver, SEL selector, const A&... arguments) {
    if (!receiver)
        return MessageResult();
    Method* method = vorn_messaging::methodForSend(receiver, selector, 0, vorn_messaging::argumentTypes<A...>());
    return callForAnyResult(method, receiver, arguments...);
}
