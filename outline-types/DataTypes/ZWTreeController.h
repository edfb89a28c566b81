#pragma once
// A tree controller turns one content object and a children key path into a tree of nodes
// (ZWTreeNode), keeps it arranged (each node's children split into visible and hidden and sorted
// by the sort descriptors), re-arranges it when the model changes under the keys that sorting
// reads, keeps column summaries registered with the nodes, holds the selection, and defines the
// primitive edits and the hooks a concrete outline supplies.
//
// Arrangement is never done at once on a change: it is queued to the next turn of the current
// run loop, so a burst of changes costs one pass, and a pass visits only the parts of the tree
// marked dirty. The hooks answer a neutral default here; the real model edits answer the
// platform's user-cancelled error until a subclass overrides them.
#include "foundation/Base/TQObject.h"
#include "outline-types/DataTypes/ZWPopulation.h"
#include "outline-types/DataTypes/ZWSummary.h"
#include "outline-types/DataTypes/ZWTreeEditor.h"
#include "outline-types/DataTypes/ZWTreeNode.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/Selector.h"

class NSError;
class TQBinding;
class ZWSelection;

// A place in the tree: a parent node and an index among its visible children.
struct ZWTreeLocation {
    Ref<ZWTreeNode> parent;
    NSUInteger index = static_cast<NSUInteger>(NSNotFound);

    bool isLocation() const { return parent || index != static_cast<NSUInteger>(NSNotFound); }
};

// What records which nodes are expanded; a concrete outline supplies it.
class ZWTreeExpansionState {
public:
    virtual ~ZWTreeExpansionState() = default;
    virtual bool nodeExpanded(ZWTreeNode* node) = 0;
    virtual void setNode_expanded(ZWTreeNode* node, bool expanded) = 0;
    virtual bool canNode_haveExpansion(ZWTreeNode* node, bool expanded) = 0;
};

// An object editing a value of the tree (a field editor in a cell), registered while it edits.
class ZWTreeValueEditor {
public:
    virtual ~ZWTreeValueEditor() = default;
    // False when the value cannot be committed now.
    virtual bool commitEditing() { return true; }
    virtual void discardEditing() {}
};

class ZWTreeController : public TQObject {
    VORN_DECLARE_CLASS(ZWTreeController)
public:
    ZWTreeController();
    explicit ZWTreeController(NSObject* content);
    ~ZWTreeController() override;

    // The same object again changes nothing; otherwise the tree is rebuilt for it.
    void setContent(NSObject* content);
    NSObject* content() const { return _content; }
    ZWTreeNode* rootNode() const { return _rootNode; }
    void rebuildTree();
    void clearTree();
    // ZWTreeNode; a subclass may name a subclass of it (made empty, then initialized).
    virtual Class* nodeClassForChildObject_ofNode(NSObject* object, ZWTreeNode* parent);

    void setChildrenKeyPath(NSString* keyPath);
    NSString* childrenKeyPath() const { return _childrenKeyPath; }
    virtual NSString* childrenKeyPathForNode(ZWTreeNode*) { return _childrenKeyPath; }
    // A set, array or plain binding from the node's model object at the children key path to the
    // node's key; nothing without a children key path.
    Ref<TQBinding> newChildrenBindingForNode_withDestinationKey(ZWTreeNode* node, NSString* key);

    // 2 (visible) for every node here.
    virtual NSInteger visibilityForNode(ZWTreeNode* node);
    void setSortDescriptors(NSArray* sortDescriptors);
    NSArray* sortDescriptors() const { return _sortDescriptors; }
    virtual NSArray* sortDescriptorsForNode(ZWTreeNode*) { return _sortDescriptors; }
    void didChangeArrangementCriteria();
    // Every sort descriptor adds the keys it reads; a subclass may add more.
    virtual void addAutomaticRearrangementKeyPaths(NSMutableSet* keyPaths);
    NSArray* automaticRearrangementKeyPaths() const { return _rearrangementKeyPaths; }
    virtual NSArray* automaticRearrangementKeyPathsForNode(ZWTreeNode*) { return _rearrangementKeyPaths; }

