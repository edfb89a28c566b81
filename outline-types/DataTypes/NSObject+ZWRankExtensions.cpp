#include "outline-types/DataTypes/NSObject+ZWRankExtensions.h"

#include "platform/Foundation/MessageSend.h"

namespace {

bool everyObjectCanBeRanked(NSObject*, NSString*) { return true; }

[[maybe_unused]] const bool registered =
    registerMethod<&everyObjectCanBeRanked>(NSObject::classObject(), "canByRankedByKey:");

}  // namespace

bool canByRankedByKey(NSObject* self, NSString* key) {
    return sendMessage<bool>(self, "canByRankedByKey:", key);
}
