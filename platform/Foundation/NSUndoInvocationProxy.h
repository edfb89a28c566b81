#pragma once
// What NSUndoManager::prepareWithInvocationTarget answers: it records the operation sent to it
// by name, with its arguments, as an undo action that sends the same operation to the target.
// Object arguments are held until the action runs or is dropped.
//
// C++ has no message to nothing, so the operation goes through
// sendToPreparedInvocationTarget, which does nothing when the answer is null.
#include <array>
#include <string>
#include <type_traits>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSUndoManager.h"

class NSUndoInvocationProxy : public NSObject {
    VORN_DECLARE_CLASS(NSUndoInvocationProxy)
public:
    // The proxy holds neither: an undo manager does not hold its targets.
    NSUndoInvocationProxy(NSUndoManager* undoManager, NSObject* target) : _undoManager(undoManager), _target(target) {}

    template <class... A>
    void forward(SEL selector, const A&... arguments) {
        _undoManager->registerUndoWithTarget_handler(
            _target, [selector = std::string(selector), ... held = hold(arguments)](NSObject* target) {
                sendMessageForAnyResult(target, selector, held...);
            });
        if (NSUndoManager::isTraced()) {
            const std::array<NSUndoInvocationArgument, sizeof...(A)> traced{NSUndoInvocationArgument{
                vorn_messaging::code<typename vorn_messaging::Argument<A>::type>(),
                FormatArg(vorn_messaging::Argument<A>::in(arguments))}...};
            _undoManager->traceInvocation(_target, selector, traced);
        }
    }

private:
    template <class T>
    static auto hold(const T& value) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (std::is_pointer_v<T> && std::is_base_of_v<NSObject, Pointee>)
            return Ref<Pointee>(const_cast<Pointee*>(value));
        else
            return value;
    }

    NSUndoManager* _undoManager;
    NSObject* _target;
};

template <class... A>
void sendToPreparedInvocationTarget(NSObject* prepared, SEL selector, const A&... arguments) {
    if (auto* proxy = cast<NSUndoInvocationProxy>(prepared))
        proxy->forward(selector, arguments...);
}
