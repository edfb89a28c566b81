#pragma once
// What the structural edits of an outline need of the view that shows the tree: its change
// notices held back and delivered around a series of edits, its row selection, and a way to
// find the node that stands for a row after a move (a move may rebuild nodes). A concrete
// outline supplies it; no class here implements it.
#include "platform/Foundation/NSTypes.h"

class ZWTreeNode;

class ZWTreeEditor {
public:
    virtual ~ZWTreeEditor() = default;

    virtual void startQueuingNotifications() = 0;
    virtual void flushQueuedNotifications() = 0;
    virtual void beginSelectionChanging() = 0;
    virtual void doneSelectionChanging() = 0;
    virtual void scrollSelectedNodesToVisible() = 0;
    virtual ZWTreeNode* lastSelectedNode() = 0;
    virtual ZWTreeNode* firstSelectedNode() = 0;
    virtual NSUInteger selectedNodeCount() = 0;
    virtual ZWTreeNode* findExistingNodeForPossiblyMovedNode(ZWTreeNode* node) = 0;
    virtual void selectNode(ZWTreeNode* node) = 0;
    virtual void editNode(ZWTreeNode* node) = 0;
};

// What one structural edit carries from run to run: the first error met, whether anything
// moved, and the nodes to expand afterwards.
struct ZWTreeEditContext;

// A validator answers 0 when the run of sibling nodes can be edited, 1 to skip it, 2 to stop;
// a mover answers 0 when it moved the run, 1 when it skipped it, 2 to stop.
enum ZWTreeRunAnswer : int {
    ZWTreeRunProceed = 0,
    ZWTreeRunSkip = 1,
    ZWTreeRunStop = 2,
};
