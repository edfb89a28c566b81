#include "model/TQMSetting.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQMSetting, TQMDatedObject)
