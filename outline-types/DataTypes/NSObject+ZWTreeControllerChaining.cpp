/*
 * Answers by message dispatch instead of type tests: one operation name is registered on the root
 * class and on two others, and the free function sends that name and casts what comes back.
 */
#include "outline-types/DataTypes/NSObject+ZWTreeControllerChaining.h"

#include "outline-types/DataTypes/ZWTreeController.h"
#include "platform/Foundation/MessageSend.h"

namespace {

id noController(NSObject*) { return nullptr; }
id controllerOfNode(ZWTreeNode* self) { return self->associatedTreeController(); }
id controllerItself(ZWTreeController* self) { return self; }

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool chainingKeysRegistered = [] {
    // The root class's entry is the fallback; the two entries below take precedence for their own
    // classes.
    registerMethod<&noController>(NSObject::classObject(), "associatedTreeController");
    registerMethod<&controllerOfNode>(ZWTreeNode::classObject(), "associatedTreeController");
    registerMethod<&controllerItself>(ZWTreeController::classObject(), "associatedTreeController");
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END

}  // namespace

Ref<ZWTreeController> associatedTreeController(NSObject* self) {
    return cast<ZWTreeController>(sendMessage<id>(self, "associatedTreeController"));
}
