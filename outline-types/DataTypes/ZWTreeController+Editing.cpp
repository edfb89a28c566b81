// The structural edits of an outline, written once on the tree controller for every concrete
// outline: where a new row goes, indenting, outdenting, moving runs of rows up and down,
// grouping and splitting. The real model edits go through the controller's hooks.
#include "foundation/Base/KZError.h"
#include "outline-types/DataTypes/ZWSelection.h"
#include "outline-types/DataTypes/ZWTreeController.h"
#include "outline-types/DataTypes/ZWTreeEditorPreferences.h"
#include "outline-types/DataTypes/ZWTreeErrors.h"
#include "platform/Foundation/MergeSort.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSLog.h"

// What the movers of one edit share: the error that stopped it, whether some run has moved, and
// the nodes to expand once all runs are done. Expansion waits until then because later moves may
// still rearrange the tree.
struct ZWTreeEditContext {
    Ref<NSError> error;
    bool moved = false;
    Ref<NSMutableSet> expand = NSMutableSet::set();
};

namespace {

NSString* const TopSelectedNodesKey = NS("topSelectedNodes");

// A null node gives a location without a parent at index 0.
ZWTreeLocation endOfChildren(ZWTreeNode* node) { return ZWTreeLocation{node, node ? node->countOfChildNodes() : 0}; }

ZWTreeLocation afterNode(ZWTreeNode* node) { return ZWTreeLocation{node->parentNode(), node->indexAmongSiblings() + 1}; }

// Moves the nodes with the context's error slot; false (and the error kept) when it fails.
bool moveForEdit(ZWTreeController* controller, NSArray* nodes, ZWTreeLocation location, ZWTreeEditContext* context) {
    return controller->moveNodes_toLocation_error(nodes, location, &context->error);
}

// The last step of every mover: the run moves to the location and the tree is arranged.
ZWTreeRunAnswer moveRun(ZWTreeController* controller, NSArray* nodes, ZWTreeLocation location,
                        ZWTreeEditContext* context) {
    // On failure the context's error is already set, and moved stays as earlier runs left it.
    if (!moveForEdit(controller, nodes, location, context))
        return ZWTreeRunStop;
    // Arranging after each run lets the next one read its nodes from an up-to-date tree.
    controller->arrangeTree();
    context->moved = true;
    return ZWTreeRunProceed;
}

// A run that starts at index 0 has no sibling above it to move under.
ZWTreeRunAnswer indentValidator(ZWTreeController*, ZWTreeNode*, NSUInteger index, NSArray*) {
    return index == 0 ? ZWTreeRunSkip : ZWTreeRunProceed;
}

// Appends the run to the children of the sibling just above it. With siblings A, B, C and the run
// B, C at index 1, both end up after A's existing children. The validator must have ruled out
// index 0, or index - 1 would wrap around.
ZWTreeRunAnswer indentMover(ZWTreeController* controller, ZWTreeNode* parent, NSUInteger index, NSArray* nodes,
                            ZWTreeEditContext* context) {
    if (context->error)
        return ZWTreeRunStop;
    Ref<ZWTreeNode> previous = parent->childNodeAtIndex(index - 1);
    ZWTreeRunAnswer answer = moveRun(controller, nodes, endOfChildren(previous), context);
    // Only a run that really moved marks its new parent for expansion, which keeps the moved rows
    // from vanishing in a collapsed node.
    if (answer == ZWTreeRunProceed)
        context->expand->addObject(previous);
    return answer;
}

// Children of the root have no level above them to move to.
ZWTreeRunAnswer outdentValidator(ZWTreeController*, ZWTreeNode* parent, NSUInteger, NSArray*) {
    return parent->isRootNode() ? ZWTreeRunSkip : ZWTreeRunProceed;
}

ZWTreeRunAnswer outdentMover(ZWTreeController* controller, ZWTreeNode* parent, NSUInteger index, NSArray* nodes,
                             ZWTreeEditContext* context) {
    if (context->error)
        return ZWTreeRunStop;
    // The siblings after the run become children of its last node.
    NSUInteger end = index + nodes->count();
    // Held by reference because the moves and arranging below happen while it is still needed.
    Ref<ZWTreeNode> last = static_cast<ZWTreeNode*>(nodes->lastObject());
    // Adopting the later siblings keeps the order of rows on screen. With parent P holding a, b,
    // c, d and the run b, c at index 1, end is 3: d goes under c, then b and c go right after P.
    if (end < parent->countOfChildNodes()) {
        Ref<NSArray> following = parent->childNodesInRange(NSMakeRange(end, parent->countOfChildNodes() - end));
        if (!moveForEdit(controller, following, endOfChildren(last), context))
            return ZWTreeRunStop;
        controller->arrangeTree();
        context->expand->addObject(last);
    }
    return moveRun(controller, nodes, afterNode(parent), context);
}

ZWTreeRunAnswer upValidator(ZWTreeController*, ZWTreeNode*, NSUInteger index, NSArray*) {
    return index == 0 ? ZWTreeRunSkip : ZWTreeRunProceed;
}

// The run takes the place of the sibling above it. A run at index 2 goes to index 1, and the
// sibling that was there follows it. The validator keeps index at 1 or more, so the subtraction
// cannot wrap.
ZWTreeRunAnswer upMover(ZWTreeController* controller, ZWTreeNode* parent, NSUInteger index, NSArray* nodes,
                        ZWTreeEditContext* context) {
    return context->error ? ZWTreeRunStop : moveRun(controller, nodes, ZWTreeLocation{parent, index - 1}, context);
}

// A run that reaches the last child has nothing below it to pass.
ZWTreeRunAnswer downValidator(ZWTreeController*, ZWTreeNode* parent, NSUInteger index, NSArray* nodes) {
    return index + nodes->count() >= parent->countOfChildNodes() ? ZWTreeRunSkip : ZWTreeRunProceed;
}

ZWTreeRunAnswer downMover(ZWTreeController* controller, ZWTreeNode* parent, NSUInteger index, NSArray* nodes,
                          ZWTreeEditContext* context) {
    // The location counts the siblings as they stand before the move, the run included. For a run
    // at index 1 with length 2, the target 4 is the gap just after the sibling at index 3.
    return context->error ? ZWTreeRunStop
                          : moveRun(controller, nodes, ZWTreeLocation{parent, index + nodes->count() + 1}, context);
}

struct Edit {
    SEL name;
    ZWTreeController::RunValidator validator;
    ZWTreeController::RunMover mover;
};

// canPerformEdit looks up its validator here by name. They are the same validators the edit
// methods pass, so the check and the edit follow one rule.
const Edit edits[] = {
    {"indentNodes:editor:error:", indentValidator, indentMover},
    {"outdentNodes:editor:error:", outdentValidator, outdentMover},
    {"reorganizeUp:editor:error:", upValidator, upMover},
    {"reorganizeDown:editor:error:", downValidator, downMover},
};

// Siblings with consecutive indexes, recorded by place and not by node. The place holds only while
// nothing before it under the same parent moves.
struct Run {
    Ref<ZWTreeNode> parent;
    NSUInteger index;
    NSUInteger length;
};

// Grouping fails with code 4 and a description.
void fillGroupError(Ref<NSError>* outError, NSString* description) {
    KZFillError(outError, ZWDataTypesErrorDomain, ZWDataTypesErrorCannotGroup,
                {{NSLocalizedDescriptionKey, ZWDataTypesLocalizedString(description)}});
}

// A null set gives an empty array. The order is a member function of the node, so callers can
// choose between comparing by depth and by index path.
Ref<NSArray> sortedNodes(NSSet* nodes, NSComparisonResult (ZWTreeNode::*order)(ZWTreeNode*)) {
    std::vector<id> sorted = nodes ? Ref<NSArray>(nodes->allObjects())->objects() : std::vector<id>();
    mergeSort(sorted, [order](const id& a, const id& b) {
        return (static_cast<ZWTreeNode*>(a.get())->*order)(static_cast<ZWTreeNode*>(b.get()));
    });
    return make<NSArray>(std::move(sorted));
}

}  // namespace

