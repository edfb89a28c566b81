/*
 * Wraps a content object in a tree of ZWTreeNode objects and keeps that tree arranged, selected
 * and notified about. Setting content, or a new children key path, discards the root node and
 * builds a new one; changed sort criteria reach the existing nodes instead. Arranging is requested
 * through a queued flag, and arrangeTree works until that flag stays clear, then repairs the
 * selection so that it refers to nodes in the current tree. Selection changes go through key-value
 * notifications that also cover the properties derived from the selection. Moves, deletions and
 * ungrouping end in perform methods whose versions here refuse, so a subclass has to supply the
 * model changes.
 */
#include "outline-types/DataTypes/ZWTreeController.h"

#include <atomic>

#include "foundation/Base/KZError.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Bindings/TQBinding.h"
#include "foundation/Bindings/TQSetMutableSet.h"
#include "foundation/OpenStepExtensions/NSArray+TQExtensions.h"
#include "outline-types/DataTypes/NSSortDescriptor+ZWExtensions.h"
#include "outline-types/DataTypes/ZWTreeErrors.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/MergeSort.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"

VORN_DEFINE_CLASS(ZWTreeController, TQObject)
VORN_PROPERTIES(ZWTreeController, VORN_PROPERTY(content, &ZWTreeController::content, &ZWTreeController::setContent),
                VORN_READONLY_PROPERTY(rootNode, &ZWTreeController::rootNode),
                VORN_PROPERTY(selectedNodes, &ZWTreeController::selectedNodes, &ZWTreeController::setSelectedNodes),
                VORN_READONLY_PROPERTY(topSelectedNodes, &ZWTreeController::topSelectedNodes),
                VORN_READONLY_PROPERTY(selectedObjects, &ZWTreeController::selectedObjects),
                VORN_READONLY_PROPERTY(canDeleteSelectedNodes, &ZWTreeController::canDeleteSelectedNodes))

namespace {

NSString* const SelectedNodesKey = NS("selectedNodes");

// Queuing and cancelling both take the selector from here, so the cancel request names the same
// selector as the pending one.
const Selector& arrangeTreeSelector() {
    static const Selector selector("arrangeTree", &ZWTreeController::arrangeTree);
    return selector;
}

// Nothing and the null object count as the same value.
bool sameValue(NSObject* a, NSObject* b) {
    bool aMissing = !a || a == NSNull::null();
    bool bMissing = !b || b == NSNull::null();
    // With a missing value on either side, the two match only if both are missing: nullptr against
    // NSNull gives true, nullptr against a string gives false. isEqual is therefore never called
    // on or with a missing value.
    if (aMissing || bMissing)
        return aMissing == bMissing;
    return a->isEqual(b);
}

// Keys whose values are computed from the selection. The array is built on first use and
// deliberately leaked, so it stays valid for the life of the process.
NSArray* dependentsOfSelection() {
    static NSArray* const keys =
        NSArray::arrayWithObjects({NS("canDeleteSelectedNodes"), NS("selectedObjects"), NS("topSelectedNodes")}).leakRef();
    return keys;
}

// The nodes in the order of their index paths.
Ref<NSArray> sortedByIndexPath(NSArray* nodes) {
    // Sorts a copy, leaving the given array as it was. The casts below are unchecked, so every
    // element must be a ZWTreeNode.
    std::vector<id> sorted = nodes->objects();
    mergeSort(sorted, [](const id& a, const id& b) {
        return static_cast<ZWTreeNode*>(a.get())->compareByIndexPath(static_cast<ZWTreeNode*>(b.get()));
    });
    return make<NSArray>(std::move(sorted));
}

}  // namespace

ZWTreeController::ZWTreeController() : ZWTreeController(nullptr) {}

// The collections are created before setContent runs, because building the tree may already use
// them. Null content matches the initial empty _content, so setContent returns at once and no root
// node is made.
ZWTreeController::ZWTreeController(NSObject* content)
    : _selectedNodes(NSMutableSet::set()),
      _transientlyAddedNodes(NSMutableSet::set()),
      _delayedSortingNodes(NSMutableSet::set()),
      _editors(NSMutableArray::array()) {
    setContent(content);
}

ZWTreeController::~ZWTreeController() {
    // Pending delayed calls are dropped before anything else so that none is left aimed at a dying
    // controller. The root node is then told to leave while the controller's members still exist,
    // since they are destroyed after this body.
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget(this);
    if (_rootNode)
        _rootNode->willRemoveFromTree();
    _editors->removeAllObjects();
}

// Content is compared by identity, so an equal but different object still rebuilds the tree. The
// content notification is finished before the rebuild starts, which means an observer of content
// still finds the former root node.
void ZWTreeController::setContent(NSObject* content) {
    if (content == _content.get())
        return;
    // A queued arrangement was meant for the old tree; the rebuild arranges the new root itself.
    _cancelArrangeTree();
    willChangeValueForKey(NS("content"));
    _content = content;
    didChangeValueForKey(NS("content"));
    rebuildTree();
}

