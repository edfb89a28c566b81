/*
 * Enters the function that makes the proxy in NSUndoManager's method table at load time, and has
 * prepareWithInvocationTarget send that message to itself, so that a replaced table entry takes
 * effect for C++ callers too.
 */
#include "platform/Foundation/NSUndoInvocationProxy.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(NSUndoInvocationProxy, NSObject)

namespace {

id makeInvocationProxy(NSUndoManager* undoManager, NSObject* target) {
    return make<NSUndoInvocationProxy>(undoManager, target);
}

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool registered =
    registerMethod<&makeInvocationProxy>(NSUndoManager::classObject(), "prepareWithInvocationTarget:");
VORN_LOAD_TIME_REGISTRATION_END

}  // namespace

id NSUndoManager::prepareWithInvocationTarget(NSObject* target) {
    return sendMessage<id>(this, "prepareWithInvocationTarget:", target);
}