// Chooses where a new row goes from the command and the selection. An empty location means that no
// row is to be inserted, either because the command is unknown or because the hook refused.
ZWTreeLocation ZWTreeController::editor_nodeInsertionLocationForSelector(ZWTreeEditor* editor, SEL command) {
    ZWTreeNode* root = rootNode();
    ZWTreeNode* last = editor->selectedNodeCount() > 0 ? editor->lastSelectedNode() : nullptr;
    ZWTreeLocation location;
    if (command == "addItem:" || command == "addEmptyGroup:") {
        ZWTreeExpansionState* state = expansionState();
        // Without a selection the row goes to the end of the outline. An expanded last node takes
        // it as its first child if the preference allows; otherwise it goes right after that node.
        if (!last)
            location = endOfChildren(root);
        else if (ZWTreeEditorPreferences::returnShouldPossiblyIndent() && state && state->nodeExpanded(last))
            location = ZWTreeLocation{last, 0};
        else
            location = afterNode(last);
    } else if (command == "addItemAbove:") {
        ZWTreeNode* first = editor->selectedNodeCount() > 0 ? editor->firstSelectedNode() : nullptr;
        // Taking the first selected node's own index pushes that node down by one. Without a
        // selection the row goes to the very top.
        location = first ? ZWTreeLocation{first->parentNode(), first->indexAmongSiblings()} : ZWTreeLocation{root, 0};
    } else if (command == "addItemAndIndent:") {
        location = last ? ZWTreeLocation{last, 0} : endOfChildren(root);
    } else if (command == "addItemAndOutdent:") {
        ZWTreeNode* parent = last ? last->parentNode() : nullptr;
        // The parent itself needs a parent, because nothing can be placed beside the root. For a
        // top-level row or no selection, the end of the outline is used.
        location = parent && parent->parentNode() ? afterNode(parent) : endOfChildren(root);
    } else {
        return ZWTreeLocation{};
    }
    // The hook gets the address of the location, so what is returned is whatever the hook leaves
    // there.
    if (!editor_shouldInsertNodeAtLocation_forSelector(editor, &location, command))
        return ZWTreeLocation{};
    return location;
}