// Makes new nodes for the same content. Selected nodes from the former tree stay in the selection
// until _cleanSelection exchanges them, at the end of the next arrangeTree.
void ZWTreeController::rebuildTree() { _reloadTreeWithContent(_content); }

// Drops the nodes but keeps _content, so rebuildTree can bring the tree back later.
void ZWTreeController::clearTree() { _reloadTreeWithContent(nullptr); }

void ZWTreeController::_reloadTreeWithContent(NSObject* content) {
    // Observers and nodes are called below and might release the last other reference to this
    // controller.
    Ref<ZWTreeController> keptAlive(this);
    willChangeValueForKey(NS("rootNode"));
    // The member is emptied before the former root is told to leave, so code reached from
    // willRemoveFromTree doesn't find the departing node as rootNode.
    if (Ref<ZWTreeNode> former = std::move(_rootNode))
        former->willRemoveFromTree();
    if (content) {
        // The null parent marks the request as one for the root node. A null class, or one whose
        // instances aren't tree nodes, ends in the raise below.
        Class* cls = nodeClassForChildObject_ofNode(content, nullptr);
        Ref<ZWTreeNode> root = cast<ZWTreeNode>(cls ? cls->createInstance() : nullptr);
        if (!root) {
            KZRaiseInvalidCall(this, "nodeClassForChildObject:ofNode:", __FILE__, __LINE__,
                               NS("'%@' is no tree node class that can be made by name"),
                               cls ? cls->nameString() : nullptr);
        }
        root->initWithRepresentedObject_controller(content, this);
        // The root is stored before didAddToTree, so code called from there can already reach it
        // through the controller. Arranging comes last, once the node has joined the tree.
        _rootNode = root;
        root->didAddToTree(this);
        root->arrangeTreeInController_maximumAncestorVisibility(this, ZWTreeNodeVisibilityNeutral);
    }
    didChangeValueForKey(NS("rootNode"));
}

// By default the root and all children are plain ZWTreeNode objects, whatever they represent.
Class* ZWTreeController::nodeClassForChildObject_ofNode(NSObject*, ZWTreeNode*) { return ZWTreeNode::classObject(); }

void ZWTreeController::setChildrenKeyPath(NSString* keyPath) {
    if (sameValue(keyPath, _childrenKeyPath))
        return;
    // A copy is kept so that later changes to a mutable string passed in can't alter the key path
    // without a rebuild.
    _childrenKeyPath = keyPath ? cast<NSString>(keyPath->copy()) : nullptr;
    rebuildTree();
}

// Chooses the binding class from the container the model holds at this moment: an NSSet gets a set
// binding, an NSArray an array binding. Returns null when the node has no children key path or no
// directly represented object. Other container types, such as a dictionary, raise.
Ref<TQBinding> ZWTreeController::newChildrenBindingForNode_withDestinationKey(ZWTreeNode* node, NSString* key) {
    NSString* keyPath = childrenKeyPathForNode(node);
    NSObject* model = node->directlyRepresentedObject();
    if (!keyPath || !model)
        return nullptr;
    id children = model->valueForKeyPath(keyPath);
    // Without a value there is no container type to go by, so a plain object binding is made.
    if (!children)
        return make<TQObjectBinding>(model, keyPath, node, key);
    if (cast<NSSet>(children.get()))
        return make<TQSetBinding>(model, keyPath, node, key);
    if (cast<NSArray>(children.get()))
        return make<TQArrayBinding>(model, keyPath, node, key);
    KZRaiseInvalidCall(this, "newChildrenBindingForNode:withDestinationKey:", __FILE__, __LINE__,
                       NS("Unknown children container type '%@'"), children->objectClass()->nameString());
}

NSInteger ZWTreeController::visibilityForNode(ZWTreeNode*) { return ZWTreeNodeVisibilityVisible; }

// Does nothing for descriptors equal to the current ones. Otherwise an immutable copy is kept, and
// the nodes are told through didChangeArrangementCriteria.
void ZWTreeController::setSortDescriptors(NSArray* sortDescriptors) {
    if (sameValue(sortDescriptors, _sortDescriptors))
        return;
    _sortDescriptors = sortDescriptors ? cast<NSArray>(sortDescriptors->copy()) : nullptr;
    didChangeArrangementCriteria();
}

// The key paths are recomputed first so that nodes reading them while being told see the new ones.
// The closing arrangeTree rearranges this tree only if an arrangement has been queued by then.
void ZWTreeController::didChangeArrangementCriteria() {
    _rearrangementKeyPaths = _computeAutomaticRearrangementKeyPaths();
    if (_rootNode)
        _rootNode->_didChangeArrangementCriteria(this);
    arrangeTree();
}

// Returns null rather than an empty array when there are no key paths. Sorting turns the unordered
// set into a repeatable order.
Ref<NSArray> ZWTreeController::_computeAutomaticRearrangementKeyPaths() {
    Ref<NSMutableSet> keyPaths = NSMutableSet::set();
    addAutomaticRearrangementKeyPaths(keyPaths);
    if (keyPaths->count() == 0)
        return nullptr;
    return keyPaths->allObjects()->sortedArrayUsingComparator([](NSObject* a, NSObject* b) {
        return static_cast<NSString*>(a)->compare(static_cast<NSString*>(b));
    });
}