    // Runs the queued arrangement pass now (after the associated trees'), then cleans the selection.
    void arrangeTree();
    // Sorts the node's visible children, or keeps them waiting while editing.
    void arrangeNode(ZWTreeNode* node);
    bool arrangeTreeQueued() const { return _arrangeTreeQueued; }
    void _queueArrangeTree();
    void _cancelArrangeTree();
    void _arrangeTreeIfNotEditing();
    NSUInteger initialIndexForChildNode_inParent(ZWTreeNode* node, ZWTreeNode* parent);
    virtual bool shouldDelaySortingOfChildrenOfNode(ZWTreeNode*) { return isEditing(); }
    virtual void node_willSortChildren(ZWTreeNode*, NSArray*) {}
    bool hasDelayedSortingQueued() const { return _delayedSortingNodes->count() > 0; }
    void clearDelayedSorting();
    void lockArrangement() { ++_arrangementLockCount; }
    void unlockArrangement() { --_arrangementLockCount; }
    bool isArrangementLocked() const { return _arrangementLockCount > 0; }
    void lockQueueArrangement() { _queueArrangementLocked = true; }
    void unlockQueueArrangement() { _queueArrangementLocked = false; }
    bool isQueueArrangementLocked() const { return _queueArrangementLocked; }

    // Registers a summary of the kind on the model key path and answers its key.
    Ref<NSString> addSummaryKeyWithClass_modelKeyPath(const ZWConcreteSummary* kind, NSString* modelKeyPath);
    void removeSummaryKey(NSString* key);
    ZWSummary* summaryForKey(NSString* key) const;
    NSArray* summariesForModelKeyPath(NSString* modelKeyPath) const;
    bool _hasSummaries() const { return _summaryBySummaryKey != nullptr; }
    void eachSummaryModelKeyPath(const std::function<void(NSString*)>& body) const;
    void eachSummary(const std::function<void(ZWSummary*)>& body) const;

    // 3 (all) and 0 (empty) toggle to 1 (none); 1 and 2 to 3.
    static ZWPopulationState populationStateToToggleFromPopulationState(NSInteger state);
    virtual NSString* statusKeyPathForNode(ZWTreeNode*) { return nullptr; }
    bool toggleStatusOnNodes_forKeyPath(NSSet* nodes, NSString* keyPath);
    bool setState_onNodes_forKeyPath(NSInteger state, NSArray* nodes, NSString* keyPath);

    // Counted: a tree added twice is removed twice.
    void addAssociatedTree(ZWTreeController* tree);
    void removeAssociatedTree(ZWTreeController* tree);
    bool isAssociatedWithTree(ZWTreeController* tree) const;
    Ref<NSSet> associatedTrees() const;
    ZWTreeController* associatedTreeController() { return this; }

    virtual Ref<NSArray> representedObjectPathForObject(NSObject*) { return nullptr; }
    virtual Ref<NSArray> substituteRepresentedObjectPathForObject(NSObject*) { return nullptr; }
    ZWTreeNode* nodeForObject(NSObject* object);
    virtual id identifierForObject(NSObject* object) { return object; }
    Ref<NSArray> identifierPathForObjectPath(NSArray* objects);
    virtual bool node_matchesStringSearchTerm_forKey(ZWTreeNode* node, NSString* term, NSString* key);

    void didAddTransientlyAddedNode(ZWTreeNode* node) { _transientlyAddedNodes->addObject(node); }
    void willRemoveTransientlyAddedNode(ZWTreeNode* node) { _transientlyAddedNodes->removeObject(node); }
    Ref<NSSet> transientlyAddedNodes() const { return NSSet::setWithSet(_transientlyAddedNodes); }
    bool hasTransientlyAddedNodes() const { return _transientlyAddedNodes->count() > 0; }

