/*
 * Registers a default of true on NSObject and asks by message, so a class's own entry can take an
 * object out of rank repair.
 */
#include "outline-types/DataTypes/NSObject+ZWRankExtensions.h"

#include "platform/Foundation/MessageSend.h"

namespace {

bool everyObjectCanBeRanked(NSObject*, NSString*) { return true; }

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool rankKeysRegistered =
    registerMethod<&everyObjectCanBeRanked>(NSObject::classObject(), "canByRankedByKey:");
VORN_LOAD_TIME_REGISTRATION_END

}  // namespace

bool canByRankedByKey(NSObject* self, NSString* key) {
    return sendMessage<bool>(self, "canByRankedByKey:", key);
}
