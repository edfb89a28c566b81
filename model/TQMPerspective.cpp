#include "model/TQMPerspective.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQMPerspective, TQMDatedObject)
