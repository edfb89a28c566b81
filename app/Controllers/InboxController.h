#pragma once
// The inbox list: one InboxOutlineNode, always shown (the list never shows a placeholder), rows
// set out as in a project list, under the inbox's own view style. Its "+" button opens quick
// entry at once.
#include "app/Controllers/OutlineController.h"

class InboxController : public OutlineController {
    VORN_DECLARE_CLASS(InboxController)
public:
    InboxController();

    void updateOutlineNodes() override;
    bool viewItemEnabled() override { return true; }
    NSInteger viewStyle() override;
    void setViewStyle(NSInteger style) override;
    void plusButton(NSObject* sender) override { showQuickEntry(sender); }
};
