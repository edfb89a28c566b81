/*
 * Fills one outline node with the application controller's flagged tasks, loading them on
 * construction and again on each reload.
 */
#include "app/Controllers/FlaggedOutlineNode.h"

#include "app/Classes/AppController.h"
#include "platform/UIKit/UIImage.h"

VORN_DEFINE_CLASS(FlaggedOutlineNode, OutlineNode)

FlaggedOutlineNode::FlaggedOutlineNode(OutlineNodeController* controller, NSObject* representedObject)
    : OutlineNode(Unloaded(), controller, representedObject, nullptr, false,
                  OutlineNodeExpansionContext::defaultExpansionContext()) {
    reload();
}

void FlaggedOutlineNode::reload() {
    clearContents();
    setChildOutlineNodes(NSArray::array());
    AppController* app = AppController_Common::appController();
    // Without an application controller the tasks become an empty array, not null.
    setTasks(app ? app->flaggedTasks() : NSArray::array());
}

Ref<UIImage> FlaggedOutlineNode::image() const { return UIImage::imageNamed(NS("Sidebar-Flagged.png")); }