void ZWTreeController::addAutomaticRearrangementKeyPaths(NSMutableSet* keyPaths) {
    if (!_sortDescriptors)
        return;
    for (const id& descriptor : *_sortDescriptors)
        addReferencedKeys(cast<NSSortDescriptor>(descriptor.get()), keyPaths);
}

// Arranges the associated trees first, then this one if an arrangement is queued, and repeats
// because either step can queue another. With one request pending, the first pass clears the flag
// and arranges the root; the second visits the associated trees again, finds the flag clear and
// stops. Without a request the root is left alone, but the selection is still cleaned.
void ZWTreeController::arrangeTree() {
    // Trees associated with each other would otherwise arrange each other without end.
    if (_isArrangingTree)
        return;
    Ref<ZWTreeController> keptAlive(this);
    _isArrangingTree = true;
    // Clears the flag on every way out, exceptions included. It runs after _cleanSelection, so an
    // arrangeTree call made by a selection observer at that point returns at once.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{_isArrangingTree};
    while (true) {
        // A copy is walked because arranging a tree may add or remove associations, which would
        // invalidate iterators into _associatedTrees. The references also keep each tree alive
        // meanwhile.
        std::vector<Ref<ZWTreeController>> associated;
        for (const auto& [tree, count] : _associatedTrees)
            associated.push_back(tree);
        for (const Ref<ZWTreeController>& tree : associated)
            tree->arrangeTree();
        if (!_arrangeTreeQueued)
            break;
        // The request is cleared before the work, so one queued during the arrangement survives
        // and causes another pass. Clearing it afterwards would lose that request.
        _cancelArrangeTree();
        if (_rootNode)
            _rootNode->arrangeTreeInController_maximumAncestorVisibility(this, ZWTreeNodeVisibilityNeutral);
    }
    // Comes after the loop because arranging can take selected nodes out of the tree.
    _cleanSelection();
}

// Children that haven't been loaded are not loaded just to be sorted. A node whose sorting must
// wait is remembered in a set, so repeated requests count once, and clearDelayedSorting later
// marks it for arrangement again.
void ZWTreeController::arrangeNode(ZWTreeNode* node) {
    if (!node->_hasLoadedChildren())
        return;
    if (shouldDelaySortingOfChildrenOfNode(node)) {
        _delayedSortingNodes->addObject(node);
        return;
    }
    node->_sortChildrenWithSortDescriptors_controller(sortDescriptorsForNode(node), this);
}

void ZWTreeController::_queueArrangeTree() {
    if (_arrangeTreeQueued)
        return;
    // The flag merges any number of requests into one delayed call. A delay of zero still means a
    // later turn of the run loop, not an immediate call.
    _arrangeTreeQueued = true;
    performSelector_withObject_afterDelay(this, arrangeTreeSelector(), nullptr, 0);
}

void ZWTreeController::_cancelArrangeTree() {
    if (!_arrangeTreeQueued)
        return;
    // Flag and delayed call are dropped together. The selector and the null argument must match
    // those used in _queueArrangeTree, or the pending call would not be found.
    _arrangeTreeQueued = false;
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(this, arrangeTreeSelector(),
                                                                                         nullptr);
}

void ZWTreeController::_arrangeTreeIfNotEditing() {
    if (!isEditing())
        arrangeTree();
}

// NSNotFound means that the parent has no sort order to place the child by. Otherwise the index is
// meaningful only if the parent's children are already in the order of these descriptors.
NSUInteger ZWTreeController::initialIndexForChildNode_inParent(ZWTreeNode* node, ZWTreeNode* parent) {
    NSArray* descriptors = sortDescriptorsForNode(parent);
    if (!descriptors || descriptors->count() == 0)
        return static_cast<NSUInteger>(NSNotFound);
    return indexWhereObjectWouldBelong_inArraySortedUsingSortDescriptors(parent->childNodes(), node, descriptors);
}

void ZWTreeController::clearDelayedSorting() {
    // The set is emptied before any node is marked, so a node put off again during the loop is
    // kept for the next time. Nodes that have left the tree in the meantime are dropped.
    Ref<NSArray> waiting = _delayedSortingNodes->allObjects();
    _delayedSortingNodes->removeAllObjects();
    for (const id& node : *waiting) {
        if (static_cast<ZWTreeNode*>(node.get())->inTree())
            static_cast<ZWTreeNode*>(node.get())->setNeedsArrangement();
    }
}

