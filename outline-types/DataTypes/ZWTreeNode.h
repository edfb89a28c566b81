#pragma once
// A tree node stands for one model object in a tree that a ZWTreeController builds: the
// controller's content is the root node, and each node's children are made from the objects its
// model object holds under the controller's children key path, fed by a binding ("modelChildren").
//
// A node keeps its children in two groups: the visible children in sorted order and the hidden
// children, unordered. The group follows from the visibility level the controller gives each
// node (0 hidden, 1 neutral, 2 visible, 3 transient) and the levels of its ancestors and
// descendants: a neutral node is visible when a descendant or an ancestor level above neutral
// says so. Arrangement (re-sorting and re-splitting) is marked on the nodes that need it and
// done by the controller in one pass on the next turn of the run loop.
//
// Through a node the tree reads and writes its model object's values (any key that is not the
// node's own goes to the model object), forwards the model's change notices to observers of the
// node, re-arranges when a key that sorting reads changes, and caches column summaries of its
// subtree, invalidated up the tree when a value below changes.
//
// Every walk over the tree (arranging, loading, teardown, summaries, visits) keeps its own
// stack, so a tree as deep as it is wide costs no deep recursion.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "foundation/Base/TQObject.h"
#include "outline-types/DataTypes/ZWPopulation.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSSet.h"

class NSIndexPath;
class NSMutableArray;
class TQBinding;
class ZWTreeController;

enum ZWTreeNodeVisibility : uint8_t {
    ZWTreeNodeVisibilityHidden = 0,
    ZWTreeNodeVisibilityNeutral = 1,
    ZWTreeNodeVisibilityVisible = 2,
    ZWTreeNodeVisibilityTransient = 3,
};

// What a traversal function answers for a node.
enum ZWTreeNodeTraversal : int {
    ZWTreeNodeTraversalContinue = 0,
    ZWTreeNodeTraversalSkipChildren = 1,
    ZWTreeNodeTraversalStop = 2,
};

class ZWTreeNode : public TQObject {
    VORN_DECLARE_CLASS(ZWTreeNode)
public:
    using TraversalFunction = ZWTreeNodeTraversal (*)(ZWTreeNode* node, void* context);
    using TraversalBlock = std::function<ZWTreeNodeTraversal(ZWTreeNode* node)>;

    // Made empty (by class, for the controller's node classes) and set up by one of the inits.
    ZWTreeNode();
    ~ZWTreeNode() override;

    // A node under the parent (not yet among its children) for the object.
    void initWithRepresentedObject_parentNode(NSObject* object, ZWTreeNode* parent);
    // The root node of the controller.
    void initWithRepresentedObject_controller(NSObject* object, ZWTreeController* controller);

    NSObject* directlyRepresentedObject() const { return _representedObject; }
    bool representsObject(NSObject* object);
    id transitivelyRepresentedObject();

    // Null for the root.
    ZWTreeNode* parentNode() const;
    ZWTreeNode* rootNode();
    ZWTreeController* controller() const { return _nonretained_controller; }
    bool isRootNode() const { return flag(IsRootNode); }
    bool inTree() const { return flag(InTree); }
    // True for the node itself too.
    bool isDescendantOfNode(ZWTreeNode* node) const;
    // No visible children, once they are loaded.
    bool isLeaf();
    NSUInteger depth() const;

    // The nodes with no ancestor among them, in order; fewer than two nodes come back as given.
    static Ref<NSArray> topNodesForNodes(NSArray* nodes);
    // The nodes that are no ancestor of another, in the collection's order.
    static Ref<NSArray> bottomNodesForNodes(NSArray* nodes);
    static Ref<NSArray> bottomNodesForNodes(NSSet* nodes);

    // The visible children, loading them first; the shared empty array without a children key path.
    Ref<NSArray> childNodes();
    Ref<NSSet> childNodeSet();
    NSUInteger countOfChildNodes();
    ZWTreeNode* childNodeAtIndex(NSUInteger index);
    Ref<NSArray> childNodesInRange(NSRange range);
    // By identity; NSNotFound for a node that is no visible child.
    NSUInteger indexOfChildNode(ZWTreeNode* node);
    NSSet* hiddenChildNodes() const { return _hiddenChildNodes; }
    ZWTreeNode* childNodeRepresentingObject(NSObject* object);
    ZWTreeNode* hiddenChildNodeRepresentingObject(NSObject* object);
    NSUInteger indexOfChildNodeRepresentingObject(NSObject* object);
    ZWTreeNode* _hiddenNodeForDirectlyRepresentedObject(NSObject* object);
    bool hasChildNodeWithVisibilityHigherThan(NSInteger level);
    bool hasVisibleChildNode() { return hasChildNodeWithVisibilityHigherThan(ZWTreeNodeVisibilityNeutral); }
    bool isVisibleFromRoot() const;
    // Loads the whole visible subtree.
    void populateDescendants();

