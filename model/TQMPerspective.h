#pragma once
// A saved perspective (entity "Perspective"): a property list that describes a view of the
// actions, with an attachment as its icon.
#include "model/TQMDatedObject.h"

class TQMPerspective : public TQMDatedObject {
    VORN_DECLARE_CLASS(TQMPerspective)
};
