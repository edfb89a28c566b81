#pragma once
// An operation sent by name, held with its target for a later send. Only operations that take
// no arguments can be invoked; the result is kept whatever its type.
#include <string>

#include "platform/Foundation/MessageSend.h"

class NSInvocation : public NSObject {
    VORN_DECLARE_CLASS(NSInvocation)
public:
    // Raises NSInvalidArgumentException when the target has no such operation.
    NSInvocation(NSObject* target, SEL selector);

    NSObject* target() const { return _target; }
    void setTarget(NSObject* target) { _target = target; }
    SEL selector() const { return _selector; }
    // The operation's type signature, as its class registered it.
    const std::string& methodSignature() const { return _signature; }
    // Sends the operation to the target (nothing with no target); raises
    // NSInvalidArgumentException for an operation that takes arguments.
    void invoke();
    const MessageResult& returnValue() const { return _returnValue; }

private:
    Ref<NSObject> _target;
    std::string _selector;
    std::string _signature;
    MessageResult _returnValue;
};