// The core of checking and performing edits. It sorts the nodes, gathers them into runs, asks the
// validator about each run and only then lets the mover work. A stop from the validator therefore
// comes before anything has moved. Without a mover it only answers whether some run could be
// edited.
bool ZWTreeController::_applyFunction_validator_toContiguousSiblingsNodes_editor_withContext(
    RunMover mover, RunValidator validator, NSSet* nodes, ZWTreeEditor* editor, ZWTreeEditContext* context) {
    // The hooks called during the edit may drop the last outside reference to the controller.
    Ref<ZWTreeController> keptAlive(this);
    editor->startQueuingNotifications();
    Ref<NSArray> top = ZWTreeNode::topNodesForNodes(sortedNodes(nodes, &ZWTreeNode::compareByDepthAndIndexAmongSiblings));
    if (!top || top->count() == 0) {
        // Every return from here on flushes first, so notices queued since the start are not held
        // back.
        editor->flushQueuedNotifications();
        return false;
    }
    // Consecutive visible siblings form one run.
    std::vector<Run> runs;
    for (const id& object : *top) {
        auto* node = static_cast<ZWTreeNode*>(object.get());
        NSUInteger index = node->indexAmongSiblings();
        // A node joins the run before it only if it has the same parent and the next index.
        // Selected indexes 1, 2 and 4 under one parent give a run at 1 with length 2 and one at 4
        // with length 1.
        if (!runs.empty() && runs.back().parent == node->parentNode() && runs.back().index + runs.back().length == index)
            ++runs.back().length;
        else
            runs.push_back(Run{node->parentNode(), index, 1});
    }
    std::vector<Run> recorded;
    bool someValid = false;
    for (const Run& run : runs) {
        if (validator) {
            ZWTreeRunAnswer answer = validator(this, run.parent, run.index, run.parent->childNodesInRange(
                                                                                NSMakeRange(run.index, run.length)));
            if (answer == ZWTreeRunStop) {
                editor->flushQueuedNotifications();
                return false;
            }
            // A skipped run does not refuse the others, so in a mixed selection those that can
            // move still do.
            if (answer == ZWTreeRunSkip)
                continue;
            someValid = true;
        }
        if (mover)
            recorded.push_back(run);
    }
    bool moved = false;
    // From the last run backwards, so that the recorded places of the earlier runs stay valid.
    if (mover && someValid) {
        for (auto run = recorded.rbegin(); run != recorded.rend(); ++run) {
            // The nodes are read again by place, because the runs moved before this one have
            // rearranged the tree since.
            Ref<NSArray> runNodes = run->parent->childNodesInRange(NSMakeRange(run->index, run->length));
            ZWTreeRunAnswer answer = mover(this, run->parent, run->index, runNodes, context);
            if (answer == ZWTreeRunStop) {
                editor->flushQueuedNotifications();
                return false;
            }
            moved = moved || answer == ZWTreeRunProceed;
        }
    }
    editor->flushQueuedNotifications();
    // With a mover the result says whether something moved, without one whether something could.
    return mover ? moved : someValid;
}

