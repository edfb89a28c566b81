/*
 * Fills a childless outline node with the inbox tasks that pass the inbox view style, once on
 * construction and again at each reload.
 */
#include "app/Controllers/InboxOutlineNode.h"

#include "app/Classes/AppController.h"
#include "platform/Foundation/NSPredicate.h"

VORN_DEFINE_CLASS(InboxOutlineNode, OutlineNode)

InboxOutlineNode::InboxOutlineNode(OutlineNodeController* controller, NSObject* representedObject)
    : OutlineNode(Unloaded(), controller, representedObject, nullptr, false,
                  OutlineNodeExpansionContext::defaultExpansionContext()) {
    reload();
}

bool InboxOutlineNode::isInboxOutlineNode(NSObject* node) { return cast<InboxOutlineNode>(node) != nullptr; }

void InboxOutlineNode::reload() {
    // Clearing comes before the application check, so without an application the node ends up
    // empty instead of keeping old tasks.
    clearContents();
    setChildOutlineNodes(NSArray::array());
    AppController* app = AppController_Common::appController();
    if (!app)
        return;
    Ref<NSPredicate> filter = AppController::predicateForTreeViewStyle(app->inboxViewStyle());
    setTasks(flattenedTasksForTasks_predicate(app->inboxTasks(), filter));
}