    // Hooks for a concrete outline.
    virtual id addLeafObjectAtLocation_addingBelow(ZWTreeLocation, bool) { return nullptr; }
    virtual id addGroupObjectAtLocation_addingBelow(ZWTreeLocation, bool) { return nullptr; }
    id addLeafObjectAfterNode(ZWTreeNode* node);
    id addLeafObjectAtEndOfChildrenOfNode(ZWTreeNode* node);
    virtual ZWTreeExpansionState* expansionState() { return nullptr; }
    virtual void startQueuingChanges() {}
    virtual void flushQueuedChanges() {}
    [[nodiscard]] virtual bool performMoveNodes_toLocation_error(NSArray* nodes, ZWTreeLocation location,
                                                                 Ref<NSError>* outError);
    [[nodiscard]] virtual bool performDeleteNodes_error(NSArray* nodes, Ref<NSError>* outError);
    virtual id performSplitSelection_shouldCreateAsChild_error(ZWSelection* selection, bool asChild,
                                                               Ref<NSError>* outError);
    virtual bool canDeleteNode(ZWTreeNode*) { return true; }
    virtual bool isNodeSelectable(ZWTreeNode*) { return true; }
    [[noreturn]] virtual void treeNode_requiresMutableValueForKey(ZWTreeNode* node, NSString* key);
    virtual void treeNode_mutableValueDidChangeForKey(ZWTreeNode* node, NSString* key);

    // The primitive edits, through the hooks above.
    [[nodiscard]] bool moveNodes_toLocation_error(NSArray* nodes, ZWTreeLocation location, Ref<NSError>* outError);
    [[nodiscard]] bool deleteNodes_selectingNode_error(NSArray* nodes, ZWTreeNode* nodeToSelect,
                                                       Ref<NSError>* outError);
    [[nodiscard]] bool ungroupNodes_error(NSArray* nodes, Ref<NSError>* outError);

    void revealNode(ZWTreeNode* node);
    bool isNodeRevealed(ZWTreeNode* node);
    void selectAndRevealItems(NSArray* objects);

    void objectDidBeginEditing(NSObject* editor);
    void objectDidEndEditing(NSObject* editor);
    bool isEditing() const { return _editors->count() > 0; }
    bool commitEditing();
    void discardEditing();
    [[noreturn]] void commitEditingWithDelegate_didCommitSelector_contextInfo(NSObject* delegate,
                                                                              const Selector& didCommit,
                                                                              void* contextInfo);

    // Structural edits through an editor (ZWTreeController+Editing.cpp).
    using RunValidator = ZWTreeRunAnswer (*)(ZWTreeController* controller, ZWTreeNode* parent, NSUInteger index,
                                             NSArray* nodes);
    using RunMover = ZWTreeRunAnswer (*)(ZWTreeController* controller, ZWTreeNode* parent, NSUInteger index,
                                         NSArray* nodes, ZWTreeEditContext* context);
    // Where a new row goes for the command ("addItem:", "addEmptyGroup:", "addItemAbove:",
    // "addItemAndIndent:", "addItemAndOutdent:"); no location for any other.
    ZWTreeLocation editor_nodeInsertionLocationForSelector(ZWTreeEditor* editor, SEL command);
    // True here; a subclass may veto or move the location.
    virtual bool editor_shouldInsertNodeAtLocation_forSelector(ZWTreeEditor*, ZWTreeLocation*, SEL) { return true; }
    // Each answers true when something moved; moving nothing fails with code 2.
    [[nodiscard]] bool indentNodes_editor_error(NSSet* nodes, ZWTreeEditor* editor, Ref<NSError>* outError);
    [[nodiscard]] bool outdentNodes_editor_error(NSSet* nodes, ZWTreeEditor* editor, Ref<NSError>* outError);
    [[nodiscard]] bool reorganizeUp_editor_error(NSSet* nodes, ZWTreeEditor* editor, Ref<NSError>* outError);
    [[nodiscard]] bool reorganizeDown_editor_error(NSSet* nodes, ZWTreeEditor* editor, Ref<NSError>* outError);
    // Whether the named edit ("indentNodes:editor:error:", "outdentNodes:editor:error:",
    // "reorganizeUp:editor:error:", "reorganizeDown:editor:error:") would move a run.
    bool canPerformEdit_withNodes_editor(SEL edit, NSSet* nodes, ZWTreeEditor* editor);
    [[nodiscard]] bool applyMover_validator_toNodes_editor_error(RunMover mover, RunValidator validator, NSSet* nodes,
                                                                 ZWTreeEditor* editor, Ref<NSError>* outError);
    bool _applyFunction_validator_toContiguousSiblingsNodes_editor_withContext(RunMover mover, RunValidator validator,
                                                                              NSSet* nodes, ZWTreeEditor* editor,
                                                                              ZWTreeEditContext* context);
    bool _validateApplier_withNodes_editor(RunValidator validator, NSSet* nodes, ZWTreeEditor* editor);
    // Makes a group object at the location and moves the top nodes into it.
    [[nodiscard]] bool groupNodes_atLocation_editor_error(NSArray* nodes, ZWTreeLocation location, ZWTreeEditor* editor,
                                                          Ref<NSError>* outError);
    // Groups at the place of the first node by index path.
    [[nodiscard]] bool groupNodes_editor_error(NSSet* nodes, ZWTreeEditor* editor, Ref<NSError>* outError);
    id splitNodeAtSelection_error(ZWSelection* selection, Ref<NSError>* outError);