// Files the summary under its own key and in a list for its model key path. The root node is told
// only when the path gets its first summary: a second summary on the same path just joins the
// list. Returns the key by which the summary can be found and removed.
Ref<NSString> ZWTreeController::addSummaryKeyWithClass_modelKeyPath(const ZWConcreteSummary* kind, NSString* modelKeyPath) {
    Ref<ZWSummary> summary = kind->newSummaryWithModelKeyPath(modelKeyPath);
    // Both dictionaries are created together here and dropped together in removeSummaryKey, so
    // testing one is enough.
    if (!_summaryBySummaryKey) {
        _summaryBySummaryKey = NSMutableDictionary::dictionary();
        _summariesByModelKeyPath = NSMutableDictionary::dictionary();
    }
    _summaryBySummaryKey->setObject_forKey(summary, summary->key());
    auto* list = cast<NSMutableArray>(_summariesByModelKeyPath->objectForKey(summary->modelKeyPath()));
    bool first = !list;
    if (first) {
        Ref<NSMutableArray> made = NSMutableArray::array();
        _summariesByModelKeyPath->setObject_forKey(made, summary->modelKeyPath());
        list = made;
    }
    list->addObject(summary);
    if (first && _rootNode)
        _rootNode->_treeControllerAddedFirstSummaryDependingOnModelKeyPath(summary->modelKeyPath());
    return summary->key();
}

// Undoes addSummaryKeyWithClass_modelKeyPath; an unknown key is ignored. The root hears of every
// removal, but gets the model key path only when its last summary has gone, and null while others
// still depend on it.
void ZWTreeController::removeSummaryKey(NSString* key) {
    Ref<ZWSummary> summary = _summaryBySummaryKey ? cast<ZWSummary>(_summaryBySummaryKey->objectForKey(key)) : nullptr;
    if (!summary)
        return;
    Ref<NSString> summaryKey = summary->key();
    Ref<NSString> modelKeyPath = summary->modelKeyPath();
    _summaryBySummaryKey->removeObjectForKey(summaryKey);
    auto* list = cast<NSMutableArray>(_summariesByModelKeyPath->objectForKey(modelKeyPath));
    list->removeObjectIdenticalTo(summary);
    bool last = list->count() == 0;
    if (last)
        _summariesByModelKeyPath->removeObjectForKey(modelKeyPath);
    if (_summaryBySummaryKey->count() == 0) {
        _summaryBySummaryKey = nullptr;
        _summariesByModelKeyPath = nullptr;
    }
    if (_rootNode)
        _rootNode->_treeControllerRemovedSummaryKey_lastForModelKeyPath(summaryKey, last ? modelKeyPath.get() : nullptr);
}

ZWSummary* ZWTreeController::summaryForKey(NSString* key) const {
    return _summaryBySummaryKey ? cast<ZWSummary>(_summaryBySummaryKey->objectForKey(key)) : nullptr;
}

NSArray* ZWTreeController::summariesForModelKeyPath(NSString* modelKeyPath) const {
    auto* list = _summariesByModelKeyPath ? cast<NSArray>(_summariesByModelKeyPath->objectForKey(modelKeyPath)) : nullptr;
    return list && list->count() > 0 ? list : nullptr;
}

void ZWTreeController::eachSummaryModelKeyPath(const std::function<void(NSString*)>& body) const {
    if (!_summariesByModelKeyPath)
        return;
    // Walks a snapshot of the keys, so the body may add or remove summaries without disturbing the
    // loop.
    Ref<NSArray> keyPaths = _summariesByModelKeyPath->allKeys();
    for (const id& keyPath : *keyPaths)
        body(static_cast<NSString*>(keyPath.get()));
}

void ZWTreeController::eachSummary(const std::function<void(ZWSummary*)>& body) const {
    if (!_summaryBySummaryKey)
        return;
    // The snapshot holds its summaries, so one removed by the body during the loop is still
    // visited.
    Ref<NSArray> summaries = _summaryBySummaryKey->allValues();
    for (const id& summary : *summaries)
        body(static_cast<ZWSummary*>(summary.get()));
}

// All and empty turn into none; every other state turns into all.
ZWPopulationState ZWTreeController::populationStateToToggleFromPopulationState(NSInteger state) {
    if (state == ZWPopulationStateAll || state == ZWPopulationStateEmpty)
        return ZWPopulationStateNone;
    return ZWPopulationStateAll;
}

// The first bottom node in index path order that has a status key path decides the new state for
// all of them. If it is in state all and the next one in none, both are set to none.
bool ZWTreeController::toggleStatusOnNodes_forKeyPath(NSSet* nodes, NSString* keyPath) {
    if (!nodes || nodes->count() == 0)
        return false;
    Ref<NSArray> sorted = sortedByIndexPath(ZWTreeNode::bottomNodesForNodes(nodes));
    for (const id& object : *sorted) {
        auto* node = static_cast<ZWTreeNode*>(object.get());
        NSString* decisive = keyPath ? keyPath : statusKeyPathForNode(node);
        if (!decisive)
            continue;
        ZWPopulationState state = populationStateToToggleFromPopulationState(node->stateForKeyPath(decisive));
        // The caller's keyPath is passed on rather than the decisive one, so when it is null each
        // node uses its own status key path.
        return setState_onNodes_forKeyPath(state, sorted, keyPath);
    }
    return false;
}