    // The children as the model sees them: the represented objects of every child.
    Ref<NSSet> modelChildren() const;
    // Replaces every child: a set, or nothing to empty the node; any other value is a
    // programmer error.
    void setModelChildren(NSObject* children);
    void addModelChildrenObject(NSObject* object);
    void removeModelChildrenObject(NSObject* object);
    void addModelChildren(NSSet* objects);
    void removeModelChildren(NSSet* objects);
    // Ordered children are not supported: both are abstract.
    [[noreturn]] void insertObject_inModelChildrenAtIndex(NSObject* object, NSUInteger index);
    [[noreturn]] void removeObjectFromModelChildrenAtIndex(NSUInteger index);

    // Shows the object as a child although the model does not hold it, and answers its node.
    ZWTreeNode* addTransientChildObject(NSObject* object);
    void removeTransientChildNode(ZWTreeNode* node);
    void recursivelyRemoveTransientlyAddedChildObjects();
    bool isTransientlyAdded() const { return flag(IsTransientlyAdded); }
    void _setTransientlyAdded();
    void _clearTransientlyAdded();

    void setNeedsArrangement();
    bool needsArrangement() const { return flag(NeedsArrangement); }
    void _setDescendantNeedsArrangement();
    bool descendantNeedsArrangement() const { return flag(DescendantNeedsArrangement); }
    // Arranges the subtree's dirty parts and answers the node's effective visibility.
    NSInteger arrangeTreeInController_maximumAncestorVisibility(ZWTreeController* controller, NSInteger level);
    // Re-splits the node's own children into visible and hidden and has the controller sort them.
    void arrangeNodeInController_maximumAncestorVisibility(ZWTreeController* controller, NSInteger level);
    virtual bool neutralShouldBeVisibleForDescendentVisibility_andAncestorVisibility(NSInteger descendant,
                                                                                     NSInteger ancestor);
    // Called when the node's level changes, except while children are first loaded.
    virtual void visibilityChanged() {}
    void _setLocalVisibility(NSInteger level);
    NSInteger _localVisibility() const { return (_flags >> LocalVisibilityShift) & 3; }
    NSInteger maximumDescendantVisibility() const { return (_flags >> MaximumDescendantVisibilityShift) & 3; }
    bool _inParentsHiddenChildren() const { return _localVisibility() == ZWTreeNodeVisibilityHidden; }
    void _makeChildrenHidden(NSSet* children);
    void _makeChildrenVisible(NSSet* children);
    void _sortChildrenWithSortDescriptors_controller(NSArray* sortDescriptors, ZWTreeController* controller);
    void _didChangeArrangementCriteria(ZWTreeController* controller);
    bool _hasLoadedChildren() const { return _childNodes != nullptr; }

    void didAddToTree(ZWTreeController* controller);
    void willRemoveFromTree();

    // Summary keys answer the summary of the subtree; any other key the inherited lookup, which
    // ends at the model object.
    id valueForKey(NSString* key) override;
    id valueForUndefinedKey(NSString* key) override;
    // A summary key writes the model value at the summary's model key path, on a node without
    // visible children only; any other key writes the model object's value.
    void setValue_forUndefinedKey(NSObject* value, NSString* key) override;
    void addObserver_forKeyPath_options_context(NSObject* observer, NSString* keyPath,
                                                NSKeyValueObservingOptions options, void* context) override;
    void removeObserver_forKeyPath(NSObject* observer, NSString* keyPath) override;
    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object, NSDictionary* change,
                                                        void* context) override;
    void* observationInfo() const override { return _observationInfo; }
    void setObservationInfo(void* info) override { _observationInfo = info; }
    bool matchesStringSearchTerm_forKey(NSString* term, NSString* key);
    ZWTreeController* associatedTreeController() { return controller(); }

    void _treeControllerAddedFirstSummaryDependingOnModelKeyPath(NSString* modelKeyPath);
    void _treeControllerRemovedSummaryKey_lastForModelKeyPath(NSString* summaryKey, NSString* modelKeyPath);
    void _invalidateLocalAndAncestorSummaryForAllKeys();
    void _invalidateLocalAndAncestorSummaryForSummaryKey(NSString* summaryKey);

    // The population state of the value at the key path; 2 (some) when there is none.
    ZWPopulationState stateForKeyPath(NSString* keyPath);
    void setState_forKeyPath(NSInteger state, NSString* keyPath);
    void setStatePopulation_forKeyPath(ZWPopulation* population, NSString* keyPath);
    void _setStateOnDescendants_forKeyPath(ZWPopulation* population, NSString* keyPath);

    // The visible-child indexes from below the root; empty for the root, null when the node or
    // an ancestor is no visible child.
    Ref<NSIndexPath> indexPath();
    NSUInteger indexAmongSiblings();
    Ref<NSArray> path();
    Ref<NSArray> representedObjectPath();
    ZWTreeNode* nodeRepresentingObjectPath(NSArray* objects);

    NSComparisonResult ascendingCompareByDepth(ZWTreeNode* other);
    NSComparisonResult ascendingCompareByIndexAmongSiblings(ZWTreeNode* other);
    NSComparisonResult descendingCompareByIndexAmongSiblings(ZWTreeNode* other);
    NSComparisonResult compareByDepthAndIndexAmongSiblings(ZWTreeNode* other);
    NSComparisonResult compareByAscendingDepthAndDescendingIndexAmongSiblings(ZWTreeNode* other);
    NSComparisonResult compareByIndexPath(ZWTreeNode* other);

    // Calls the function on the node and, unless it answers skip or stop, on the visible
    // subtree below (the children from the last when reversed); false when stopped.
    bool applyFunction_reversed_context(TraversalFunction function, bool reversed, void* context);
    bool applyFunction_context(TraversalFunction function, void* context) {
        return applyFunction_reversed_context(function, false, context);
    }
    bool applyBlock_reversed(const TraversalBlock& block, bool reversed);
    bool applyBlock(const TraversalBlock& block) { return applyBlock_reversed(block, false); }
    // Visits in document order from the node to the end of the tree, or backwards to the root;
    // a should-enter answer of false skips a node's descendants; false when the visitor stopped.
    bool visitTreeReversed_visitor_shouldEnter(bool reversed, const std::function<bool(ZWTreeNode*)>& visitor,
                                               const std::function<bool(ZWTreeNode*)>& shouldEnter = nullptr);

    // "<ZWTreeNode: 0x... -- <model object's short description>>"
    Ref<NSString> shortDescription() override;
    // Writes the subtree to standard error, one indented line per node.
    void logNodeTree();

