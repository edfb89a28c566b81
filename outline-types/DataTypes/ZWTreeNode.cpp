/*
 * Wraps model objects in a tree of nodes that are loaded on demand, filtered by visibility level,
 * sorted and summarised. A binding delivers a node's model children to setModelChildren, which
 * makes a child node for each and puts it into the ordered visible list or the unordered hidden
 * set. Changes mark the path up to the root as needing arrangement, and a pass from the controller
 * then works out levels from the bottom up, moves children between the two groups and has them
 * sorted. Summary values are cached per node, computed children first and dropped along the whole
 * line of ancestors. A node joins through didAddToTree once it is in its parent's list and leaves
 * through willRemoveFromTree while it still reaches its controller.
 */
#include "outline-types/DataTypes/ZWTreeNode.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSObject+KZDebuggingExtensions.h"
#include "foundation/Bindings/TQBinding.h"
#include "outline-types/DataTypes/NSObject+ZWSearchTermMatching.h"
#include "outline-types/DataTypes/ZWTreeController.h"
#include "outline-types/DataTypes/ZWTreeSorting.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSIndexPath.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/Foundation/NSKeyValueMutableCollections.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNull.h"

VORN_DEFINE_CLASS(ZWTreeNode, TQObject)
VORN_PROPERTIES(ZWTreeNode, VORN_READONLY_PROPERTY(childNodes, &ZWTreeNode::childNodes),
                VORN_READONLY_PROPERTY(childNodeSet, &ZWTreeNode::childNodeSet),
                VORN_PROPERTY(modelChildren, &ZWTreeNode::modelChildren, &ZWTreeNode::setModelChildren))

