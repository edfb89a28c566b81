/*
 * Hashes an operation name's bytes with SHA-1 and compares the result with a stored digest.
 */
#include "app/Views/SelectorDigest.h"

#include <cstring>

#include "foundation/OpenStepExtensions/NSData+TQSignature.h"
#include "platform/Foundation/NSData.h"

bool selectorMatchesDigest(SEL name, const SelectorDigest& digest) {
    Ref<NSData> bytes = NSData::dataWithBytes_length(name.data(), NSUIntegerFromSize(name.size()));
    Ref<NSData> computed = TQDataCreateSHA1Digest(bytes.get());
    // A missing digest counts as no match, and checking the length first keeps memcmp within both
    // buffers.
    return computed && computed->length() == digest.size() &&
           std::memcmp(computed->bytes(), digest.data(), digest.size()) == 0;
}
