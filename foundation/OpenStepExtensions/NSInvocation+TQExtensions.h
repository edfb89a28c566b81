#pragma once
// NSInvocation(TQExtensions): an invocation from a target and an operation.
#include "platform/Foundation/NSInvocation.h"

struct NSInvocation_TQExtensions {
    // Built from the target's signature for the operation, with no arguments set.
    [[nodiscard]] static Ref<NSInvocation> invocationWithTarget_action(NSObject* target, SEL action);
};

// Not available: calling it is reported as an abstract operation and stops the program.
bool isDefinedByProtocol(NSInvocation* self, NSObject* protocol);