namespace {

// Tells the node's own observations of its model object from any other.
int modelObservationContext;

NSString* const ChildNodesKey = NS("childNodes");
NSString* const ChildNodeSetKey = NS("childNodeSet");
NSString* const ModelChildrenKey = NS("modelChildren");

// The answers of a plain model object: it represents itself alone and stands for itself. They end
// the forwarding that ZWTreeNode::representsObject and transitivelyRepresentedObject start when
// the represented object wraps nothing further.
bool everyObjectRepresentsItself(NSObject* self, NSObject* object) { return self == object; }
id everyObjectStandsForItself(NSObject* self) { return self; }

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool operationsRegistered = [] {
    // Registered on NSObject itself, because the free functions below send these messages to
    // whatever object a node represents and need an implementation to be found there.
    registerMethod<&everyObjectRepresentsItself>(NSObject::classObject(), "representsObject:");
    registerMethod<&everyObjectStandsForItself>(NSObject::classObject(), "transitivelyRepresentedObject");
    Class* cls = ZWTreeNode::classObject();
    // The set proxy of "modelChildren" changes the children through these.
    registerMethod<&ZWTreeNode::addModelChildrenObject>(cls, "addModelChildrenObject:");
    registerMethod<&ZWTreeNode::removeModelChildrenObject>(cls, "removeModelChildrenObject:");
    registerMethod<&ZWTreeNode::addModelChildren>(cls, "addModelChildren:");
    registerMethod<&ZWTreeNode::removeModelChildren>(cls, "removeModelChildren:");
    registerMethod<&ZWTreeNode::compareByIndexPath>(cls, "compareByIndexPath:");
    registerMethod<&ZWTreeNode::compareByDepthAndIndexAmongSiblings>(cls, "compareByDepthAndIndexAmongSiblings:");
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END

// How many nodes of this thread load their children right now; while none does, no node needs
// to look up the tree for one that does.
thread_local NSUInteger nodesLoadingChildren = 0;

// Raises the count for one loadChildren call. Being a scope object, it lowers the count again when
// the binding throws; a count left raised would send isLoadingChildrenHereOrAbove up the ancestors
// for the rest of the thread.
class LoadingChildren {
public:
    LoadingChildren() { ++nodesLoadingChildren; }
    ~LoadingChildren() { --nodesLoadingChildren; }
    LoadingChildren(const LoadingChildren&) = delete;
    LoadingChildren& operator=(const LoadingChildren&) = delete;
};

// One immutable empty array for nodes that have no children binding, leaked on purpose so that it
// outlives static destruction. It is recognised by its address and must not be changed through a
// node: mutableChildNodes swaps it for an array of the node's own first.
NSArray* sharedEmptyChildren() {
    static NSArray* const shared = make<NSArray>().leakRef();
    return shared;
}

// Compares instead of subtracting, since the operands are unsigned: 1 - 2 would wrap to a huge
// positive number and give the wrong order.
NSComparisonResult compareIntegers(NSUInteger a, NSUInteger b) {
    if (a == b)
        return NSOrderedSame;
    return a < b ? NSOrderedAscending : NSOrderedDescending;
}

// The cast is unchecked, so the array must hold nodes, and the returned pointer is borrowed from
// it. Keep a Ref when the array may change while the node is in use.
ZWTreeNode* nodeAt(NSArray* nodes, NSUInteger index) { return static_cast<ZWTreeNode*>(nodes->objectAtIndex(index)); }

}  // namespace

// Sets a flag of a node for a scope and clears it on the way out, exceptions included.
class ZWTreeNodeFlagScope {
public:
    // The node is not retained and must outlive the scope. On leaving, the flag is cleared and not
    // restored to its earlier value, so two nested scopes for the same flag on one node would end
    // together with the inner one.
    ZWTreeNodeFlagScope(ZWTreeNode* node, ZWTreeNode::Flag flag) : _node(node), _flag(flag) { node->setFlag(flag, true); }
    ~ZWTreeNodeFlagScope() { _node->setFlag(_flag, false); }
    ZWTreeNodeFlagScope(const ZWTreeNodeFlagScope&) = delete;
    ZWTreeNodeFlagScope& operator=(const ZWTreeNodeFlagScope&) = delete;

private:
    ZWTreeNode* _node;
    ZWTreeNode::Flag _flag;
};

namespace {

// Holds the controller's arrangement lock until the scope ends or it is unlocked.
class ArrangementLock {
public:
    // A null controller is allowed and makes the lock do nothing, which lets nodes without a
    // controller run the same code. The controller is not retained.
    explicit ArrangementLock(ZWTreeController* controller) : _controller(controller) {
        if (_controller)
            _controller->lockArrangement();
    }
    ~ArrangementLock() { unlock(); }
    // Forgets the controller after unlocking, so that the destructor does not unlock a second time
    // after an early unlock.
    void unlock() {
        if (_controller)
            _controller->unlockArrangement();
        _controller = nullptr;
    }
    ArrangementLock(const ArrangementLock&) = delete;
    ArrangementLock& operator=(const ArrangementLock&) = delete;

private:
    ZWTreeController* _controller;
};

}  // namespace

// A null receiver represents nothing, not even a null object.
bool representsObject(NSObject* self, NSObject* object) {
    return self && sendMessage<bool>(self, "representsObject:", object);
}

id transitivelyRepresentedObject(NSObject* self) {
    return self ? sendMessage<id>(self, "transitivelyRepresentedObject") : nullptr;
}

// A new node starts out neutral in both levels and in need of arrangement, so the first pass that
// reaches it also splits and sorts its children.
ZWTreeNode::ZWTreeNode()
    : _flags(NeedsArrangement | ZWTreeNodeVisibilityNeutral << LocalVisibilityShift |
             ZWTreeNodeVisibilityNeutral << MaximumDescendantVisibilityShift) {}

// The binding goes first, so that it cannot deliver a value to a node that is being destroyed.
// After that the children are released, and the observations on the model object end last.
ZWTreeNode::~ZWTreeNode() {
    if (_childrenBinding)
        _childrenBinding->invalidate();
    // Children that nothing else holds are taken apart here, one by one, so that a deep tree is
    // not freed by recursion as deep as the tree.
    std::vector<Ref<ZWTreeNode>> pending = allChildren();
    // With the lists gone, the vector holds this node's own last references. A retain count of 1
    // below therefore means that nobody else holds the child.
    _childNodes = nullptr;
    _hiddenChildNodes = nullptr;
    while (!pending.empty()) {
        Ref<ZWTreeNode> node = std::move(pending.back());
        pending.pop_back();
        // Somebody else still holds this node, so its subtree is left whole. Dropping the Ref here
        // merely lowers its count.
        if (node->retainCount() != 1)
            continue;
        std::vector<Ref<ZWTreeNode>> children = node->allChildren();
        // Emptied before the node dies at the end of this round: its own destructor then finds no
        // children and does not descend. In a chain A > B > C, freeing A releases B in the loop,
        // and B in turn hands over C, all at the same stack depth.
        node->_childNodes = nullptr;
        node->_hiddenChildNodes = nullptr;
        std::move(children.begin(), children.end(), std::back_inserter(pending));
    }
    // Observations that outside observers left behind end with the node.
    if (_externalObservationKeys) {
        // A key path can be in use both for outside observers and for rearrangement but is
        // registered with the model object once. Keys of both kinds are skipped here and removed
        // by the next loop, so that none is removed twice.
        for (const auto& [keyPath, count] : *_externalObservationKeys) {
            if (!isRearrangementKey(NSString::stringWithUTF16(keyPath)))
                stopObservingModelKeyPath(NSString::stringWithUTF16(keyPath));
        }
    }
    if (_rearrangementKeys) {
        for (const id& key : *_rearrangementKeys)
            stopObservingModelKeyPath(static_cast<NSString*>(key.get()));
    }
    if (_observationInfo)
        NSKeyValueObservingDiscardInfo(_observationInfo);
}

// The container is not retained, since the parent owns the child. The controller is copied from
// the parent at this moment, and with a null parent the node has neither container nor controller.
void ZWTreeNode::initWithRepresentedObject_parentNode(NSObject* object, ZWTreeNode* parent) {
    _representedObject = object;
    _nonretained_container = parent;
    _nonretained_controller = parent ? parent->_nonretained_controller : nullptr;
}

// A root keeps its controller in the container field. The IsRootNode flag is what tells the two
// uses of that field apart, and parentNode depends on it.
void ZWTreeNode::initWithRepresentedObject_controller(NSObject* object, ZWTreeController* controller) {
    _representedObject = object;
    _nonretained_container = controller;
    _nonretained_controller = controller;
    setFlag(IsRootNode, true);
}

// Identity is tested first; otherwise the question goes on to the represented object, so a node
// around a wrapper also matches what the wrapper stands for. A node without an object matches
// null.
bool ZWTreeNode::representsObject(NSObject* object) {
    return _representedObject == object || ::representsObject(_representedObject, object);
}

id ZWTreeNode::transitivelyRepresentedObject() { return ::transitivelyRepresentedObject(_representedObject); }

// Null for a root, whose container is the controller and must not be cast to a node, and also for
// a node that was taken out of the tree.
ZWTreeNode* ZWTreeNode::parentNode() const {
    return isRootNode() ? nullptr : static_cast<ZWTreeNode*>(_nonretained_container);
}

// For a node outside the tree this is the top of whatever detached part it belongs to, which need
// not have the root flag.
ZWTreeNode* ZWTreeNode::rootNode() {
    ZWTreeNode* node = this;
    while (ZWTreeNode* parent = node->parentNode())
        node = parent;
    return node;
}

// The walk starts with the node itself, so a node counts as its own descendant. A null argument
// gives false, as the loop ends before it could compare a null ancestor.
bool ZWTreeNode::isDescendantOfNode(ZWTreeNode* node) const {
    for (const ZWTreeNode* ancestor = this; ancestor; ancestor = ancestor->parentNode()) {
        if (ancestor == node)
            return true;
    }
    return false;
}

// Loads the children to find out. Hidden children are not counted, so a node whose children are
// all hidden is a leaf.
bool ZWTreeNode::isLeaf() { return countOfChildNodes() == 0; }

// The root has depth 0 and its children depth 1. The cost grows with the depth, as nothing is
// cached.
NSUInteger ZWTreeNode::depth() const {
    NSUInteger depth = 0;
    for (const ZWTreeNode* parent = parentNode(); parent; parent = parent->parentNode())
        ++depth;
    return depth;
}

// Keeps the nodes that have no ancestor among the given ones, in the given order. For A > B > C
// and the input [A, C], C is covered by A although B is missing, and the result is [A]. Null or
// fewer than two nodes come back as they are.
Ref<NSArray> ZWTreeNode::topNodesForNodes(NSArray* nodes) {
    if (!nodes || nodes->count() < 2)
        return nodes;
    Ref<NSSet> given = NSSet::setWithArray(nodes);
    Ref<NSMutableArray> top = NSMutableArray::array();
    for (const id& object : *nodes) {
        auto* node = static_cast<ZWTreeNode*>(object.get());
        bool covered = false;
        for (ZWTreeNode* ancestor = node->parentNode(); ancestor && !covered; ancestor = ancestor->parentNode())
            covered = given->containsObject(ancestor);
        if (!covered)
            top->addObject(node);
    }
    return top;
}

Ref<NSArray> ZWTreeNode::bottomNodesForNodes(NSArray* nodes) {
    if (!nodes || nodes->count() < 2)
        return nodes;
    // Every proper ancestor of a given node is no bottom node.
    Ref<NSMutableSet> ancestors = NSMutableSet::set();
    for (const id& object : *nodes) {
        for (ZWTreeNode* ancestor = static_cast<ZWTreeNode*>(object.get())->parentNode(); ancestor;
             ancestor = ancestor->parentNode()) {
            // An ancestor already in the set had its own ancestors added by the same earlier walk,
            // so the rest of the way up can be skipped. For A > B > C and [A, C], the walk from C
            // adds B and A and stops at the first ancestor that A's walk added; A is then dropped
            // and [C] remains.
            if (ancestors->containsObject(ancestor))
                break;
            ancestors->addObject(ancestor);
        }
    }
    Ref<NSMutableArray> bottom = NSMutableArray::array();
    for (const id& object : *nodes) {
        if (!ancestors->containsObject(object))
            bottom->addObject(object);
    }
    return bottom;
}

// The result has no dependable order, as it comes from a set.
Ref<NSArray> ZWTreeNode::bottomNodesForNodes(NSSet* nodes) { return bottomNodesForNodes(nodes ? nodes->allObjects() : nullptr); }

// Does nothing once _childNodes exists, and everything that reads the visible list calls this
// first. Creating the binding and propagating its value leads back into setModelChildren of this
// same node, which fills the list. Null thus means "not loaded yet", while an empty array means
// "loaded, without visible children".
void ZWTreeNode::loadChildren() {
    if (_childNodes)
        return;
    LoadingChildren counted;
    // Tells setModelChildren and announceChildNodes that this is a first load: observers get no
    // change notices, and no arrangement pass is queued at the root.
    ZWTreeNodeFlagScope loading(this, ClearingChildrenBinding);
    ZWTreeController* owner = controller();
    // Stored before its value is propagated, because setModelChildren may find during that call
    // that the binding is of the wrong kind and put another in its place.
    _childrenBinding = owner ? owner->newChildrenBindingForNode_withDestinationKey(this, ModelChildrenKey) : nullptr;
    if (!_childrenBinding) {
        // The shared array marks the node as loaded, so the controller is not asked for a binding
        // again on each access.
        _childNodes = sharedEmptyChildren();
        return;
    }
    _childrenBinding->propagateCurrentValue();
    // The binding may have delivered nothing. An empty list still records that loading took place.
    if (!_childNodes)
        _childNodes = Ref<NSArray>(make<NSMutableArray>());
}

// The one way to get at the list for changing it. The cast holds because the field is null, the
// shared empty array or an NSMutableArray made here or in its sibling methods. Creating the list
// also marks the node as loaded, so load first if the model's children matter.
NSMutableArray* ZWTreeNode::mutableChildNodes() {
    if (!_childNodes || _childNodes == sharedEmptyChildren())
        _childNodes = Ref<NSArray>(make<NSMutableArray>());
    return static_cast<NSMutableArray*>(_childNodes.get());
}

// A snapshot with strong references, visible children first and then the hidden ones in no
// particular order. Callers can change the node's lists or remove children while they go through
// it. It does not load, so an unloaded node yields nothing.
std::vector<Ref<ZWTreeNode>> ZWTreeNode::allChildren() const {
    std::vector<Ref<ZWTreeNode>> children;
    if (_childNodes) {
        for (const id& child : *_childNodes)
            children.push_back(static_cast<ZWTreeNode*>(child.get()));
    }
    if (_hiddenChildNodes) {
        for (const id& child : *_hiddenChildNodes)
            children.push_back(static_cast<ZWTreeNode*>(child.get()));
    }
    return children;
}

// Returns a copy, which later changes to the node leave alone. The shared empty array needs no
// copy, since it is not changed.
Ref<NSArray> ZWTreeNode::childNodes() {
    loadChildren();
    if (_childNodes == sharedEmptyChildren())
        return _childNodes;
    return NSArray::arrayWithArray(_childNodes);
}

Ref<NSSet> ZWTreeNode::childNodeSet() {
    loadChildren();
    return NSSet::setWithArray(_childNodes);
}

NSUInteger ZWTreeNode::countOfChildNodes() {
    loadChildren();
    return _childNodes->count();
}

// An index past the end gives null, unlike childNodesInRange, which does no range check of its
// own.
ZWTreeNode* ZWTreeNode::childNodeAtIndex(NSUInteger index) {
    loadChildren();
    return index < _childNodes->count() ? nodeAt(_childNodes, index) : nullptr;
}

Ref<NSArray> ZWTreeNode::childNodesInRange(NSRange range) {
    loadChildren();
    return _childNodes->subarrayWithRange(range);
}

// Compares by identity. The answer is NSNotFound for a hidden child just as for a stranger, and
// the path and order methods further down rely on that.
NSUInteger ZWTreeNode::indexOfChildNode(ZWTreeNode* node) {
    loadChildren();
    return _childNodes->indexOfObjectIdenticalTo(node);
}

ZWTreeNode* ZWTreeNode::childNodeRepresentingObject(NSObject* object) {
    NSUInteger index = indexOfChildNodeRepresentingObject(object);
    return index == static_cast<NSUInteger>(NSNotFound) ? nullptr : nodeAt(_childNodes, index);
}

// Does not load. Before the first load there is no hidden set, and the answer is null.
ZWTreeNode* ZWTreeNode::hiddenChildNodeRepresentingObject(NSObject* object) {
    if (!_hiddenChildNodes)
        return nullptr;
    for (const id& child : *_hiddenChildNodes) {
        if (static_cast<ZWTreeNode*>(child.get())->representsObject(object))
            return static_cast<ZWTreeNode*>(child.get());
    }
    return nullptr;
}

// Asks each child in turn through representsObject, so a wrapped object is found too. The first
// match wins.
NSUInteger ZWTreeNode::indexOfChildNodeRepresentingObject(NSObject* object) {
    loadChildren();
    for (NSUInteger index = 0; index < _childNodes->count(); ++index) {
        if (nodeAt(_childNodes, index)->representsObject(object))
            return index;
    }
    return static_cast<NSUInteger>(NSNotFound);
}

// Unlike hiddenChildNodeRepresentingObject, this compares the represented object alone, without
// forwarding. Removal uses it, so that taking out an object does not hit a node around some
// wrapper of that object.
ZWTreeNode* ZWTreeNode::_hiddenNodeForDirectlyRepresentedObject(NSObject* object) {
    if (!_hiddenChildNodes)
        return nullptr;
    for (const id& child : *_hiddenChildNodes) {
        if (static_cast<ZWTreeNode*>(child.get())->_representedObject == object)
            return static_cast<ZWTreeNode*>(child.get());
    }
    return nullptr;
}

// The comparison is strict and uses the children's own levels, not those of their descendants.
// Hidden children are not looked at.
bool ZWTreeNode::hasChildNodeWithVisibilityHigherThan(NSInteger level) {
    loadChildren();
    for (const id& child : *_childNodes) {
        if (static_cast<ZWTreeNode*>(child.get())->_localVisibility() > level)
            return true;
    }
    return false;
}

// Fails at the first ancestor step where the node sits in the hidden set or has no parent. A node
// outside the tree is therefore not visible, while the root is.
bool ZWTreeNode::isVisibleFromRoot() const {
    for (const ZWTreeNode* node = this; !node->isRootNode(); node = node->parentNode()) {
        if (node->_inParentsHiddenChildren() || !node->parentNode())
            return false;
    }
    return true;
}

// Loads the whole visible part of the tree with a stack on the heap, so deep trees do not use up
// the call stack. Hidden children are not entered.
void ZWTreeNode::populateDescendants() {
    std::vector<Ref<ZWTreeNode>> pending{this};
    while (!pending.empty()) {
        Ref<ZWTreeNode> node = std::move(pending.back());
        pending.pop_back();
        node->loadChildren();
        for (const id& child : *node->_childNodes)
            pending.push_back(static_cast<ZWTreeNode*>(child.get()));
    }
}

// Includes the objects of hidden children: hiding is a matter of display and must not look like a
// removal from the model.
Ref<NSSet> ZWTreeNode::modelChildren() const {
    Ref<NSMutableSet> objects = NSMutableSet::set();
    for (const Ref<ZWTreeNode>& child : allChildren())
        objects->addObject(child->_representedObject);
    return objects;
}

// Called twice around each change, with the same arguments and before set to true and then false.
// The two flags are raised when somebody observes the key, so unobserved nodes skip the cost of
// notifying. A setMutation of 0 stands for the replacement of the whole set, and indexes are used
// for insertions and removals but not for NSKeyValueChangeSetting.
void ZWTreeNode::announceChildNodes(bool before, NSUInteger kind, NSIndexSet* indexes, NSUInteger setMutation,
                                    NSSet* nodes) {
    if (flag(ClearingChildrenBinding))
        return;
    if (flag(SendArrayChanges)) {
        if (kind == NSKeyValueChangeSetting)
            before ? willChangeValueForKey(ChildNodesKey) : didChangeValueForKey(ChildNodesKey);
        else if (before)
            willChange_valuesAtIndexes_forKey(static_cast<NSKeyValueChange>(kind), indexes, ChildNodesKey);
        else
            didChange_valuesAtIndexes_forKey(static_cast<NSKeyValueChange>(kind), indexes, ChildNodesKey);
    }
    if (flag(SendSetChanges)) {
        if (setMutation == 0)
            before ? willChangeValueForKey(ChildNodeSetKey) : didChangeValueForKey(ChildNodeSetKey);
        else if (before)
            willChangeValueForKey_withSetMutation_usingObjects(
                ChildNodeSetKey, static_cast<NSKeyValueSetMutationKind>(setMutation), nodes);
        else
            didChangeValueForKey_withSetMutation_usingObjects(
                ChildNodeSetKey, static_cast<NSKeyValueSetMutationKind>(setMutation), nodes);
    }
}

// Makes a node of the class that the controller picks, or a plain ZWTreeNode without a controller.
// The node knows its parent, but it is in no list yet and observes nothing: the caller has to
// insert it and call didAddToTree.
Ref<ZWTreeNode> ZWTreeNode::makeChildNode(NSObject* object) {
    ZWTreeController* owner = controller();
    Class* cls = owner ? owner->nodeClassForChildObject_ofNode(object, this) : ZWTreeNode::classObject();
    // The cast gives null when no class came back, when no instance could be made or when the
    // class is not derived from ZWTreeNode. All three end in the error below.
    Ref<ZWTreeNode> node = cast<ZWTreeNode>(cls ? cls->createInstance() : nullptr);
    if (!node) {
        KZRaiseInvalidCall(this, "nodeClassForChildObject:ofNode:", __FILE__, __LINE__,
                           NS("'%@' is no tree node class that can be made by name"), cls ? cls->nameString() : nullptr);
    }
    node->initWithRepresentedObject_parentNode(object, this);
    return node;
}

// Replaces all children. The former nodes are taken out of the tree and new ones made even for
// objects that stay, so references to the old nodes do not survive as part of the tree. Null means
// no children, and a container other than a set raises before anything has changed. Called by the
// binding, both for the first load and for later changes of the whole value.
void ZWTreeNode::setModelChildren(NSObject* children) {
    auto* set = cast<NSSet>(children);
    if (children && !set) {
        KZRaiseInvalidCall(this, "setModelChildren:", __FILE__, __LINE__, NS("Unknown children container type '%@'"),
                           children->objectClass()->nameString());
    }
    ZWTreeController* owner = controller();
    bool loading = flag(ClearingChildrenBinding);
    // Removing children and notifying observers can release the last outside reference to this
    // node, and the method still uses its fields afterwards.
    Ref<ZWTreeNode> keptAlive(this);
    {
        ArrangementLock lock(owner);
        announceChildNodes(true, NSKeyValueChangeSetting, nullptr, 0, nullptr);
        // Keeps the old nodes alive until the block ends, although both lists are replaced in
        // between. They have to be told of the removal while they still reach the controller.
        std::vector<Ref<ZWTreeNode>> former = allChildren();
        for (const Ref<ZWTreeNode>& child : former)
            child->willRemoveFromTree();
        _childNodes = Ref<NSArray>(make<NSMutableArray>());
        _hiddenChildNodes = nullptr;
        if (set) {
            Ref<NSArray> objects = set->allObjects();
            for (const id& object : *objects) {
                Ref<ZWTreeNode> node = makeChildNode(object);
                // The controller's level picks the first group. A neutral child goes into the
                // visible list for now, and the arrangement moves it to the hidden ones if neither
                // its descendants nor its ancestors call for it.
                NSInteger level = owner ? owner->visibilityForNode(node) : ZWTreeNodeVisibilityVisible;
                node->_setLocalVisibility(level);
                if (level == ZWTreeNodeVisibilityHidden)
                    addToHiddenChildren(node);
                else
                    mutableChildNodes()->addObject(node);
                // Skipped during loading, because marking the path would queue a pass at the root.
                // The flags are then set by hand further down.
                if (!loading && node->needsArrangement())
                    _setDescendantNeedsArrangement();
                // Comes after the insertion, since joining the tree may remove a transient node
                // elsewhere that stands for the same object.
                node->didAddToTree(owner);
            }
        }
        // A set needs a set binding, anything else the plain one.
        if (_childrenBinding) {
            // A binding made before the first value was known can be of the wrong kind for it.
            bool fits = set ? cast<TQSetBinding>(_childrenBinding.get()) != nullptr
                            : _childrenBinding->isMemberOfClass(TQObjectBinding::classObject());
            if (!fits) {
                // Holds the old binding while its source is read and it is invalidated. Source and
                // key path are taken before that, as invalidating may drop them. The new binding
                // is not asked to propagate, for the value is being set right now.
                Ref<TQBinding> former = _childrenBinding;
                NSObject* source = former->sourceObject();
                Ref<NSString> sourceKeyPath = former->sourceKeyPath();
                former->invalidate();
                _childrenBinding = set ? Ref<TQBinding>(make<TQSetBinding>(source, sourceKeyPath, this, ModelChildrenKey))
                                       : Ref<TQBinding>(make<TQObjectBinding>(source, sourceKeyPath, this,
                                                                               ModelChildrenKey));
            }
        }
        // The children have just been rebuilt from the model, so none of them is a transient
        // addition any more.
        setFlag(HasTransientlyAddedChildObject, false);
    }
    // Neutral parents learn from hidden children too that nothing below them is visible.
    bool hasChildren = _childNodes->count() > 0 || _hiddenChildNodes;
    if (hasChildren && loading) {
        // Set directly and not through setNeedsArrangement, which would queue another pass at the
        // root. The pass started below, or the one that triggered the loading, reads these flags.
        setFlag(DescendantNeedsArrangement, true);
        setFlag(NeedsArrangement, true);
    }
    // Arranges the new subtree at once, so that callers get a filtered and sorted list. Inside a
    // running pass this is left out: IsArrangingTree shows that the pass will finish this node
    // itself.
    if (_childNodes->count() > 0 && owner && !flag(IsArrangingTree))
        arrangeTreeInController_maximumAncestorVisibility(owner, ZWTreeNodeVisibilityVisible);
    if (loading)
        return;
    // The second half of the notice comes after the lock is released and the children are
    // arranged, so observers read the final list. A first load returns before this, as it sent no
    // first half.
    announceChildNodes(false, NSKeyValueChangeSetting, nullptr, 0, nullptr);
    if (owner && owner->_hasSummaries())
        _invalidateLocalAndAncestorSummaryForAllKeys();
}

// The set exists exactly while it has members. Code that empties it resets it to null, and
// setModelChildren takes a non-null pointer as proof that there are hidden children.
void ZWTreeNode::addToHiddenChildren(ZWTreeNode* node) {
    if (!_hiddenChildNodes)
        _hiddenChildNodes = NSMutableSet::set();
    _hiddenChildNodes->addObject(node);
}

// Reached through the set proxy for one added object. If a transient node already stands for the
// object, that node loses its mark and stays, which spares its state and avoids a second node for
// the same object. Without the flag, no search for an existing child takes place.
void ZWTreeNode::addModelChildrenObject(NSObject* object) {
    loadChildren();
    if (flag(HasTransientlyAddedChildObject)) {
        ZWTreeNode* existing = childNodeRepresentingObject(object);
        if (!existing)
            existing = hiddenChildNodeRepresentingObject(object);
        if (existing) {
            existing->_clearTransientlyAdded();
            return;
        }
    }
    _insertChildNode_changingTreeMembership(makeChildNode(object), true);
}

// Takes out the visible child that directly holds the object or, failing that, the hidden one. An
// object that is not found changes nothing.
void ZWTreeNode::removeModelChildrenObject(NSObject* object) {
    loadChildren();
    for (NSUInteger index = _childNodes->count(); index > 0; --index) {
        if (nodeAt(_childNodes, index - 1)->_representedObject == object) {
            _removeChildNodeAtIndex_changingTreeMembership(index - 1, true);
            return;
        }
    }
    ArrangementLock lock(controller());
    // A hidden child leaves without a notice, since observers of childNodes do not have it in
    // their list. The Ref keeps it alive after the set has let go of it.
    if (Ref<ZWTreeNode> hidden = _hiddenNodeForDirectlyRepresentedObject(object)) {
        hidden->willRemoveFromTree();
        _hiddenChildNodes->removeObject(hidden);
        if (_hiddenChildNodes->count() == 0)
            _hiddenChildNodes = nullptr;
    }
}

// Goes through a copy of the members, one by one, so each object brings its own notices and its
// own index. A null set does nothing.
void ZWTreeNode::addModelChildren(NSSet* objects) {
    Ref<NSArray> added = objects ? objects->allObjects() : nullptr;
    if (added) {
        for (const id& object : *added)
            addModelChildrenObject(object);
    }
}

void ZWTreeNode::removeModelChildren(NSSet* objects) {
    Ref<NSArray> removed = objects ? objects->allObjects() : nullptr;
    if (removed) {
        for (const id& object : *removed)
            removeModelChildrenObject(object);
    }
}

// The children here form a set. Access by index has no meaning for it and raises.
void ZWTreeNode::insertObject_inModelChildrenAtIndex(NSObject*, NSUInteger) {
    KZRaiseAbstract(this, "insertObject:inModelChildrenAtIndex:");
}

void ZWTreeNode::removeObjectFromModelChildrenAtIndex(NSUInteger) {
    KZRaiseAbstract(this, "removeObjectFromModelChildrenAtIndex:");
}

// Inserts a node that this parent already knows as its child. With changingMembership false just
// the list changes: the node is not told that it joined the tree, and the summaries stay cached.
void ZWTreeNode::_insertChildNode_changingTreeMembership(ZWTreeNode* node, bool changingMembership) {
    ZWTreeController* owner = controller();
    Ref<ZWTreeNode> keptAlive(node);
    ArrangementLock lock(owner);
    NSUInteger index = owner ? owner->initialIndexForChildNode_inParent(node, this) : static_cast<NSUInteger>(NSNotFound);
    NSMutableArray* children = mutableChildNodes();
    // NSNotFound or an index past the end means append: with 3 children, an answer of 7 becomes 3.
    if (index == static_cast<NSUInteger>(NSNotFound) || index > children->count())
        index = children->count();
    Ref<NSIndexSet> indexes = NSIndexSet::indexSetWithIndex(index);
    Ref<NSSet> inserted = NSSet::setWithObject(node);
    announceChildNodes(true, NSKeyValueChangeInsertion, indexes, NSKeyValueUnionSetMutation, inserted);
    children->insertObject_atIndex(node, index);
    // The new node's own mark was set before it had a place in the list, so the path above it is
    // marked here. The call after that marks this node too, because its children have to be split
    // and sorted again.
    if (node->needsArrangement())
        _setDescendantNeedsArrangement();
    setNeedsArrangement();
    if (changingMembership)
        node->didAddToTree(owner);
    // Released before the second notice, so that whatever observers do in answer to it does not
    // happen under this lock.
    lock.unlock();
    announceChildNodes(false, NSKeyValueChangeInsertion, indexes, NSKeyValueUnionSetMutation, inserted);
    if (changingMembership && owner && owner->_hasSummaries())
        _invalidateLocalAndAncestorSummaryForAllKeys();
}

// The children must be loaded and the index valid, as neither is checked. The local Ref keeps the
// removed node alive through both notices.
void ZWTreeNode::_removeChildNodeAtIndex_changingTreeMembership(NSUInteger index, bool changingMembership) {
    ZWTreeController* owner = controller();
    ArrangementLock lock(owner);
    Ref<ZWTreeNode> node = nodeAt(_childNodes, index);
    // Needs the node's controller and therefore runs before anything is taken apart. At the first
    // notice the node is still in the list but has no parent any longer.
    if (changingMembership)
        node->willRemoveFromTree();
    Ref<NSIndexSet> indexes = NSIndexSet::indexSetWithIndex(index);
    Ref<NSSet> removed = NSSet::setWithObject(node);
    announceChildNodes(true, NSKeyValueChangeRemoval, indexes, NSKeyValueMinusSetMutation, removed);
    mutableChildNodes()->removeObjectAtIndex(index);
    setNeedsArrangement();
    lock.unlock();
    announceChildNodes(false, NSKeyValueChangeRemoval, indexes, NSKeyValueMinusSetMutation, removed);
    if (changingMembership && owner && owner->_hasSummaries())
        _invalidateLocalAndAncestorSummaryForAllKeys();
}

// Adds a child that is to show regardless of its level until the model really contains it. A
// hidden child that already represents the object is reused; otherwise the object goes in through
// the key-value proxy and its node is looked up afterwards in both groups. Returns null if no node
// came of it.
ZWTreeNode* ZWTreeNode::addTransientChildObject(NSObject* object) {
    // Raised before the proxy is used, because addModelChildrenObject searches for an existing
    // node just when this flag is set.
    setFlag(HasTransientlyAddedChildObject, true);
    ZWTreeNode* node = hiddenChildNodeRepresentingObject(object);
    if (!node) {
        mutableSetValueForKeyPath(this, ModelChildrenKey)->unionSet(NSSet::setWithObject(object));
        node = childNodeRepresentingObject(object);
        if (!node)
            node = hiddenChildNodeRepresentingObject(object);
    }
    if (!node)
        return nullptr;
    node->_setTransientlyAdded();
    // The transient mark changes the level that the pass gives the node, so both it and the
    // parent, which has to move it between its groups, are marked. The pass is asked for right
    // away so that the caller gets a node that is already placed.
    node->setNeedsArrangement();
    setNeedsArrangement();
    if (ZWTreeController* owner = controller())
        owner->arrangeTree();
    return node;
}

// A node without the transient mark belongs to the model and is left alone.
void ZWTreeNode::removeTransientChildNode(ZWTreeNode* node) {
    if (node && node->isTransientlyAdded())
        mutableSetValueForKeyPath(this, ModelChildrenKey)->minusSet(NSSet::setWithObject(node->_representedObject));
}

// Has the binding deliver the model's value again, which makes setModelChildren build the children
// anew without the transient ones. The children are read after that, so the walk goes on with the
// new nodes.
void ZWTreeNode::recursivelyRemoveTransientlyAddedChildObjects() {
    std::vector<Ref<ZWTreeNode>> pending{this};
    while (!pending.empty()) {
        Ref<ZWTreeNode> node = std::move(pending.back());
        pending.pop_back();
        if (node->flag(HasTransientlyAddedChildObject) && node->_childrenBinding)
            node->_childrenBinding->propagateCurrentValue();
        std::vector<Ref<ZWTreeNode>> children = node->allChildren();
        std::move(children.begin(), children.end(), std::back_inserter(pending));
    }
}

void ZWTreeNode::_setTransientlyAdded() {
    if (isTransientlyAdded())
        return;
    // Set before the controller hears of it, and cleared in _clearTransientlyAdded after it does:
    // the controller sees a marked node in both calls.
    setFlag(IsTransientlyAdded, true);
    if (ZWTreeController* owner = controller())
        owner->didAddTransientlyAddedNode(this);
}

void ZWTreeNode::_clearTransientlyAdded() {
    if (!isTransientlyAdded())
        return;
    if (ZWTreeController* owner = controller())
        owner->willRemoveTransientlyAddedNode(this);
    setFlag(IsTransientlyAdded, false);
}

// Marks this node and everything above it. A root queues the pass itself; a node that is neither a
// root nor has a parent just keeps its mark until it is inserted somewhere.
void ZWTreeNode::setNeedsArrangement() {
    setFlag(NeedsArrangement, true);
    if (ZWTreeNode* parent = parentNode())
        parent->_setDescendantNeedsArrangement();
    else if (isRootNode())
        if (ZWTreeController* owner = controller())
            owner->_queueArrangeTree();
}

// Stops at the first node that is already marked, relying on the rule that the ancestors of a
// marked node are marked and a pass is queued. In root > A > B, a change below B marks B, A and
// the root; a second change below A then stops at A. Setting the flag by hand on a node in the
// middle breaks this rule unless a pass is about to read it.
void ZWTreeNode::_setDescendantNeedsArrangement() {
    for (ZWTreeNode* node = this; node && !node->descendantNeedsArrangement(); node = node->parentNode()) {
        node->setFlag(DescendantNeedsArrangement, true);
        if (node->isRootNode())
            if (ZWTreeController* owner = node->controller())
                owner->_queueArrangeTree();
    }
}

// The level shares _flags with other bits, so its two bits are cleared before the new value is put
// in. Two bits hold 0 to 3, and a larger value loses its upper bits: 5 would be stored as 1.
void ZWTreeNode::setMaximumDescendantVisibility(NSInteger level) {
    _flags = static_cast<uint16_t>((_flags & ~(3 << MaximumDescendantVisibilityShift)) |
                                   (level & 3) << MaximumDescendantVisibilityShift);
}

// visibilityChanged is called for a real change alone, and not while this branch is still loading.
void ZWTreeNode::_setLocalVisibility(NSInteger level) {
    if (level == _localVisibility())
        return;
    _flags = static_cast<uint16_t>((_flags & ~(3 << LocalVisibilityShift)) | (level & 3) << LocalVisibilityShift);
    if (!isLoadingChildrenHereOrAbove())
        visibilityChanged();
}

// The counter says that some node of this thread is loading; the walk finds out whether it is this
// node or one above it.
bool ZWTreeNode::isLoadingChildrenHereOrAbove() const {
    if (nodesLoadingChildren == 0)
        return false;
    for (const ZWTreeNode* node = this; node; node = node->parentNode()) {
        if (node->flag(ClearingChildrenBinding))
            return true;
    }
    return false;
}

// A neutral node has no say of its own. It shows when something below it or above it ranks higher
// than neutral; with neutral on both sides it stays hidden.
bool ZWTreeNode::neutralShouldBeVisibleForDescendentVisibility_andAncestorVisibility(NSInteger descendant,
                                                                                    NSInteger ancestor) {
    return descendant > ZWTreeNodeVisibilityNeutral || ancestor > ZWTreeNodeVisibilityNeutral;
}

// The walk of arrangeTreeInController, with a stack of its own: one frame per node whose
// children are being arranged.
class ZWTreeNodeArrangement {
public:
    explicit ZWTreeNodeArrangement(ZWTreeController* controller) : _controller(controller) {}
    // Does something when an exception ends the pass early: the nodes still on the stack would
    // otherwise keep IsArrangingTree and be skipped by later calls from setModelChildren. After a
    // normal end the stack is empty.
    ~ZWTreeNodeArrangement() {
        for (Frame& frame : _stack)
            frame.node->setFlag(ZWTreeNode::IsArrangingTree, false);
    }

