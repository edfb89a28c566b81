#pragma once
// The one node of the flagged list: titled "Flagged", no child nodes, its tasks every flagged
// action in the context sort order, whatever the view styles.
#include "app/Controllers/OutlineNode.h"

class UIImage;

class FlaggedOutlineNode : public OutlineNode {
    VORN_DECLARE_CLASS(FlaggedOutlineNode)
public:
    FlaggedOutlineNode(OutlineNodeController* controller, NSObject* representedObject);

    void reload() override;
    Ref<UIImage> image() const;
};