private:
    enum Flag : uint16_t {
        IsRootNode = 1 << 0,
        InTree = 1 << 1,
        NeedsArrangement = 1 << 2,
        DescendantNeedsArrangement = 1 << 3,
        IsArrangingLocally = 1 << 4,
        IsArrangingTree = 1 << 5,
        SendArrayChanges = 1 << 6,
        SendSetChanges = 1 << 7,
        ClearingChildrenBinding = 1 << 8,
        HasTransientlyAddedChildObject = 1 << 9,
        IsTransientlyAdded = 1 << 10,
    };
    static constexpr int LocalVisibilityShift = 11;
    static constexpr int MaximumDescendantVisibilityShift = 13;
    friend class ZWTreeNodeFlagScope;
    friend class ZWTreeNodeArrangement;

    bool flag(Flag bit) const { return (_flags & bit) != 0; }
    void setFlag(Flag bit, bool on) { _flags = on ? (_flags | bit) : (_flags & ~bit); }
    void setMaximumDescendantVisibility(NSInteger level);
    bool isLoadingChildrenHereOrAbove() const;

    void loadChildren();
    NSMutableArray* mutableChildNodes();
    Ref<ZWTreeNode> makeChildNode(NSObject* object);
    void _insertChildNode_changingTreeMembership(ZWTreeNode* node, bool changingMembership);
    void _removeChildNodeAtIndex_changingTreeMembership(NSUInteger index, bool changingMembership);
    void addToHiddenChildren(ZWTreeNode* node);
    void announceChildNodes(bool before, NSUInteger kind, NSIndexSet* indexes, NSUInteger setMutation, NSSet* nodes);
    // Every visible and hidden child.
    std::vector<Ref<ZWTreeNode>> allChildren() const;

    // Observing the model object for outside observers and summaries, counted per key path.
    void startObservingKeyPath(NSString* keyPath, NSKeyValueObservingOptions options);
    void stopObservingKeyPath(NSString* keyPath);
    bool isExternalObservationKey(NSString* keyPath) const;
    bool isRearrangementKey(NSString* keyPath) const;
    void observeModelKeyPath(NSString* keyPath, NSKeyValueObservingOptions options);
    void stopObservingModelKeyPath(NSString* keyPath);
    // Computes the summary of the subtree for the key, children first, without recursion.
    id summaryValueForKey(NSString* key);
    void dropSummaryValues(NSString* key);

    NSObject* _nonretained_container = nullptr;
    // The root's controller, kept by every node so that reaching it does not walk up the tree.
    ZWTreeController* _nonretained_controller = nullptr;
    id _representedObject;
    void* _observationInfo = nullptr;
    Ref<TQBinding> _childrenBinding;
    Ref<NSMutableSet> _hiddenChildNodes;
    Ref<NSArray> _childNodes;
    Ref<NSArray> _rearrangementKeys;
    std::unique_ptr<std::unordered_map<std::u16string, uint32_t>> _externalObservationKeys;
    Ref<NSMutableDictionary> _summaryValues;
    uint16_t _flags;
};

// Operations every object answers for the tree, by name so that a model class may answer
// otherwise: whether it stands for another object ("representsObject:", identity by default),
// and the object it stands for ("transitivelyRepresentedObject", itself by default).
bool representsObject(NSObject* self, NSObject* object);
id transitivelyRepresentedObject(NSObject* self);