// Nodes without a key path are skipped, and the result is true if at least one node was set. The
// array is held because setting a state can run code that releases it.
bool ZWTreeController::setState_onNodes_forKeyPath(NSInteger state, NSArray* nodes, NSString* keyPath) {
    bool setAny = false;
    if (!nodes)
        return false;
    Ref<NSArray> held(nodes);
    for (const id& object : *held) {
        auto* node = static_cast<ZWTreeNode*>(object.get());
        if (NSString* nodeKeyPath = keyPath ? keyPath : statusKeyPathForNode(node)) {
            node->setState_forKeyPath(state, nodeKeyPath);
            setAny = true;
        }
    }
    return setAny;
}

// Associations are counted per tree: after two calls for the same tree, it takes two calls of
// removeAssociatedTree to end the association.
void ZWTreeController::addAssociatedTree(ZWTreeController* tree) {
    for (auto& [associated, count] : _associatedTrees) {
        if (associated == tree) {
            ++count;
            return;
        }
    }
    _associatedTrees.emplace_back(tree, 1);
}

void ZWTreeController::removeAssociatedTree(ZWTreeController* tree) {
    for (auto entry = _associatedTrees.begin(); entry != _associatedTrees.end(); ++entry) {
        if (entry->first == tree) {
            // Returns right after erasing, since the iterator is no longer valid then. A tree that
            // was never added is ignored.
            if (--entry->second == 0)
                _associatedTrees.erase(entry);
            return;
        }
    }
}

bool ZWTreeController::isAssociatedWithTree(ZWTreeController* tree) const {
    for (const auto& [associated, count] : _associatedTrees) {
        if (associated == tree)
            return true;
    }
    return false;
}

Ref<NSSet> ZWTreeController::associatedTrees() const {
    Ref<NSMutableSet> trees = NSMutableSet::set();
    for (const auto& [associated, count] : _associatedTrees)
        trees->addObject(associated);
    return trees;
}

// Goes through the path of represented objects from the root, so it gives null when the object has
// no path or there is no root node.
ZWTreeNode* ZWTreeController::nodeForObject(NSObject* object) {
    Ref<NSArray> path = representedObjectPathForObject(object);
    return path && _rootNode ? _rootNode->nodeRepresentingObjectPath(path) : nullptr;
}

Ref<NSArray> ZWTreeController::identifierPathForObjectPath(NSArray* objects) {
    std::vector<id> identifiers;
    if (objects) {
        for (const id& object : *objects) {
            // An object without an identifier stands for itself, so the result has as many entries
            // as the input. A null input gives an empty array.
            id identifier = identifierForObject(object);
            identifiers.push_back(identifier ? identifier : object);
        }
    }
    return make<NSArray>(std::move(identifiers));
}

bool ZWTreeController::node_matchesStringSearchTerm_forKey(ZWTreeNode* node, NSString* term, NSString* key) {
    return node->matchesStringSearchTerm_forKey(term, key);
}

// A node without a parent gives a location with a null parent and the index NSNotFound.
id ZWTreeController::addLeafObjectAfterNode(ZWTreeNode* node) {
    ZWTreeNode* parent = node->parentNode();
    return addLeafObjectAtLocation_addingBelow(
        ZWTreeLocation{parent, parent ? parent->indexOfChildNode(node) : static_cast<NSUInteger>(NSNotFound)}, false);
}

id ZWTreeController::addLeafObjectAtEndOfChildrenOfNode(ZWTreeNode* node) {
    // The child count is the index one past the last child: with three children at 0 to 2, the
    // location is 3.
    return addLeafObjectAtLocation_addingBelow(ZWTreeLocation{node, node->countOfChildNodes()}, false);
}

// Refuses every move with a user-cancelled error, which makes moveNodes_toLocation_error fail too
// until a subclass overrides this.
bool ZWTreeController::performMoveNodes_toLocation_error(NSArray*, ZWTreeLocation, Ref<NSError>* outError) {
    KZFillError(outError, NSCocoaErrorDomain, NSUserCancelledError, {});
    return false;
}

bool ZWTreeController::performDeleteNodes_error(NSArray*, Ref<NSError>* outError) {
    KZFillError(outError, NSCocoaErrorDomain, NSUserCancelledError, {});
    return false;
}

id ZWTreeController::performSplitSelection_shouldCreateAsChild_error(ZWSelection*, bool, Ref<NSError>* outError) {
    KZFillError(outError, NSCocoaErrorDomain, NSUserCancelledError, {});
    return nullptr;
}

void ZWTreeController::treeNode_requiresMutableValueForKey(ZWTreeNode*, NSString*) {
    KZRaiseAbstract(this, "treeNode:requiresMutableValueForKey:");
}

// The parent is marked as well because the changed value may affect the node's place among its
// siblings.
void ZWTreeController::treeNode_mutableValueDidChangeForKey(ZWTreeNode* node, NSString*) {
    node->setNeedsArrangement();
    if (ZWTreeNode* parent = node->parentNode())
        parent->setNeedsArrangement();
    static std::atomic<bool> noted{false};
    if (!noted.exchange(true))
        KZFinishPortingLater("Determine whether we need to call -setNeedsArrangement on the parent node");
}