// The null mover makes this a dry run, so the null context is never used.
bool ZWTreeController::_validateApplier_withNodes_editor(RunValidator validator, NSSet* nodes, ZWTreeEditor* editor) {
    return _applyFunction_validator_toContiguousSiblingsNodes_editor_withContext(nullptr, validator, nodes, editor,
                                                                                nullptr);
}

bool ZWTreeController::canPerformEdit_withNodes_editor(SEL edit, NSSet* nodes, ZWTreeEditor* editor) {
    for (const Edit& known : edits) {
        if (known.name == edit)
            return _validateApplier_withNodes_editor(known.validator, nodes, editor);
    }
    return false;
}

// Performs an edit as one change of the selection. Key-value observers of the selected nodes get
// matching will-change and did-change notices around it, and success is judged by what the movers
// left in the context.
bool ZWTreeController::applyMover_validator_toNodes_editor_error(RunMover mover, RunValidator validator, NSSet* nodes,
                                                                 ZWTreeEditor* editor, Ref<NSError>* outError) {
    Ref<ZWTreeController> keptAlive(this);
    ZWTreeEditContext context;
    editor->beginSelectionChanging();
    willChangeValueForKey(TopSelectedNodesKey);
    bool succeeded = false;
    {
        // The editor's notices and the selection's did-change go out even when an exception passes.
        struct Closing {
            ZWTreeController* controller;
            ZWTreeEditor* editor;
            ~Closing() {
                // Queued notices go out before observers of the selection hear of the change.
                editor->flushQueuedNotifications();
                controller->didChangeValueForKey(TopSelectedNodesKey);
            }
        } closing{this, editor};
        // The result is ignored because it cannot tell a failed move from an edit with nothing to
        // do; the context can.
        _applyFunction_validator_toContiguousSiblingsNodes_editor_withContext(mover, validator, nodes, editor, &context);
        if (context.error) {
            if (outError)
                *outError = context.error;
        } else if (!context.moved) {
            // Moving nothing is a failure with its own code. Indenting only the first child of a
            // parent ends here, since its run is skipped.
            KZFillError(outError, ZWDataTypesErrorDomain, ZWDataTypesErrorNothingMoved, {});
        } else {
            succeeded = true;
            ZWTreeExpansionState* state = expansionState();
            for (const id& object : *context.expand) {
                // Moving may have replaced node objects, so the editor is asked for the current
                // one; a node it no longer finds is passed over.
                ZWTreeNode* node = editor->findExistingNodeForPossiblyMovedNode(static_cast<ZWTreeNode*>(object.get()));
                if (node && state && state->canNode_haveExpansion(node, true))
                    state->setNode_expanded(node, true);
            }
        }
    }
    // Runs after the guard above has closed, so the notices are out before the selection is
    // finished and scrolled into view.
    if (succeeded) {
        editor->doneSelectionChanging();
        editor->scrollSelectedNodesToVisible();
    }
    return succeeded;
}

// This and the next three edits differ only in the mover and validator they pass; errors and
// notices are handled in applyMover.
bool ZWTreeController::indentNodes_editor_error(NSSet* nodes, ZWTreeEditor* editor, Ref<NSError>* outError) {
    return applyMover_validator_toNodes_editor_error(indentMover, indentValidator, nodes, editor, outError);
}

bool ZWTreeController::outdentNodes_editor_error(NSSet* nodes, ZWTreeEditor* editor, Ref<NSError>* outError) {
    return applyMover_validator_toNodes_editor_error(outdentMover, outdentValidator, nodes, editor, outError);
}

bool ZWTreeController::reorganizeUp_editor_error(NSSet* nodes, ZWTreeEditor* editor, Ref<NSError>* outError) {
    return applyMover_validator_toNodes_editor_error(upMover, upValidator, nodes, editor, outError);
}

