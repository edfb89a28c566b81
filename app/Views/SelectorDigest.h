#pragma once
// Whether the SHA-1 digest of an operation name's bytes is the stored one: lets a class answer
// one operation whose name its source does not spell out.
#include <array>
#include <cstdint>

#include "platform/Foundation/MessageSend.h"

using SelectorDigest = std::array<uint8_t, 20>;

bool selectorMatchesDigest(SEL name, const SelectorDigest& digest);

// A class's answer to the runtime's question for an operation it lacks: when the name has the
// digest, the class gets the name as an operation running its noop(), and the answer is true.
template <class Answering>
bool resolveNoOpOperationByDigest(SEL name, const SelectorDigest& digest) {
    if (!selectorMatchesDigest(name, digest))
        return false;
    registerMethod<&Answering::noop>(Answering::classObject(), name);
    return true;
}