    // Enters a node, then its children, and finishes it after the last child, passing the highest
    // level found upwards. For root > A > B the order is enter root, A, B, then finish B, A, root.
    // The result is the level that the start node contributes to its own parent.
    NSInteger run(ZWTreeNode* start, NSInteger ancestorLevel) {
        if (std::optional<NSInteger> answer = enter(start, ancestorLevel))
            return *answer;
        while (true) {
            Frame& top = _stack.back();
            if (top.next < top.children.size()) {
                ZWTreeNode* child = top.children[top.next++];
                // The child sees the highest level on the way down to it: that of its parent or of
                // anything further up.
                NSInteger level = std::max(top.node->_localVisibility(), top.ancestorLevel);
                // Entering a child can grow the stack and so leave top dangling. It is used again
                // just when enter gave an answer, and in that case nothing was pushed.
                if (std::optional<NSInteger> answer = enter(child, level))
                    top.highest = std::max(top.highest, *answer);
                continue;
            }
            NSInteger answer = finish(top);
            _stack.pop_back();
            if (_stack.empty())
                return answer;
            _stack.back().highest = std::max(_stack.back().highest, answer);
        }
    }

private:
    // The children are a snapshot with strong references, so a child that is removed during the
    // pass stays valid. When arrangesChildren is false the children were not visited, and the
    // node's stored descendant level still counts instead of highest.
    struct Frame {
        Ref<ZWTreeNode> node;
        NSInteger ancestorLevel;
        std::vector<Ref<ZWTreeNode>> children;
        size_t next = 0;
        NSInteger highest = 0;
        bool arrangesChildren = false;
    };

