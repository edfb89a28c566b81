#pragma once
// A setting that travels with the database (entity "Setting"): its primary key is the setting's
// name, so each setting exists once, and its value is a property list.
#include "model/TQMDatedObject.h"

class TQMSetting : public TQMDatedObject {
    VORN_DECLARE_CLASS(TQMSetting)
};
