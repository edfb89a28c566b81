#pragma once
// An operation sent later or elsewhere: a delayed perform, a perform on another thread, a timer's
// action, an undo step. C++ has no message sending, so a selector is the operation's name, which
// is what cancellation and traces compare, plus the code that sends it to a target with one
// optional argument.
#include <functional>
#include <string>
#include <string_view>

#include "platform/Foundation/NSObject.h"

class Selector {
public:
    using Action = std::function<void(NSObject* target, NSObject* argument)>;

    Selector(std::string_view name, Action action) : _name(name), _action(std::move(action)) {}

    // A member function of T taking no argument, or one object argument of any class.
    template <class T>
    Selector(std::string_view name, void (T::*method)())
        : Selector(name, [method, name = std::string(name)](NSObject* target, NSObject*) {
              (typed<T>(target, name)->*method)();
          }) {}
    template <class T, class A>
    Selector(std::string_view name, void (T::*method)(A*))
        : Selector(name, [method, name = std::string(name)](NSObject* target, NSObject* argument) {
              (typed<T>(target, name)->*method)(argument ? typed<A>(argument, name) : nullptr);
          }) {}

    const std::string& name() const { return _name; }
    void perform(NSObject* target, NSObject* argument) const { _action(target, argument); }

private:
    // The target or argument as the class the method was written for; anything else is the
    // programmer error of sending an operation to an object that does not have it.
    template <class T>
    static T* typed(NSObject* object, const std::string& name) {
        T* result = cast<T>(object);
        if (!result)
            raiseUnrecognized(object, name);
        return result;
    }
    [[noreturn]] static void raiseUnrecognized(NSObject* object, const std::string& name);

    std::string _name;
    Action _action;
};

// A selector for Class::method, named after the method.
#define VORN_SELECTOR(Class, method) Selector(#method, &Class::method)