    // Answers at once for a node that needs no frame (a hidden one).
    std::optional<NSInteger> enter(ZWTreeNode* node, NSInteger ancestorLevel) {
        // Set before the children can load, so that setModelChildren does not start a second pass
        // inside this one.
        node->setFlag(ZWTreeNode::IsArrangingTree, true);
        NSInteger level;
        // The transient mark outranks the controller's opinion. The root is neutral by definition,
        // and the controller is not asked about it.
        if (node->isTransientlyAdded())
            level = ZWTreeNodeVisibilityTransient;
        else if (node == _controller->rootNode())
            level = ZWTreeNodeVisibilityNeutral;
        else
            level = _controller->visibilityForNode(node);
        // Compared before the new level is stored, as the change would be lost afterwards.
        if (level != node->_localVisibility())
            markParentForArrangement(node);
        node->_setLocalVisibility(level);
        // Nothing below a hidden node can show, so its subtree is skipped. Its marks stay set and
        // are dealt with once it becomes visible.
        if (level == ZWTreeNodeVisibilityHidden) {
            node->setFlag(ZWTreeNode::IsArrangingTree, false);
            return 0;
        }
        // What a neutral node does depends on its descendants, so they have to be known now. Nodes
        // of other levels stay unloaded until somebody asks for their children.
        if (level == ZWTreeNodeVisibilityNeutral)
            node->loadChildren();
        Frame frame{node, ancestorLevel, {}};
        // Cleared before the children are visited, so that a change among them during the pass
        // marks the path again and queues another pass.
        if (node->descendantNeedsArrangement()) {
            node->setFlag(ZWTreeNode::DescendantNeedsArrangement, false);
            // Hidden children are included, since this pass may find that they have to show.
            frame.children = node->allChildren();
            frame.arrangesChildren = true;
        }
        _stack.push_back(std::move(frame));
        return std::nullopt;
    }