bool ZWTreeController::moveNodes_toLocation_error(NSArray* nodes, ZWTreeLocation location, Ref<NSError>* outError) {
    Ref<ZWTreeController> keptAlive(this);
    if (!performMoveNodes_toLocation_error(nodes, location, outError))
        return false;
    // Queued changes are flushed before the lookup below, which needs the parent's children to
    // reflect the move.
    flushQueuedChanges();
    if (nodes && location.parent) {
        Ref<NSArray> moved(nodes);
        for (const id& object : *moved) {
            auto* node = static_cast<ZWTreeNode*>(object.get());
            ZWTreeNode* replacement = location.parent->childNodeRepresentingObject(node->directlyRepresentedObject());
            // A transiently added node gives way once the target parent has a different node for
            // the same object; otherwise the object would appear twice. If the found node is the
            // moved node itself, it stays.
            if (node->isTransientlyAdded() && replacement && replacement != node)
                if (ZWTreeNode* parent = node->parentNode())
                    parent->removeTransientChildNode(node);
        }
    }
    return true;
}

// Leaves out nodes that can't be deleted and, through topNodesForNodes, those below another
// deletable node, since they go with their ancestor. If nothing remains, or nodes is null, it
// fails with its own error and calls no perform method.
bool ZWTreeController::deleteNodes_selectingNode_error(NSArray* nodes, ZWTreeNode* nodeToSelect,
                                                       Ref<NSError>* outError) {
    Ref<NSMutableArray> deletable = NSMutableArray::array();
    if (nodes) {
        for (const id& node : *nodes) {
            if (canDeleteNode(static_cast<ZWTreeNode*>(node.get())))
                deletable->addObject(node);
        }
    }
    Ref<NSArray> top = ZWTreeNode::topNodesForNodes(deletable);
    if (top->count() == 0) {
        KZFillError(outError, ZWDataTypesErrorDomain, ZWDataTypesErrorNoDeletableNodes,
                    {{NSLocalizedDescriptionKey, ZWDataTypesLocalizedString(NS("No nodes were deletable."))}});
        return false;
    }
    // Held across the deletion, which may release the node. It is selected only if it is still in
    // the tree afterwards.
    Ref<ZWTreeNode> toSelect(nodeToSelect);
    if (!performDeleteNodes_error(top, outError))
        return false;
    if (toSelect && toSelect->inTree())
        setSelectedNodes(NSSet::setWithObject(toSelect));
    return true;
}

// Moves each group's children out to the place just behind the group; the group node itself isn't
// deleted here. Groups without a parent or children are skipped. The first failed move ends the
// call, and moves already made are kept.
bool ZWTreeController::ungroupNodes_error(NSArray* nodes, Ref<NSError>* outError) {
    if (!nodes)
        return true;
    Ref<NSArray> groups(nodes);
    for (const id& object : *groups) {
        Ref<ZWTreeNode> group = static_cast<ZWTreeNode*>(object.get());
        ZWTreeNode* parent = group->parentNode();
        Ref<NSArray> children = group->childNodes();
        if (!parent || children->count() == 0)
            continue;
        // Worked out anew for each group because earlier moves may have shifted it. A group at
        // index 2 sends its children to index 3 of its parent.
        ZWTreeLocation location{parent, group->indexAmongSiblings() + 1};
        if (!moveNodes_toLocation_error(children, location, outError))
            return false;
    }
    return true;
}

// Expands the ancestors below the root and leaves the node's own expansion alone.
void ZWTreeController::revealNode(ZWTreeNode* node) {
    ZWTreeExpansionState* state = expansionState();
    if (!state || !node)
        return;
    for (ZWTreeNode* ancestor = node->parentNode(); ancestor && !ancestor->isRootNode(); ancestor = ancestor->parentNode())
        state->setNode_expanded(ancestor, true);
}

bool ZWTreeController::isNodeRevealed(ZWTreeNode* node) {
    ZWTreeExpansionState* state = expansionState();
    for (ZWTreeNode* ancestor = node->parentNode(); ancestor && !ancestor->isRootNode(); ancestor = ancestor->parentNode()) {
        // Without an expansion state, ancestors count as collapsed. A direct child of the root has
        // no ancestor to check and so counts as revealed even then.
        if (!state || !state->nodeExpanded(ancestor))
            return false;
    }
    return true;
}

void ZWTreeController::selectAndRevealItems(NSArray* objects) {
    // Arranging first lets the lookups below work on an up-to-date tree. Objects without a node
    // are skipped, and if none has one the selection ends up empty.
    arrangeTree();
    Ref<NSMutableSet> nodes = NSMutableSet::set();
    if (objects) {
        for (const id& object : *objects) {
            if (ZWTreeNode* node = nodeForObject(object)) {
                revealNode(node);
                nodes->addObject(node);
            }
        }
    }
    setSelectedNodes(nodes);
}

