#pragma once
// NSObject(ZWTreeControllerChaining): the tree controller an object belongs to. Nothing for
// most objects; a tree node answers its controller and a controller itself.
#include "platform/Foundation/NSObject.h"

class ZWTreeController;

Ref<ZWTreeController> associatedTreeController(NSObject* self);
