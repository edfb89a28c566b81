#pragma once
// A model object with an identifier, the dates it was added and last materially modified, and
// the ordinal of its insertion among the objects inserted between two saves. Every entity but
// "ProjectInfo" is dated.
#include "model/TQMObject.h"

class TQMDatedObject : public TQMObject {
    VORN_DECLARE_CLASS(TQMDatedObject)
};