bool ZWTreeController::reorganizeDown_editor_error(NSSet* nodes, ZWTreeEditor* editor, Ref<NSError>* outError) {
    return applyMover_validator_toNodes_editor_error(downMover, downValidator, nodes, editor, outError);
}

// Creates a group at the location, moves the nodes into it, expands it and opens it for editing.
// If the move fails, the new group is taken out again, so the caller sees either a complete
// grouping or an error.
bool ZWTreeController::groupNodes_atLocation_editor_error(NSArray* nodes, ZWTreeLocation location,
                                                          ZWTreeEditor* editor, Ref<NSError>* outError) {
    Ref<ZWTreeController> keptAlive(this);
    Ref<NSArray> top = ZWTreeNode::topNodesForNodes(nodes);
    if (!top || top->count() == 0) {
        fillGroupError(outError, NS("No nodes supplied for group."));
        return false;
    }
    editor->startQueuingNotifications();
    id group = addGroupObjectAtLocation_addingBelow(location, true);
    // The notices held back since the start go out on every path.
    editor->flushQueuedNotifications();
    if (!group) {
        fillGroupError(outError, NS("Cannot create group."));
        return false;
    }
    Ref<ZWTreeNode> groupNode = location.parent ? location.parent->childNodeRepresentingObject(group) : nullptr;
    // The model has the group but the tree may not show a node for it yet; a transient node stands
    // in so that there is something to move into.
    if (!groupNode && location.parent)
        groupNode = location.parent->addTransientChildObject(group);
    if (!groupNode) {
        fillGroupError(outError, NS("Cannot create group."));
        return false;
    }
    editor->selectNode(groupNode);
    if (!moveNodes_toLocation_error(top, ZWTreeLocation{groupNode, 0}, outError)) {
        // The nodes stay where they were, and so does the model: the new group goes again.
        if (groupNode->isTransientlyAdded())
            location.parent->removeTransientChildNode(groupNode);
        // The null error argument keeps the error of the failed move in outError; a failed removal
        // is only logged.
        if (groupNode->inTree() && !performDeleteNodes_error(NSArray::arrayWithObject(groupNode), nullptr))
            NSLog(NS("The empty group %@ could not be removed after a failed grouping"), groupNode->shortDescription());
        return false;
    }
    // The nodes are arranged under the group before it is asked whether it can be expanded.
    arrangeTree();
    editor->flushQueuedNotifications();
    ZWTreeExpansionState* state = expansionState();
    if (state && state->canNode_haveExpansion(groupNode, true))
        state->setNode_expanded(groupNode, true);
    editor->flushQueuedNotifications();
    editor->editNode(groupNode);
    return true;
}

bool ZWTreeController::groupNodes_editor_error(NSSet* nodes, ZWTreeEditor* editor, Ref<NSError>* outError) {
    if (!nodes || nodes->count() == 0) {
        fillGroupError(outError, NS("No nodes supplied for group."));
        return false;
    }
    // A set has no order, so the nodes are sorted by index path to enter the group in outline
    // order. The group takes the place of the first: nodes at 3 and 1 under one parent give a
    // group at 1.
    Ref<NSArray> sorted = sortedNodes(nodes, &ZWTreeNode::compareByIndexPath);
    auto* first = static_cast<ZWTreeNode*>(sorted->objectAtIndex(0));
    return groupNodes_atLocation_editor_error(sorted, ZWTreeLocation{first->parentNode(), first->indexAmongSiblings()},
                                              editor, outError);
}

id ZWTreeController::splitNodeAtSelection_error(ZWSelection* selection, Ref<NSError>* outError) {
    ZWTreeNode* node = selection ? selection->node() : nullptr;
    ZWTreeExpansionState* state = expansionState();
    // The split-off part becomes a child only if the preference allows it and the node is expanded
    // with children showing. A null selection gives false here and is passed on to the hook as it
    // is.
    bool asChild = node && ZWTreeEditorPreferences::returnShouldPossiblyIndent() && state && state->nodeExpanded(node) &&
                   node->countOfChildNodes() > 0;
    return performSplitSelection_shouldCreateAsChild_error(selection, asChild, outError);
}