    NSSet* selectedNodes() const { return _selectedNodes; }
    void setSelectedNodes(NSSet* nodes);
    void addSelectedNodesObject(ZWTreeNode* node);
    void removeSelectedNodesObject(ZWTreeNode* node);
    void addSelectedNodes(NSSet* nodes);
    void removeSelectedNodes(NSSet* nodes);
    Ref<NSArray> topSelectedNodes();
    bool canDeleteSelectedNodes();
    Ref<NSSet> selectedObjects();
    // "canDeleteSelectedNodes", "selectedObjects" and "topSelectedNodes" follow "selectedNodes".
    static Ref<NSSet> keyPathsForValuesAffectingValueForKey(NSString* key);
    void _cleanSelection();

    // Observers of the selection's dependents hear of each of its changes.
    void willChangeValueForKey(NSString* key) override;
    void didChangeValueForKey(NSString* key) override;
    void willChangeValueForKey_withSetMutation_usingObjects(NSString* key, NSKeyValueSetMutationKind kind,
                                                            NSSet* objects) override;
    void didChangeValueForKey_withSetMutation_usingObjects(NSString* key, NSKeyValueSetMutationKind kind,
                                                           NSSet* objects) override;

private:
    void _reloadTreeWithContent(NSObject* content);
    Ref<NSArray> _computeAutomaticRearrangementKeyPaths();
    // A union or minus of the selection, between its set-mutation notices.
    void changeSelection(NSKeyValueSetMutationKind kind, NSSet* nodes);

    id _content;
    Ref<ZWTreeNode> _rootNode;
    Ref<NSString> _childrenKeyPath;
    Ref<NSArray> _sortDescriptors;
    Ref<NSMutableDictionary> _summariesByModelKeyPath;
    Ref<NSMutableDictionary> _summaryBySummaryKey;
    Ref<NSArray> _rearrangementKeyPaths;
    Ref<NSMutableSet> _selectedNodes;
    bool _arrangeTreeQueued = false;
    // Set during a pass, so that trees associated with each other do not arrange each other
    // without end.
    bool _isArrangingTree = false;
    bool _queueArrangementLocked = false;
    NSUInteger _arrangementLockCount = 0;
    std::vector<std::pair<Ref<ZWTreeController>, NSUInteger>> _associatedTrees;
    Ref<NSMutableSet> _transientlyAddedNodes;
    Ref<NSMutableSet> _delayedSortingNodes;
    Ref<NSMutableArray> _editors;
};