    // Runs after all children of the node are finished, so their levels are settled when the node
    // splits and sorts them.
    NSInteger finish(Frame& frame) {
        ZWTreeNode* node = frame.node;
        if (frame.arrangesChildren && frame.highest != node->maximumDescendantVisibility()) {
            node->setMaximumDescendantVisibility(frame.highest);
            markParentForArrangement(node);
        }
        if (node->needsArrangement())
            node->arrangeNodeInController_maximumAncestorVisibility(_controller, frame.ancestorLevel);
        node->setFlag(ZWTreeNode::IsArrangingTree, false);
        NSInteger local = node->_localVisibility();
        NSInteger descendants = node->maximumDescendantVisibility();
        // A neutral node with nothing but hidden nodes below it counts as hidden for its parent.
        // In other cases the higher of the two levels is passed on.
        if (local == ZWTreeNodeVisibilityNeutral && descendants == ZWTreeNodeVisibilityHidden)
            return ZWTreeNodeVisibilityHidden;
        return std::max(local, descendants);
    }

    // A node whose level or whose descendants' level changed may belong to the other group of
    // its parent's children now: the parent splits its children again, in this pass when it is
    // being arranged.
    void markParentForArrangement(ZWTreeNode* node) {
        ZWTreeNode* parent = node->parentNode();
        if (!parent)
            return;
        // A parent in the pass is the frame below the node's own, or the top one while the node
        // is entered.
        size_t count = _stack.size();
        bool parentInPass = (count >= 1 && _stack[count - 1].node == parent) ||
                            (count >= 2 && _stack[count - 2].node == parent);
        // The parent's frame is still open and its finish will read the flag. Calling
        // setNeedsArrangement here would also queue a further pass at the root.
        if (parentInPass)
            parent->setFlag(ZWTreeNode::NeedsArrangement, true);
        else
            parent->setNeedsArrangement();
    }

    ZWTreeController* _controller;
    std::vector<Frame> _stack;
};

// The Ref keeps the node alive should the pass take it out of the tree. The level is the highest
// one above this node, and the return value is what this node means for its parent.
NSInteger ZWTreeNode::arrangeTreeInController_maximumAncestorVisibility(ZWTreeController* controller,
                                                                       NSInteger level) {
    Ref<ZWTreeNode> keptAlive(this);
    return ZWTreeNodeArrangement(controller).run(this, level);
}

// Handles one node: works out which children change groups, moves them and hands the node to the
// controller. The levels of the children must be up to date, which ZWTreeNodeArrangement ensures
// by finishing them first.
void ZWTreeNode::arrangeNodeInController_maximumAncestorVisibility(ZWTreeController* controller, NSInteger level) {
    // Cleared first, so that a change made while arranging marks the node again.
    setFlag(NeedsArrangement, false);
    ZWTreeNodeFlagScope arranging(this, IsArrangingLocally);
    // A neutral child profits from this node's own level as much as from one further up, so the
    // higher of the two decides.
    NSInteger threshold = std::max(_localVisibility(), level);
    auto shouldBeVisible = [threshold](ZWTreeNode* child) {
        NSInteger local = child->_localVisibility();
        if (local == ZWTreeNodeVisibilityHidden)
            return false;
        if (local == ZWTreeNodeVisibilityNeutral)
            return child->neutralShouldBeVisibleForDescendentVisibility_andAncestorVisibility(
                child->maximumDescendantVisibility(), threshold);
        return true;
    };
    // The changes are collected first, because moving a child alters the very collections that are
    // being searched.
    Ref<NSMutableSet> toShow = NSMutableSet::set();
    Ref<NSMutableSet> toHide = NSMutableSet::set();
    if (_hiddenChildNodes) {
        for (const id& child : *_hiddenChildNodes) {
            if (shouldBeVisible(static_cast<ZWTreeNode*>(child.get())))
                toShow->addObject(child);
        }
    }
    if (_childNodes) {
        for (const id& child : *_childNodes) {
            if (!shouldBeVisible(static_cast<ZWTreeNode*>(child.get())))
                toHide->addObject(child);
        }
    }
    if (toHide->count() > 0)
        _makeChildrenHidden(toHide);
    if (toShow->count() > 0)
        _makeChildrenVisible(toShow);
    // Comes last, as newly shown children were appended in the order of a set and have no proper
    // place yet.
    controller->arrangeNode(this);
}

// The indexes refer to the list before the change, as removal notices require. Hiding B and D in
// [A, B, C, D] announces 1 and 3 and leaves [A, C]. The nodes stay in the tree, so
// willRemoveFromTree is not called.
void ZWTreeNode::_makeChildrenHidden(NSSet* children) {
    Ref<NSMutableIndexSet> indexes = NSMutableIndexSet::indexSet();
    std::vector<id> kept;
    for (NSUInteger index = 0; index < _childNodes->count(); ++index) {
        NSObject* child = _childNodes->objectAtIndex(index);
        if (children->containsObject(child))
            indexes->addIndex(index);
        else
            kept.push_back(child);
    }
    announceChildNodes(true, NSKeyValueChangeRemoval, indexes, NSKeyValueMinusSetMutation, children);
    mutableChildNodes()->setArray(make<NSArray>(std::move(kept)));
    for (const id& child : *children)
        addToHiddenChildren(static_cast<ZWTreeNode*>(child.get()));
    announceChildNodes(false, NSKeyValueChangeRemoval, indexes, NSKeyValueMinusSetMutation, children);
}

void ZWTreeNode::_makeChildrenVisible(NSSet* children) {
    NSMutableArray* visible = mutableChildNodes();
    // Shown children go to the end: with 3 visible and 2 to show, the announced indexes are 3 and
    // 4.
    Ref<NSIndexSet> indexes = NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(visible->count(), children->count()));
    announceChildNodes(true, NSKeyValueChangeInsertion, indexes, NSKeyValueUnionSetMutation, children);
    for (const id& child : *children) {
        visible->addObject(child);
        if (_hiddenChildNodes)
            _hiddenChildNodes->removeObject(child);
    }
    if (_hiddenChildNodes && _hiddenChildNodes->count() == 0)
        _hiddenChildNodes = nullptr;
    announceChildNodes(false, NSKeyValueChangeInsertion, indexes, NSKeyValueUnionSetMutation, children);
}

// Sorts the visible children alone, and just those already loaded. With fewer than two children or
// no descriptors there is nothing to do, and the controller is not told.
void ZWTreeNode::_sortChildrenWithSortDescriptors_controller(NSArray* sortDescriptors, ZWTreeController* controller) {
    if (!_childNodes || _childNodes->count() < 2 || !sortDescriptors || sortDescriptors->count() == 0)
        return;
    controller->node_willSortChildren(this, _childNodes);
    // Sorts a copy, so that the list still has its old order when the first notice goes out. If
    // the sort answers false, the list stays as it is and nobody is notified.
    std::vector<id> sorted = _childNodes->objects();
    if (!ZWSortNodesByDescriptors(sorted, sortDescriptors))
        return;
    // The order changes, not the set of children.
    bool announce = flag(SendArrayChanges) && !flag(ClearingChildrenBinding);
    // The condition is worked out once and used for both halves, so the notices stay paired even
    // if a flag changes in between.
    if (announce)
        willChangeValueForKey(ChildNodesKey);
    mutableChildNodes()->setArray(make<NSArray>(std::move(sorted)));
    if (announce)
        didChangeValueForKey(ChildNodesKey);
}

