/*
 * Swaps the undo manager's prepareWithInvocationTarget: for an operation that first checks whether
 * registration is on. Installing stores the replaced implementation in a shared pointer, and the
 * replacement forwards through it.
 */
#include "outline-types/DataTypes/NSUndoManager+ZWExtensions.h"

#include <atomic>
#include <mutex>

#include "foundation/Base/KZMethodReplacement.h"
#include "platform/Foundation/MessageSend.h"

namespace {

using PrepareImplementation = id(NSObject* self, NSObject* target);

// Null until performPosing has run, so the replacement must not be called with registration on
// before that.
std::atomic<IMP> replacedPrepare{nullptr};

}  // namespace

// Running the swap once is essential: a second one could store the replacement as the replaced
// implementation, and forwarding would then call itself without end.
void NSUndoManager_ZWExtensions::performPosing() {
    static std::once_flag posed;
    std::call_once(posed, [] {
        // The undo manager's own implementation is registered by the code that defines
        // prepareWithInvocationTarget; naming it links that code in.
        [[maybe_unused]] volatile auto keepLinked = &NSUndoManager::prepareWithInvocationTarget;
        Class* cls = NSUndoManager::classObject();
        registerMethod<&replacement_prepareWithInvocationTarget>(cls, "replacement_prepareWithInvocationTarget:");
        replacedPrepare = KZReplaceInstanceMethodWithSelector(cls, "prepareWithInvocationTarget:",
                                                              "replacement_prepareWithInvocationTarget:");
    });
}

id replacement_prepareWithInvocationTarget(NSUndoManager* self, NSObject* target) {
    if (!self || !self->isUndoRegistrationEnabled())
        return nullptr;
    return fromIMP<PrepareImplementation>(replacedPrepare.load())(self, target);
}
