/*
 * Shows the flagged tasks as at most one node: an existing node is reloaded in place, and a new
 * one is made only when the list is empty. A node without tasks is not kept, so an update leaves
 * either one filled node or none.
 */
#include "app/Controllers/FlaggedController.h"

#include "app/Classes/AppLocalizedString.h"
#include "app/Controllers/FlaggedOutlineNode.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(FlaggedController, OutlineController)
VORN_REGISTER_RESTORABLE_SCREEN(FlaggedController)

void FlaggedController::placeholderViewWillAppear() {
    OutlineController::placeholderViewWillAppear();
    setPlaceholderText(
        AppLocalizedString(NS("No flagged items. You can set flags in the Info tab of the item editor.")).get());
}

void FlaggedController::updateOutlineNodes() {
    updateModel();
    auto hasTasks = [](OutlineNode* node) { return node->tasks() && node->tasks()->count() > 0; };
    if (outlineNodes()->count() > 0) {
        for (const id& node : outlineNodes()->objects())
            cast<OutlineNode>(node.get())->reload();
        // Testing the first node is enough because this method never stores more than one.
        if (!hasTasks(cast<OutlineNode>(outlineNodes()->objectAtIndex(0))))
            setOutlineNodes(NSArray::array());
        return;
    }
    // The node loads its tasks while being made, so it can be tested right away.
    Ref<OutlineNode> node = make<FlaggedOutlineNode>(this, AppLocalizedString(NS("Flagged")).get());
    setOutlineNodes(hasTasks(node.get()) ? NSArray::arrayWithObject(node) : NSArray::array());
}

Ref<NSString> FlaggedController::addActionDetailText() { return AppLocalizedString(NS("with flag")); }

void FlaggedController::setPropertiesOnNewAction(TQMTask* action) {
    action->setValue_forKey(NSNumber::numberWithBool(true), TQMFlaggedKey);
}