// Takes over the key paths on which the controller wants each node of the subtree rearranged and
// moves the model observations accordingly. Runs when a node joins the tree; nodes not yet in the
// tree get their observations but are not marked.
void ZWTreeNode::_didChangeArrangementCriteria(ZWTreeController* controller) {
    // Children first, as each node passes the call down before it changes itself.
    std::vector<Ref<ZWTreeNode>> subtree{this};
    // The list grows while it is read, and each node is followed later by its children. Reading it
    // backwards then gives children before parents without recursion.
    for (size_t next = 0; next < subtree.size(); ++next) {
        if (!subtree[next]->_childNodes && !subtree[next]->_hiddenChildNodes)
            continue;
        std::vector<Ref<ZWTreeNode>> children = subtree[next]->allChildren();
        std::move(children.begin(), children.end(), std::back_inserter(subtree));
    }
    for (auto node = subtree.rbegin(); node != subtree.rend(); ++node) {
        ZWTreeNode* current = *node;
        NSArray* keys = controller->automaticRearrangementKeyPathsForNode(current);
        // Compared by identity, so a controller that hands out the same array again costs nothing.
        // An equal but different array is taken over anew, which is harmless.
        if (keys != current->_rearrangementKeys.get()) {
            Ref<NSArray> former = std::move(current->_rearrangementKeys);
            if (former) {
                for (const id& key : *former) {
                    // The key is also observed for somebody outside, and both uses share one
                    // registration. It has to stay until the other use ends as well.
                    if (!current->isExternalObservationKey(static_cast<NSString*>(key.get())))
                        current->stopObservingModelKeyPath(static_cast<NSString*>(key.get()));
                }
            }
            current->_rearrangementKeys = keys ? cast<NSArray>(keys->copy()) : nullptr;
            if (current->_rearrangementKeys) {
                for (const id& key : *current->_rearrangementKeys) {
                    if (!current->isExternalObservationKey(static_cast<NSString*>(key.get())))
                        current->observeModelKeyPath(static_cast<NSString*>(key.get()), NSKeyValueObservingOptionPrior);
                }
            }
        }
        if (current->inTree() && !current->isLoadingChildrenHereOrAbove())
            current->setNeedsArrangement();
    }
}

// To be called once the node is in its parent's list. Without a controller the node observes
// nothing and is not marked as part of the tree.
void ZWTreeNode::didAddToTree(ZWTreeController* controller) {
    if (!controller)
        return;
    _didChangeArrangementCriteria(controller);
    controller->eachSummaryModelKeyPath(
        [this](NSString* modelKeyPath) { startObservingKeyPath(modelKeyPath, NSKeyValueObservingOptionPrior); });
    // Set after the observations are in place. Until then observeValueForKeyPath ignores changes,
    // and the step above queues no arrangement.
    setFlag(InTree, true);
    // A real node takes the place of a transient one that stands for the same object.
    if (!controller->hasTransientlyAddedNodes())
        return;
    // Works on a copy, because removing a transient child takes it out of the controller's
    // collection.
    Ref<NSArray> transients = controller->transientlyAddedNodes()->allObjects();
    for (const id& object : *transients) {
        auto* transient = static_cast<ZWTreeNode*>(object.get());
        if (transient == this || !representsObject(transient->transitivelyRepresentedObject()))
            continue;
        if (ZWTreeNode* parent = transient->parentNode())
            parent->removeTransientChildNode(transient);
    }
}

// Takes the whole loaded subtree out, hidden nodes included, in three phases: what needs the
// controller, then the bindings, then the pointers upwards. The order matters, since the
// controller cannot be reached once the pointers are cleared. The nodes keep their lists of
// children.
void ZWTreeNode::willRemoveFromTree() {
    Ref<ZWTreeNode> keptAlive(this);
    ZWTreeController* owner = controller();
    std::vector<Ref<ZWTreeNode>> subtree{this};
    for (size_t next = 0; next < subtree.size(); ++next) {
        std::vector<Ref<ZWTreeNode>> children = subtree[next]->allChildren();
        std::move(children.begin(), children.end(), std::back_inserter(subtree));
    }
    std::vector<Ref<NSString>> summaryKeyPaths;
    if (owner)
        owner->eachSummaryModelKeyPath([&summaryKeyPaths](NSString* keyPath) { summaryKeyPaths.push_back(keyPath); });
    // While the nodes still reach their controller: their transient marks, summaries and the
    // observations that sorting needed.
    for (const Ref<ZWTreeNode>& node : subtree) {
        if (node->isTransientlyAdded() && owner)
            owner->willRemoveTransientlyAddedNode(node);
        // Just nodes marked InTree began to observe the summaries' key paths in didAddToTree.
        // Stopping for others could take away a count that belongs to an outside observer.
        if (node->inTree()) {
            for (const Ref<NSString>& keyPath : summaryKeyPaths)
                node->stopObservingKeyPath(keyPath);
        }
        node->_summaryValues = nullptr;
        // If a key served a summary as well, the loop above left its registration in place because
        // rearrangement still needed it. It ends here, unless an outside observer goes on using
        // it.
        if (Ref<NSArray> keys = std::move(node->_rearrangementKeys)) {
            for (const id& key : *keys) {
                if (!node->isExternalObservationKey(static_cast<NSString*>(key.get())))
                    node->stopObservingModelKeyPath(static_cast<NSString*>(key.get()));
            }
        }
    }
    // The last nodes of the list come first, so children lose their bindings before their parents.
    for (auto node = subtree.rbegin(); node != subtree.rend(); ++node) {
        if (Ref<TQBinding> binding = std::move((*node)->_childrenBinding))
            binding->invalidate();
        (*node)->setFlag(InTree, false);
    }
    // A loop of its own, so that no node loses its parent while a binding in the subtree is still
    // active.
    for (auto node = subtree.rbegin(); node != subtree.rend(); ++node) {
        (*node)->_nonretained_container = nullptr;
        (*node)->_nonretained_controller = nullptr;
    }
}

// Summary keys are caught before the ordinary lookup and answered from the node's cache.
id ZWTreeNode::valueForKey(NSString* key) {
    if (ZWIsSummaryKey(key))
        return summaryValueForKey(key);
    return TQObject::valueForKey(key);
}

// Keys that the node does not know are passed to the model object, so a node can be read as if it
// were that object. Without an object the value is null.
id ZWTreeNode::valueForUndefinedKey(NSString* key) {
    return _representedObject ? _representedObject->valueForKey(key) : nullptr;
}

// A summary can be written just on a node without visible children, where it equals the model
// value and is stored there. On other nodes it is computed from the children, and the write is
// ignored.
void ZWTreeNode::setValue_forUndefinedKey(NSObject* value, NSString* key) {
    if (ZWIsSummaryKey(key)) {
        ZWTreeController* owner = controller();
        ZWSummary* summary = owner ? owner->summaryForKey(key) : nullptr;
        if (summary && countOfChildNodes() == 0 && _representedObject)
            _representedObject->setValue_forKeyPath(value, summary->modelKeyPath());
        return;
    }
    if (_representedObject)
        _representedObject->setValue_forKey(value, key);
}

// Looks the key path up by its characters, so equal strings match whichever object carries them.
bool ZWTreeNode::isExternalObservationKey(NSString* keyPath) const {
    return _externalObservationKeys && _externalObservationKeys->count(std::u16string(keyPath->characters())) > 0;
}

bool ZWTreeNode::isRearrangementKey(NSString* keyPath) const {
    return _rearrangementKeys && _rearrangementKeys->containsObject(keyPath);
}

// Together with its counterpart below, the single place where the model object is observed. The
// private context tells these notices from others and makes the removal hit just this
// registration.
void ZWTreeNode::observeModelKeyPath(NSString* keyPath, NSKeyValueObservingOptions options) {
    if (_representedObject)
        _representedObject->addObserver_forKeyPath_options_context(this, keyPath, options, &modelObservationContext);
}

void ZWTreeNode::stopObservingModelKeyPath(NSString* keyPath) {
    if (_representedObject)
        _representedObject->removeObserver_forKeyPath_context(this, keyPath, &modelObservationContext);
}

// Counts users of a key path but registers with the model once. Two observers of the same key give
// one registration and a count of 2. The option Prior is needed because the relay turns the early
// notice into willChangeValueForKey.
void ZWTreeNode::startObservingKeyPath(NSString* keyPath, NSKeyValueObservingOptions options) {
    if (!isExternalObservationKey(keyPath) && !isRearrangementKey(keyPath))
        observeModelKeyPath(keyPath, options | NSKeyValueObservingOptionPrior);
    if (!_externalObservationKeys)
        _externalObservationKeys = std::make_unique<std::unordered_map<std::u16string, uint32_t>>();
    ++(*_externalObservationKeys)[std::u16string(keyPath->characters())];
}

void ZWTreeNode::stopObservingKeyPath(NSString* keyPath) {
    // A stop without a matching start is ignored, here and where the key is missing from the map.
    if (!_externalObservationKeys)
        return;
    auto found = _externalObservationKeys->find(std::u16string(keyPath->characters()));
    if (found == _externalObservationKeys->end())
        return;
    // The last user leaves, but a registration that rearrangement still relies on stays. The
    // question has to be asked while the count is still 1.
    if (found->second == 1 && !isRearrangementKey(keyPath))
        stopObservingModelKeyPath(keyPath);
    if (--found->second == 0)
        _externalObservationKeys->erase(found);
    // The map exists just while something is counted, which keeps unobserved nodes small.
    if (_externalObservationKeys->empty())
        _externalObservationKeys = nullptr;
}

// The two keys for children concern the node itself and switch its notices on; any other key path
// is mirrored from the model object. removeObserver leaves these two flags set, so the node goes
// on announcing after its last observer has gone.
void ZWTreeNode::addObserver_forKeyPath_options_context(NSObject* observer, NSString* keyPath,
                                                        NSKeyValueObservingOptions options, void* context) {
    if (keyPath->isEqualToString(ChildNodesKey))
        setFlag(SendArrayChanges, true);
    else if (keyPath->isEqualToString(ChildNodeSetKey))
        setFlag(SendSetChanges, true);
    else
        startObservingKeyPath(keyPath, options);
    TQObject::addObserver_forKeyPath_options_context(observer, keyPath, options, context);
}

void ZWTreeNode::removeObserver_forKeyPath(NSObject* observer, NSString* keyPath) {
    if (!keyPath->isEqualToString(ChildNodesKey) && !keyPath->isEqualToString(ChildNodeSetKey))
        stopObservingKeyPath(keyPath);
    TQObject::removeObserver_forKeyPath(observer, keyPath);
}

