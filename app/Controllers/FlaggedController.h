#pragma once
// The flagged list: one FlaggedOutlineNode while some action is flagged, else no node and a
// placeholder saying how to flag. A context list without a view style of its own; an action made
// from it is flagged.
#include "app/Controllers/OutlineController.h"

class FlaggedController : public OutlineController {
    VORN_DECLARE_CLASS(FlaggedController)
public:
    void placeholderViewWillAppear() override;
    void updateOutlineNodes() override;
    Ref<NSString> addActionDetailText() override;
    bool onlyShowAddAction() override { return true; }
    bool shouldShowAddAction() override { return true; }
    bool viewItemEnabled() override { return false; }
    void setPropertiesOnNewAction(TQMTask* action) override;
};
