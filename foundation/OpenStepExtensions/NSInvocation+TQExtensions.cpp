/*
 * Builds an invocation from a target and selector, and reports the protocol query as abstract
 * instead of answering it.
 */
#include "foundation/OpenStepExtensions/NSInvocation+TQExtensions.h"

#include "foundation/Base/KZProgrammerErrors.h"

Ref<NSInvocation> NSInvocation_TQExtensions::invocationWithTarget_action(NSObject* target, SEL action) {
    return make<NSInvocation>(target, action);
}

bool isDefinedByProtocol(NSInvocation* self, NSObject*) { KZRaiseAbstract(self, "isDefinedByProtocol:"); }