// Relays changes of the model object as changes of the node under the same key path. Each change
// arrives twice, before and after it happens, and the second time also invalidates summaries and
// marks the node for arrangement.
void ZWTreeNode::observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object,
                                                                NSDictionary* change, void* context) {
    if (context != &modelObservationContext) {
        TQObject::observeValueForKeyPath_ofObject_change_context(keyPath, object, change, context);
        return;
    }
    // A node outside the tree, or one that is loading its children, has no arrangement or
    // summaries to keep up to date.
    if (!inTree() || flag(ClearingChildrenBinding))
        return;
    // Observers of the relayed notices may release the node before the method is done.
    Ref<ZWTreeNode> keptAlive(this);
    auto* prior = cast<NSNumber>(change->objectForKey(NSKeyValueChangeNotificationIsPriorKey));
    if (prior && prior->boolValue()) {
        willChangeValueForKey(keyPath);
        return;
    }
    bool rearranges = isRearrangementKey(keyPath);
    if (ZWTreeController* owner = controller()) {
        if (Ref<NSArray> summaries = owner->summariesForModelKeyPath(keyPath)) {
            for (const id& object : *summaries) {
                NSString* summaryKey = static_cast<ZWSummary*>(object.get())->key();
                _invalidateLocalAndAncestorSummaryForSummaryKey(summaryKey);
                // A node may be sorted by a summary instead of the model value itself, so a change
                // of the value below the summary counts too.
                rearranges = rearranges || isRearrangementKey(summaryKey);
            }
        }
    }
    // The node's own level may have changed, and its place among its siblings as well; the second
    // is the parent's work.
    if (rearranges) {
        setNeedsArrangement();
        if (ZWTreeNode* parent = parentNode())
            parent->setNeedsArrangement();
    }
    // Sent last, when the stale summaries are gone, so that an observer who reads the node at once
    // gets new values.
    didChangeValueForKey(keyPath);
}

bool ZWTreeNode::matchesStringSearchTerm_forKey(NSString* term, NSString* key) {
    return ::matchesStringSearchTerm(valueForKey(key), term);
}

// Returns the cached value or computes it for all visible descendants that lack one. A result of
// null is cached as NSNull, as otherwise such a node would be computed again on each call; it is
// turned back into null on return. An unknown summary key gives null and caches nothing.
id ZWTreeNode::summaryValueForKey(NSString* key) {
    auto cached = [&key](ZWTreeNode* node) -> NSObject* {
        return node->_summaryValues ? node->_summaryValues->objectForKey(key) : nullptr;
    };
    if (NSObject* value = cached(this))
        return value == NSNull::null() ? nullptr : value;
    ZWTreeController* owner = controller();
    ZWSummary* summary = owner ? owner->summaryForKey(key) : nullptr;
    if (!summary)
        return nullptr;
    // Children before parents, with a stack of our own: a node is computed once every visible
    // child below it holds its value.
    std::vector<std::pair<Ref<ZWTreeNode>, bool>> pending{{this, false}};
    while (!pending.empty()) {
        auto& [node, childrenPushed] = pending.back();
        if (cached(node)) {
            pending.pop_back();
            continue;
        }
        node->loadChildren();
        if (!childrenPushed) {
            // Has to be set before the loop, because emplace_back may move the vector's contents
            // and invalidate both references. The list of children is held separately for the same
            // reason.
            childrenPushed = true;
            Ref<NSArray> children = node->_childNodes;
            for (const id& child : *children) {
                if (!cached(static_cast<ZWTreeNode*>(child.get())))
                    pending.emplace_back(static_cast<ZWTreeNode*>(child.get()), false);
            }
            continue;
        }
        // Copied out before the entry is popped, since node refers into the vector.
        Ref<ZWTreeNode> current = node;
        pending.pop_back();
        id value;
        // A node with visible children gets its value from theirs, a leaf reads it from the model.
        // For two leaves with 2 and 3, both values are cached first, and a kind that adds up would
        // then find 5 for the parent.
        if (current->_childNodes->count() > 0)
            value = summary->summaryKind()->createSummaryForObject_summaryKeyPath_modelKeyPath_childObjects(
                current, key, summary->modelKeyPath(), current->_childNodes);
        else if (current->_representedObject)
            value = current->_representedObject->valueForKeyPath(summary->modelKeyPath());
        if (!current->_summaryValues)
            current->_summaryValues = NSMutableDictionary::dictionary();
        current->_summaryValues->setObject_forKey(value ? value : id(NSNull::null()), key);
    }
    NSObject* value = cached(this);
    return value == NSNull::null() ? nullptr : value;
}

// A null key drops every value. An emptied dictionary is given up as well.
void ZWTreeNode::dropSummaryValues(NSString* key) {
    if (!_summaryValues)
        return;
    if (key)
        _summaryValues->removeObjectForKey(key);
    if (!key || _summaryValues->count() == 0)
        _summaryValues = nullptr;
}

// Needed after children were added or removed, as each ancestor's values include theirs. The keys
// are copied first, so observers may change the controller's summaries meanwhile.
void ZWTreeNode::_invalidateLocalAndAncestorSummaryForAllKeys() {
    ZWTreeController* owner = controller();
    if (!owner)
        return;
    std::vector<Ref<NSString>> keys;
    owner->eachSummary([&keys](ZWSummary* summary) { keys.push_back(summary->key()); });
    // The first notices go out while the old values are still cached, and the second ones after
    // the whole line is cleared. Clearing node by node would let an observer compute a lower
    // node's new value and combine it with an old one above.
    for (const Ref<NSString>& key : keys) {
        for (ZWTreeNode* node = this; node; node = node->parentNode())
            node->willChangeValueForKey(key);
    }
    for (ZWTreeNode* node = this; node; node = node->parentNode())
        node->dropSummaryValues(nullptr);
    for (const Ref<NSString>& key : keys) {
        for (ZWTreeNode* node = this; node; node = node->parentNode())
            node->didChangeValueForKey(key);
    }
}

// The same three steps for one key. A node that is sorted by the summary is marked for arrangement
// as soon as its value is stale.
void ZWTreeNode::_invalidateLocalAndAncestorSummaryForSummaryKey(NSString* summaryKey) {
    for (ZWTreeNode* node = this; node; node = node->parentNode())
        node->willChangeValueForKey(summaryKey);
    for (ZWTreeNode* node = this; node; node = node->parentNode())
        node->dropSummaryValues(summaryKey);
    for (ZWTreeNode* node = this; node; node = node->parentNode()) {
        node->didChangeValueForKey(summaryKey);
        if (node->isRearrangementKey(summaryKey))
            node->setNeedsArrangement();
    }
}

// Adds one count per node for the new key path, the same that didAddToTree adds for nodes that
// join later. Both are taken back by willRemoveFromTree or by the method below.
void ZWTreeNode::_treeControllerAddedFirstSummaryDependingOnModelKeyPath(NSString* modelKeyPath) {
    std::vector<Ref<ZWTreeNode>> pending{this};
    while (!pending.empty()) {
        Ref<ZWTreeNode> node = std::move(pending.back());
        pending.pop_back();
        node->startObservingKeyPath(modelKeyPath, NSKeyValueObservingOptionPrior);
        // Hidden children too: they observe what they will need once they show.
        std::vector<Ref<ZWTreeNode>> children = node->allChildren();
        std::move(children.begin(), children.end(), std::back_inserter(pending));
    }
}

// A null model key path means that observation goes on and just the cached values are dropped.
void ZWTreeNode::_treeControllerRemovedSummaryKey_lastForModelKeyPath(NSString* summaryKey, NSString* modelKeyPath) {
    std::vector<Ref<ZWTreeNode>> pending{this};
    while (!pending.empty()) {
        Ref<ZWTreeNode> node = std::move(pending.back());
        pending.pop_back();
        if (modelKeyPath)
            node->stopObservingKeyPath(modelKeyPath);
        node->dropSummaryValues(summaryKey);
        std::vector<Ref<ZWTreeNode>> children = node->allChildren();
        std::move(children.begin(), children.end(), std::back_inserter(pending));
    }
}

// A value that is no population, null included, counts as the state "some".
ZWPopulationState ZWTreeNode::stateForKeyPath(NSString* keyPath) {
    auto* population = cast<ZWPopulation>(valueForKeyPath(keyPath).get());
    return population ? population->populationState() : ZWPopulationStateSome;
}

void ZWTreeNode::setState_forKeyPath(NSInteger state, NSString* keyPath) {
    setStatePopulation_forKeyPath(ZWPopulation::newPopulationWithState(state), keyPath);
}

// Sets a state at the place where it is stored. A summary key is translated to its model key path,
// and an unknown one is ignored; a key without summaries is set on the node directly. With
// summaries, a leaf, a null population or the empty state goes to the node itself, any other state
// to the leaves below it.
void ZWTreeNode::setStatePopulation_forKeyPath(ZWPopulation* population, NSString* keyPath) {
    ZWTreeController* owner = controller();
    if (ZWIsSummaryKey(keyPath)) {
        ZWSummary* summary = owner ? owner->summaryForKey(keyPath) : nullptr;
        if (!summary)
            return;
        keyPath = summary->modelKeyPath();
    } else if (!owner || !owner->summariesForModelKeyPath(keyPath)) {
        setValue_forKeyPath(population, keyPath);
        return;
    }
    if (isLeaf() || !population || population->populationState() == ZWPopulationStateEmpty) {
        setValue_forKeyPath(population, keyPath);
        return;
    }
    _setStateOnDescendants_forKeyPath(population, keyPath);
    NSLog(NS("Need to do something with summaries"));
}

void ZWTreeNode::_setStateOnDescendants_forKeyPath(ZWPopulation* population, NSString* keyPath) {
    // From the last child to the first, depth first.
    std::vector<Ref<ZWTreeNode>> pending;
    auto pushChildren = [&pending](ZWTreeNode* node) {
        Ref<NSArray> children = node->childNodes();
        for (const id& child : *children)
            pending.push_back(static_cast<ZWTreeNode*>(child.get()));
    };
    pushChildren(this);
    while (!pending.empty()) {
        Ref<ZWTreeNode> child = std::move(pending.back());
        pending.pop_back();
        // A child in the empty state is passed over together with all that lies below it.
        if (child->stateForKeyPath(keyPath) == ZWPopulationStateEmpty)
            continue;
        // Just leaves are written to. Inner nodes pass the state on to their visible children.
        if (child->isLeaf())
            child->setValue_forKeyPath(population, keyPath);
        else
            pushChildren(child);
    }
}

// Collects the indexes on the way up and turns them round. For the second child of the root's
// first child it gathers 1 and 0 and returns 0, 1. The root has an empty path; a node that is
// hidden, lies below a hidden one or is outside the tree has none and gives null.
Ref<NSIndexPath> ZWTreeNode::indexPath() {
    std::vector<NSUInteger> indexes;
    ZWTreeNode* node = this;
    for (; !node->isRootNode(); node = node->parentNode()) {
        ZWTreeNode* parent = node->parentNode();
        NSUInteger index = parent ? parent->indexOfChildNode(node) : static_cast<NSUInteger>(NSNotFound);
        if (index == static_cast<NSUInteger>(NSNotFound))
            return nullptr;
        indexes.push_back(index);
    }
    std::reverse(indexes.begin(), indexes.end());
    return make<NSIndexPath>(std::move(indexes));
}

