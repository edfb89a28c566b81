#pragma once
// The one node of the inbox list: titled "Inbox", no child nodes, its tasks the inbox actions
// (each followed by its own actions) that pass the inbox view style. Its header shows no icon.
#include "app/Controllers/OutlineNode.h"

class UIImage;

class InboxOutlineNode : public OutlineNode {
    VORN_DECLARE_CLASS(InboxOutlineNode)
public:
    InboxOutlineNode(OutlineNodeController* controller, NSObject* representedObject);

    static bool isInboxOutlineNode(NSObject* node);

    void reload() override;
    UIImage* image() const { return nullptr; }
};
