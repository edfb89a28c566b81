#include "model/TQMDatedObject.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQMDatedObject, TQMObject)