// NSNotFound for a root, for a node without a parent and for a hidden one.
NSUInteger ZWTreeNode::indexAmongSiblings() {
    ZWTreeNode* parent = parentNode();
    return parent ? parent->indexOfChildNode(this) : static_cast<NSUInteger>(NSNotFound);
}

// From the topmost node down to this one, without the root, whose own path is therefore empty.
Ref<NSArray> ZWTreeNode::path() {
    std::vector<id> nodes;
    for (ZWTreeNode* node = this; node && !node->isRootNode(); node = node->parentNode())
        nodes.push_back(node);
    std::reverse(nodes.begin(), nodes.end());
    return make<NSArray>(std::move(nodes));
}

Ref<NSArray> ZWTreeNode::representedObjectPath() {
    std::vector<id> objects;
    Ref<NSArray> nodes = path();
    for (const id& node : *nodes) {
        id object = static_cast<ZWTreeNode*>(node.get())->transitivelyRepresentedObject();
        // NSNull holds the place of a missing object, so the positions match those of path().
        objects.push_back(object ? object : id(NSNull::null()));
    }
    return make<NSArray>(std::move(objects));
}

// The path is relative to this node, so a result of representedObjectPath has to be looked up from
// the root. Children are loaded on the way and hidden ones are not found. A null or empty path
// leads to this node itself.
ZWTreeNode* ZWTreeNode::nodeRepresentingObjectPath(NSArray* objects) {
    ZWTreeNode* node = this;
    if (objects) {
        for (const id& object : *objects) {
            node = node->childNodeRepresentingObject(object);
            if (!node)
                return nullptr;
        }
    }
    return node;
}

NSComparisonResult ZWTreeNode::ascendingCompareByDepth(ZWTreeNode* other) {
    return compareIntegers(depth(), other->depth());
}

// NSNotFound is a very large number, so a hidden node sorts after its visible siblings here and
// before them in the descending form.
NSComparisonResult ZWTreeNode::ascendingCompareByIndexAmongSiblings(ZWTreeNode* other) {
    return compareIntegers(indexAmongSiblings(), other->indexAmongSiblings());
}

NSComparisonResult ZWTreeNode::descendingCompareByIndexAmongSiblings(ZWTreeNode* other) {
    return compareIntegers(other->indexAmongSiblings(), indexAmongSiblings());
}

// Orders level by level. Two nodes of equal depth and equal index under different parents compare
// as the same, so their order is left to the sort.
NSComparisonResult ZWTreeNode::compareByDepthAndIndexAmongSiblings(ZWTreeNode* other) {
    NSComparisonResult byDepth = ascendingCompareByDepth(other);
    return byDepth != NSOrderedSame ? byDepth : ascendingCompareByIndexAmongSiblings(other);
}

NSComparisonResult ZWTreeNode::compareByAscendingDepthAndDescendingIndexAmongSiblings(ZWTreeNode* other) {
    NSComparisonResult byDepth = ascendingCompareByDepth(other);
    return byDepth != NSOrderedSame ? byDepth : descendingCompareByIndexAmongSiblings(other);
}

// Orders nodes as they appear in the outline. A node without an index path answers "same" to any
// other.
NSComparisonResult ZWTreeNode::compareByIndexPath(ZWTreeNode* other) {
    if (other == this)
        return NSOrderedSame;
    Ref<NSIndexPath> mine = indexPath();
    return mine ? mine->compare(other ? other->indexPath() : nullptr) : NSOrderedSame;
}

// Visits this node and its visible descendants, each node before its children. For R with children
// A and C and with B below A, the order is R, A, B, C, or reversed R, C, A, B. Returns false when
// the block asked to stop.
bool ZWTreeNode::applyBlock_reversed(const TraversalBlock& block, bool reversed) {
    std::vector<Ref<ZWTreeNode>> pending{this};
    while (!pending.empty()) {
        Ref<ZWTreeNode> node = std::move(pending.back());
        pending.pop_back();
        ZWTreeNodeTraversal answer = block(node);
        if (answer == ZWTreeNodeTraversalStop)
            return false;
        if (answer == ZWTreeNodeTraversalSkipChildren)
            continue;
        // Read after the block has run, so a block may change the children of the node it is
        // given.
        Ref<NSArray> children = node->childNodes();
        // The stack hands out the last pushed first.
        if (reversed) {
            for (const id& child : *children)
                pending.push_back(static_cast<ZWTreeNode*>(child.get()));
        } else {
            for (NSUInteger index = children->count(); index > 0; --index)
                pending.push_back(nodeAt(children, index - 1));
        }
    }
    return true;
}

bool ZWTreeNode::applyFunction_reversed_context(TraversalFunction function, bool reversed, void* context) {
    return applyBlock_reversed([function, context](ZWTreeNode* node) { return function(node, context); }, reversed);
}

namespace {

using Visitor = std::function<bool(ZWTreeNode*)>;

// Visits the descendants of the node in document order, or backwards (each child's
// descendants before the child); false when the visitor stopped.
bool visitDescendants(ZWTreeNode* start, bool reversed, const Visitor& visitor, const Visitor& shouldEnter) {
    // One level of the walk. The children are a copy, so the visitor may change the tree.
    // Backwards, next is the number of children still to come and counts down to 0.
    struct Frame {
        Ref<ZWTreeNode> node;
        Ref<NSArray> children;
        NSUInteger next;
        bool visitOnLeaving;
    };
    // An empty function means that each node is entered. The start node is asked as well, although
    // it is not visited here.
    auto enters = [&shouldEnter](ZWTreeNode* node) { return !shouldEnter || shouldEnter(node); };
    auto frameFor = [reversed](ZWTreeNode* node, bool visitOnLeaving) {
        Ref<NSArray> children = node->childNodes();
        NSUInteger next = reversed ? children->count() : 0;
        return Frame{node, children, next, visitOnLeaving};
    };
    std::vector<Frame> stack;
    if (enters(start))
        stack.push_back(frameFor(start, false));
    while (!stack.empty()) {
        Frame& top = stack.back();
        bool more = reversed ? top.next > 0 : top.next < top.children->count();
        if (!more) {
            // Taken off the stack before the visitor sees it, as the reference to the top entry
            // does not outlive the pop.
            Frame done = std::move(top);
            stack.pop_back();
            if (done.visitOnLeaving && !visitor(done.node))
                return false;
            continue;
        }
        ZWTreeNode* child = nodeAt(top.children, reversed ? --top.next : top.next++);
        if (!reversed && !visitor(child))
            return false;
        // Going backwards, an entered child is visited when its frame is left, and one that is not
        // entered right here. For children A and D, with B and C below A, that gives D, C, B, A.
        if (enters(child))
            stack.push_back(frameFor(child, reversed));
        else if (reversed && !visitor(child))
            return false;
    }
    return true;
}

}  // namespace

// Goes from this node to the end of the tree, or back to its beginning. In a root with children A
// and D, where A holds B and C, forward from B gives B, C, D, and backwards from D gives D, C, B,
// A, root. Forward, the ancestors of the start are not visited, since they come before it. Returns
// false as soon as the visitor does.
bool ZWTreeNode::visitTreeReversed_visitor_shouldEnter(bool reversed, const Visitor& visitor,
                                                       const Visitor& shouldEnter) {
    if (!reversed) {
        if (!visitor(this) || !visitDescendants(this, false, visitor, shouldEnter))
            return false;
        // What follows a node in the outline, after its descendants, are the later siblings of the
        // node and of each of its ancestors, nearest first.
        for (ZWTreeNode* node = this; node->parentNode(); node = node->parentNode()) {
            Ref<NSArray> siblings = node->parentNode()->childNodes();
            NSUInteger index = siblings->indexOfObjectIdenticalTo(node);
            // A hidden node has no place among its siblings, so the walk goes on one level up.
            if (index == static_cast<NSUInteger>(NSNotFound))
                continue;
            for (NSUInteger next = index + 1; next < siblings->count(); ++next) {
                if (!visitor(nodeAt(siblings, next)) || !visitDescendants(nodeAt(siblings, next), false, visitor, shouldEnter))
                    return false;
            }
        }
        return true;
    }
    ZWTreeNode* node = this;
    for (; node->parentNode(); node = node->parentNode()) {
        if (!visitor(node))
            return false;
        Ref<NSArray> siblings = node->parentNode()->childNodes();
        NSUInteger index = siblings->indexOfObjectIdenticalTo(node);
        if (index == static_cast<NSUInteger>(NSNotFound))
            continue;
        // Each earlier sibling comes after its own descendants. The parent follows in the next
        // round of the outer loop, or as the last step if it is the root.
        for (NSUInteger previous = index; previous > 0; --previous) {
            ZWTreeNode* sibling = nodeAt(siblings, previous - 1);
            if (!visitDescendants(sibling, true, visitor, shouldEnter) || !visitor(sibling))
                return false;
        }
    }
    return visitor(node);
}

Ref<NSString> ZWTreeNode::shortDescription() {
    return NSString::stringWithFormat(NS("<%s: %p -- %@>"), objectClass()->name().c_str(), static_cast<void*>(this),
                                      ::shortDescription(_representedObject));
}

// Writes one line per visible node to stderr, in outline order. It loads children on the way, so
// calling it changes the state of nodes that were not loaded.
void ZWTreeNode::logNodeTree() {
    std::vector<std::pair<Ref<ZWTreeNode>, NSUInteger>> pending{{this, 0}};
    while (!pending.empty()) {
        auto [node, level] = std::move(pending.back());
        pending.pop_back();
        Ref<NSString> line = NSString::stringWithFormat(NS("%@ %@"), node->shortDescription(),
                                                        ::shortDescription(node->_representedObject));
        // An empty string padded to a width makes the indent: two spaces per level, so 6 at level
        // 3.
        fprintf(stderr, "%*s%s\n", static_cast<int>(2 * level), "", line->UTF8String().c_str());
        Ref<NSArray> children = node->childNodes();
        for (NSUInteger index = children->count(); index > 0; --index)
            pending.emplace_back(nodeAt(children, index - 1), level + 1);
    }
}