void ZWTreeController::objectDidBeginEditing(NSObject* editor) {
    // Compared by identity, so an editor that begins twice is listed once and a single end call
    // removes it.
    if (_editors->indexOfObjectIdenticalTo(editor) == static_cast<NSUInteger>(NSNotFound))
        _editors->addObject(editor);
}

void ZWTreeController::objectDidEndEditing(NSObject* editor) {
    _editors->removeObjectIdenticalTo(editor);
    // Must come before arranging, so that nodes whose sorting was put off are marked in time to be
    // included.
    clearDelayedSorting();
    _arrangeTreeIfNotEditing();
}

// Stops at the first editor that refuses; those before it stay committed. Listed objects that
// aren't ZWTreeValueEditor objects are passed over and don't count as refusals.
bool ZWTreeController::commitEditing() {
    bool committed = true;
    // A copy is walked because an editor that finishes may call objectDidEndEditing, which changes
    // _editors.
    Ref<NSArray> editors = NSArray::arrayWithArray(_editors);
    for (const id& editor : *editors) {
        auto* valueEditor = dynamic_cast<ZWTreeValueEditor*>(editor.get());
        if (valueEditor && !valueEditor->commitEditing()) {
            committed = false;
            break;
        }
    }
    _arrangeTreeIfNotEditing();
    return committed;
}

void ZWTreeController::discardEditing() {
    if (_editors->count() > 0) {
        // The list is swapped for an empty one first, so editors that report their end act on the
        // new list and not on the one being walked. All earlier entries are forgotten, whether or
        // not they can discard.
        Ref<NSMutableArray> former = std::move(_editors);
        _editors = NSMutableArray::array();
        for (const id& editor : *former) {
            if (auto* valueEditor = dynamic_cast<ZWTreeValueEditor*>(editor.get()))
                valueEditor->discardEditing();
        }
    }
    _arrangeTreeIfNotEditing();
}

void ZWTreeController::commitEditingWithDelegate_didCommitSelector_contextInfo(NSObject*, const Selector&, void*) {
    KZRaiseAbstract(this, "commitEditingWithDelegate:didCommitSelector:contextInfo:");
}

// Null and empty mean the same, and an equal set causes no notification. That comparison uses the
// nodes as given; those that aren't selectable are filtered out afterwards, so the resulting
// selection can be smaller than the argument.
void ZWTreeController::setSelectedNodes(NSSet* nodes) {
    if (nodes == _selectedNodes.get())
        return;
    NSUInteger given = nodes ? nodes->count() : 0;
    NSUInteger current = _selectedNodes ? _selectedNodes->count() : 0;
    if ((given == 0 && current == 0) || (nodes && _selectedNodes && nodes->isEqualToSet(_selectedNodes)))
        return;
    Ref<NSMutableSet> selectable = NSMutableSet::set();
    if (nodes) {
        for (const id& node : *nodes) {
            if (isNodeSelectable(static_cast<ZWTreeNode*>(node.get())))
                selectable->addObject(node);
        }
    }
    TQSetMutableSet(this, SelectedNodesKey, &_selectedNodes, selectable);
}

// Brackets the change with matching set-mutation notifications. Callers pass just the nodes that
// really enter or leave, so observers get the exact difference. Every kind other than union is
// treated as a removal.
void ZWTreeController::changeSelection(NSKeyValueSetMutationKind kind, NSSet* nodes) {
    willChangeValueForKey_withSetMutation_usingObjects(SelectedNodesKey, kind, nodes);
    if (kind == NSKeyValueUnionSetMutation)
        _selectedNodes->unionSet(nodes);
    else
        _selectedNodes->minusSet(nodes);
    didChangeValueForKey_withSetMutation_usingObjects(SelectedNodesKey, kind, nodes);
}

void ZWTreeController::addSelectedNodesObject(ZWTreeNode* node) {
    if (node && !_selectedNodes->containsObject(node) && isNodeSelectable(node))
        changeSelection(NSKeyValueUnionSetMutation, NSSet::setWithObject(node));
}

void ZWTreeController::removeSelectedNodesObject(ZWTreeNode* node) {
    if (node && _selectedNodes->containsObject(node))
        changeSelection(NSKeyValueMinusSetMutation, NSSet::setWithObject(node));
}

void ZWTreeController::addSelectedNodes(NSSet* nodes) {
    if (!nodes || nodes->isSubsetOfSet(_selectedNodes))
        return;
    // Collects the real additions: with A selected and A and B given, observers hear of B alone.
    // Nothing is announced if no selectable node remains.
    Ref<NSMutableSet> added = NSMutableSet::set();
    for (const id& node : *nodes) {
        if (!_selectedNodes->containsObject(node) && isNodeSelectable(static_cast<ZWTreeNode*>(node.get())))
            added->addObject(node);
    }
    if (added->count() > 0)
        changeSelection(NSKeyValueUnionSetMutation, added);
}

void ZWTreeController::removeSelectedNodes(NSSet* nodes) {
    if (!nodes || !nodes->intersectsSet(_selectedNodes))
        return;
    Ref<NSMutableSet> removed = NSMutableSet::setWithSet(nodes);
    // Narrows a copy to the nodes that are actually selected, leaving the caller's set unchanged.
    removed->intersectSet(_selectedNodes);
    changeSelection(NSKeyValueMinusSetMutation, removed);
}

Ref<NSArray> ZWTreeController::topSelectedNodes() { return ZWTreeNode::topNodesForNodes(_selectedNodes->allObjects()); }

// One deletable node is enough, in line with deleteNodes_selectingNode_error, which leaves out the
// others. An empty selection gives false.
bool ZWTreeController::canDeleteSelectedNodes() {
    Ref<NSArray> selected = _selectedNodes->allObjects();
    for (const id& node : *selected) {
        if (canDeleteNode(static_cast<ZWTreeNode*>(node.get())))
            return true;
    }
    return false;
}

// Nodes without a represented object are skipped, and nodes sharing an equal object yield one
// entry, so the count can be lower than that of the selected nodes.
Ref<NSSet> ZWTreeController::selectedObjects() {
    Ref<NSMutableSet> objects = NSMutableSet::set();
    for (const id& node : *_selectedNodes) {
        if (id object = static_cast<ZWTreeNode*>(node.get())->transitivelyRepresentedObject())
            objects->addObject(object);
    }
    return objects;
}

Ref<NSSet> ZWTreeController::keyPathsForValuesAffectingValueForKey(NSString* key) {
    if (key && dependentsOfSelection()->containsObject(key))
        return NSSet::setWithObject(SelectedNodesKey);
    return NSSet::set();
}

// Opens the change for the derived keys inside that of the selection. didChangeValueForKey closes
// them in reverse order, so the pairs nest properly and must be altered together.
void ZWTreeController::willChangeValueForKey(NSString* key) {
    TQObject::willChangeValueForKey(key);
    if (key && key->isEqualToString(SelectedNodesKey))
        for (const id& dependent : *dependentsOfSelection())
            TQObject::willChangeValueForKey(static_cast<NSString*>(dependent.get()));
}

void ZWTreeController::didChangeValueForKey(NSString* key) {
    if (key && key->isEqualToString(SelectedNodesKey))
        for (const id& dependent : *dependentsOfSelection())
            TQObject::didChangeValueForKey(static_cast<NSString*>(dependent.get()));
    TQObject::didChangeValueForKey(key);
}

// Set mutations need the same treatment as plain changes. The derived keys get ordinary
// notifications, because the mutation kind and objects describe the selection and not their
// values.
void ZWTreeController::willChangeValueForKey_withSetMutation_usingObjects(NSString* key, NSKeyValueSetMutationKind kind,
                                                                         NSSet* objects) {
    TQObject::willChangeValueForKey_withSetMutation_usingObjects(key, kind, objects);
    if (key && key->isEqualToString(SelectedNodesKey))
        for (const id& dependent : *dependentsOfSelection())
            TQObject::willChangeValueForKey(static_cast<NSString*>(dependent.get()));
}

void ZWTreeController::didChangeValueForKey_withSetMutation_usingObjects(NSString* key, NSKeyValueSetMutationKind kind,
                                                                        NSSet* objects) {
    if (key && key->isEqualToString(SelectedNodesKey))
        for (const id& dependent : *dependentsOfSelection())
            TQObject::didChangeValueForKey(static_cast<NSString*>(dependent.get()));
    TQObject::didChangeValueForKey_withSetMutation_usingObjects(key, kind, objects);
}

// Exchanges selected nodes that have left the tree for the nodes that now represent the same
// objects, as after a rebuild. Without content the whole selection is cleared.
void ZWTreeController::_cleanSelection() {
    if (!_selectedNodes)
        return;
    if (!_content) {
        setSelectedNodes(nullptr);
        return;
    }
    // Gathered in a set of their own first, since the selection must not change while it is being
    // walked.
    Ref<NSMutableSet> dropped = NSMutableSet::set();
    for (const id& node : *_selectedNodes) {
        if (!static_cast<ZWTreeNode*>(node.get())->inTree())
            dropped->addObject(node);
    }
    if (dropped->count() == 0)
        return;
    Ref<NSMutableSet> replacements = NSMutableSet::set();
    for (const id& object : *dropped) {
        id represented = static_cast<ZWTreeNode*>(object.get())->transitivelyRepresentedObject();
        Ref<NSArray> path = representedObjectPathForObject(represented);
        // If the object no longer has a path, a substitute path may lead to another node to select
        // in its place. With neither, the node is simply dropped.
        if (!path)
            path = substituteRepresentedObjectPathForObject(represented);
        if (ZWTreeNode* replacement = path && _rootNode ? _rootNode->nodeRepresentingObjectPath(path) : nullptr)
            replacements->addObject(replacement);
    }
    removeSelectedNodes(dropped);
    addSelectedNodes(replacements);
}
