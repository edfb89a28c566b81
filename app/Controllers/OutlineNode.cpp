/*
 * Builds the tree behind an outline list and flattens it into the rows the table shows. A node
 * wraps a model object or a plain string; reload() loads the subtree below it, taking child
 * objects, tasks and filters from the app controller and its caches. The loaded tree is then read
 * without further fetching, either counted or turned into rows with caps and footers around nested
 * nodes. Whether a node is open is kept in an expansion context under its identifier, so nodes
 * that share a context and an identifier start out alike.
 */
#include "app/Controllers/OutlineNode.h"

#include "app/Classes/AppController.h"
#include "app/Controllers/FlattenedSectionFooterRow.h"
#include "app/Controllers/OutlineNodeExpansionContext.h"
#include "app/UIKit-Extensions/UIImage+TQMExtensions.h"
#include "model/TQMContext.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMRankSortDescriptors.h"
#include "model/TQMTask.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPredicate.h"

// These properties can be read by key. Other keys end in valueForUndefinedKey(), which passes them
// on to the model object, so a node can stand in for its object in key-value code.
VORN_DEFINE_CLASS(OutlineNode, TQObject)
VORN_PROPERTIES(OutlineNode, VORN_READONLY_PROPERTY(persistentIdentifier, &OutlineNode::persistentIdentifier),
                VORN_READONLY_PROPERTY(title, &OutlineNode::title), VORN_READONLY_PROPERTY(name, &OutlineNode::name),
                VORN_READONLY_PROPERTY(collationIdentifier, &OutlineNode::collationIdentifier),
                VORN_READONLY_PROPERTY(representedObject, &OutlineNode::representedObject),
                VORN_READONLY_PROPERTY(childOutlineNodes, &OutlineNode::childOutlineNodes),
                VORN_READONLY_PROPERTY(tasks, &OutlineNode::tasks),
                VORN_READONLY_PROPERTY(depth, &OutlineNode::depth),
                VORN_READONLY_PROPERTY(expanded, &OutlineNode::expanded),
                VORN_READONLY_PROPERTY(rowHeight, &OutlineNode::rowHeight))
VORN_DEFINE_CLASS(NoContextOutlineNode, OutlineNode)

namespace {

// Strings are copied on the way in, so a mutable string changed later by its owner does not change
// the node. Null stays null.
Ref<NSString> copiedString(NSString* string) { return string ? cast<NSString>(string->copy()) : nullptr; }

// Asks the class whether it declares the property before valueForKey() is used, so that objects
// without it are passed over instead of being sent an undefined key.
bool answersKey(NSObject* object, const char16_t* key) {
    return object && object->objectClass()->propertyNamed(key) != nullptr;
}

// The identifier a node keeps for its represented object: a model object's primary key, else
// what the object answers as its identifier, else a string itself.
Ref<NSString> identifierForRepresentedObject(NSObject* object) {
    if (!object)
        return nullptr;
    // Model objects skip the property check and are asked directly; other objects must declare the
    // key.
    if (cast<TQMObject>(object) || answersKey(object, u"persistentIdentifier"))
        return copiedString(cast<NSString>(object->valueForKey(NS("persistentIdentifier")).get()));
    // An object that is neither of these nor a string casts to null, and the node then has no
    // identifier.
    return copiedString(cast<NSString>(object));
}

}  // namespace

// Sets up a node without loading anything below it. reload() makes its children this way and loads
// them from its own work list; with the loading constructor each child would load its subtree
// recursively. Depth counts from the node without a parent, which is 0, so its children are 1 and
// theirs 2.
OutlineNode::OutlineNode(Unloaded, OutlineNodeController* controller, NSObject* representedObject,
                         OutlineNode* parentNode, bool createChildOutlineNodes,
                         OutlineNodeExpansionContext* expansionContext)
    : _outlineController(controller),
      _representedObject(representedObject),
      _representedObjectCanBeDeletedOrInvalidated(cast<TQMObject>(representedObject) != nullptr),
      _depth(parentNode ? parentNode->_depth + 1 : 0),
      _persistentIdentifier(identifierForRepresentedObject(representedObject)),
      _expansionIdentifier(_persistentIdentifier),
      _expansionContext(expansionContext),
      _expanded(!(expansionContext && expansionContext->shouldCollapseForIdentifier(_expansionIdentifier))),
      _createChildOutlineNodes(createChildOutlineNodes) {}

OutlineNode::OutlineNode(OutlineNodeController* controller, NSObject* representedObject, OutlineNode* parentNode,
                         bool createChildOutlineNodes, OutlineNodeExpansionContext* expansionContext)
    : OutlineNode(Unloaded(), controller, representedObject, parentNode, createChildOutlineNodes, expansionContext) {
    // A constructor runs the reload() of its own class, even when a subclass is being built. A
    // subclass with its own loading therefore has to start from the Unloaded constructor and call
    // its reload() itself, as NoContextOutlineNode does.
    reload();
}

OutlineNode::OutlineNode(OutlineNodeController* controller, NSObject* representedObject, OutlineNode* parentNode,
                         bool createChildOutlineNodes)
    : OutlineNode(controller, representedObject, parentNode, createChildOutlineNodes,
                  OutlineNodeExpansionContext::defaultExpansionContext()) {}

NSObject* OutlineNode::representedObject() const {
    // The flag was set at construction only if the object is a TQMObject, which is what makes the
    // static cast valid and spares a cast on each call. A deleted object reads as null from here
    // on, so title, image and loading treat it as absent although the node still holds it.
    if (_representedObjectCanBeDeletedOrInvalidated &&
        static_cast<TQMObject*>(_representedObject.get())->hasBeenDeletedOrInvalidated())
        return nullptr;
    return _representedObject;
}

Ref<NSString> OutlineNode::persistentIdentifier() { return _persistentIdentifier; }

// Only the persistent identifier changes. The expansion identifier keeps the value taken at
// construction, so the open or closed state stays filed under the same key.
void OutlineNode::setPersistentIdentifier(NSString* identifier) { _persistentIdentifier = copiedString(identifier); }

// Without a stored title the represented object itself is returned, so callers must be ready for
// something that is not a string.
id OutlineNode::title() const { return _title ? id(_title) : id(representedObject()); }

Ref<UIImage> OutlineNode::image() const { return UIImage_TQMExtensions::imageForModelObject(representedObject()); }

void OutlineNode::setTitle(NSString* title) { _title = copiedString(title); }

void OutlineNode::setCollationIdentifier(NSString* identifier) { _collationIdentifier = copiedString(identifier); }

// The context stores collapsed, the opposite of the argument. Nothing is loaded or dropped here:
// loading ignores the expanded state, so a collapsed node keeps its tasks and children ready.
void OutlineNode::setExpanded(bool expanded) {
    if (expanded == _expanded)
        return;
    _expanded = expanded;
    if (_expansionContext)
        _expansionContext->setCollapsed_forIdentifier(!expanded, _expansionIdentifier);
}

// A string is its own title and a project takes the name of its task. An object that is gone or
// has no name leaves the title null, and title() then falls back to the represented object.
void OutlineNode::updateTitle() {
    NSObject* object = representedObject();
    id title;
    if (auto* string = cast<NSString>(object))
        title = string;
    else if (auto* project = cast<TQMProjectInfo>(object))
        title = project->task() ? project->task()->valueForKey(NS("name")) : nullptr;
    else if (cast<TQMContext>(object))
        title = object->valueForKey(_createChildOutlineNodes ? NS("name") : NS("hierarchicalName"));
    else if (cast<TQMObject>(object) || answersKey(object, u"name"))
        title = object->valueForKey(NS("name"));
    setTitle(cast<NSString>(title.get()));
}

// Leaves null, not an empty array, for tasks and children, so readers of the fields check for null
// first. The title is refreshed at the same time, which keeps it right even if loading stops
// straight afterwards.
void OutlineNode::clearContents() {
    updateTitle();
    _tasks = nullptr;
    _childOutlineNodes = nullptr;
}

// Drops the child nodes but keeps title and tasks. The children come back with the next reload().
void OutlineNode::invalidateWeakRetains() { _childOutlineNodes = nullptr; }

void OutlineNode::reload() {
    // The subtree is loaded level by level from a work list; a represented object already given
    // a node in this subtree (a cycle of parents) gets no second one.
    std::unordered_set<NSObject*> visited{_representedObject.get()};
    // Plain pointers are enough here, because each waiting node is owned by the child array of its
    // parent, and that array is not replaced during the walk.
    std::vector<OutlineNode*> work{this};
    while (!work.empty()) {
        OutlineNode* node = work.back();
        work.pop_back();
        std::vector<OutlineNode*> children = node->loadOwnLevel(visited);
        // The children go on in reverse because the work is taken from the back: for children A
        // and B the list ends B, A, so A and everything under it is loaded before B.
        work.insert(work.end(), children.rbegin(), children.rend());
    }
}

// Loads title, tasks and child nodes of this node alone and returns the new children, still
// unloaded, for reload() to go on with. The visited set is shared by the whole walk, so an object
// reachable by two ways belongs to the parent loaded first.
std::vector<OutlineNode*> OutlineNode::loadOwnLevel(std::unordered_set<NSObject*>& visited) {
    AppController* appController = AppController_Common::appController();
    clearContents();
    NSObject* object = representedObject();
    // The contents were cleared just above, so a node whose object has been deleted ends up empty
    // instead of keeping its old rows.
    if (!object || !appController)
        return {};

    Ref<NSArray> childObjects;
    if (auto* context = cast<TQMContext>(object)) {
        // Subcontexts become child nodes only in a nested tree. A flat context node has its tasks
        // and no children.
        if (_createChildOutlineNodes) {
            Ref<NSMutableArray> subcontexts =
                context->allChildrenRelationshipCacheManager()->allObjectsForSourceObject_sortedUsingDescriptors(
                    context, TQMRankSortDescriptors());
            childObjects = subcontexts.get();
        }
        // The list's own view style wins; the app-wide setting serves nodes made without a
        // controller.
        NSInteger style = _outlineController ? _outlineController->viewStyle() : appController->contextViewStyle();
        _tasks = appController->tasksInContext_forViewStyle(context, style);
    } else if (auto* folder = cast<TQMFolder>(object)) {
        childObjects = appController->matchingChildrenForParentFolder(folder);
        // The actions of all projects in the folder are fetched together here, before each project
        // node asks for its own further on in the walk.
        prepareActionCachesOfProjects(childObjects);
    } else if (auto* project = cast<TQMProjectInfo>(object)) {
        // Pending edits are processed before the action cache is read, so the tasks listed next
        // take them into account.
        appController->editingContext()->processPendingChanges();
        Ref<NSArray> topLevel = appController->caches()->allActionsInTaskCacheManager()->allObjectsForSourceObject_sortedUsingDescriptors(
            project->task(), TQMRankPathSortDescriptors());
        Ref<NSPredicate> filter = appController->projectActionFilterPredicate();
        // The cache gives the top-level actions; the flattening adds their descendants and applies
        // the filter as it goes.
        _tasks = flattenedTasksForTasks_predicate(topLevel, filter);
    }

    std::vector<id> children;
    std::vector<OutlineNode*> made;
    if (childObjects) {
        for (const id& child : childObjects->objects()) {
            if (!visited.insert(child.get()).second)
                continue;
            Ref<OutlineNode> node = make<OutlineNode>(Unloaded(), _outlineController, child.get(), this,
                                                      _createChildOutlineNodes, _expansionContext.get());
            // The plain pointer must be taken before the reference is moved into the array on the
            // next line, which leaves node empty.
            made.push_back(node.get());
            children.push_back(std::move(node));
        }
    }
    // Once loading gets this far the children are an array even when there are none, as for a
    // project. Null is left for nodes that were cleared and not loaded.
    _childOutlineNodes = make<NSArray>(std::move(children));
    return made;
}

// Collects the tasks of the projects among the objects and has their action caches filled in one
// call. Folders and projects without a task are passed over.
void OutlineNode::prepareActionCachesOfProjects(NSArray* objects) {
    AppController* appController = AppController_Common::appController();
    TQMDataStoreCaches* caches = appController ? appController->caches() : nullptr;
    if (!caches || !objects)
        return;
    Ref<NSMutableArray> projectTasks = NSMutableArray::array();
    for (const id& object : objects->objects())
        if (auto* project = cast<TQMProjectInfo>(object.get()); project && project->task())
            projectTasks->addObject(project->task());
    caches->allActionsInTaskCacheManager()->prepareCachesForSourceObjects(projectTasks);
}

// Returns the tasks with their descendants, each parent directly before its children: for a with
// child a1, followed by b, the result is a, a1, b. No tasks give an empty array, and without
// caches only the given tasks are filtered, with no descent.
Ref<NSArray> OutlineNode::flattenedTasksForTasks_predicate(NSArray* tasks, NSPredicate* predicate) {
    Ref<NSMutableArray> flattened = NSMutableArray::array();
    AppController* appController = AppController_Common::appController();
    TQMDataStoreCaches* caches = appController ? appController->caches() : nullptr;
    if (!tasks)
        return flattened;
    TQMQualifiedRelationshipCacheManager* children = caches ? caches->allActionsInTaskCacheManager() : nullptr;
    // Each level's children caches are filled together: one fetch per sibling list, not one per
    // action.
    auto prepareChildrenOf = [children](NSArray* siblings) {
        if (children)
            children->prepareCachesForSourceObjects(siblings);
    };
    prepareChildrenOf(tasks);
    // Depth first through a stack of (siblings, next position); each action once, however the
    // parents of synced actions are tangled.
    std::vector<std::pair<Ref<NSArray>, size_t>> stack{{tasks, 0}};
    std::unordered_set<NSObject*> visited;
    while (!stack.empty()) {
        // Both names refer into the back of the stack. The position is moved on before the
        // children are pushed, because pushing may move the stack's storage and end these
        // references.
        auto& [siblings, next] = stack.back();
        if (next == siblings->objects().size()) {
            stack.pop_back();
            continue;
        }
        NSObject* task = siblings->objects()[next++].get();
        // A task the predicate refuses is skipped before its children are fetched, so its
        // descendants are not reached through it, even those that would match. It counts as
        // visited all the same and is not tested again.
        if (!visited.insert(task).second || (predicate && !predicate->evaluateWithObject(task)))
            continue;
        flattened->addObject(task);
        if (children) {
            Ref<NSMutableArray> taskChildren =
                children->allObjectsForSourceObject_sortedUsingDescriptors(task, TQMRankSortDescriptors());
            // The children's own caches are filled before the array is moved onto the stack, after
            // which taskChildren no longer holds it.
            prepareChildrenOf(taskChildren);
            stack.emplace_back(std::move(taskChildren), 0);
        }
    }
    return flattened;
}

// Sums over the open part of the tree, so the order of the visits does not matter. A collapsed
// child is counted as a row by its parent and adds nothing itself; a collapsed starting node gives
// 0.
NSUInteger OutlineNode::expandedChildCount() {
    NSUInteger count = 0;
    std::vector<OutlineNode*> work{this};
    while (!work.empty()) {
        OutlineNode* node = work.back();
        work.pop_back();
        if (!node->_expanded)
            continue;
        NSUInteger taskCount = node->_tasks ? node->_tasks->count() : 0;
        // A node with tasks counts one more than their number. With 3 tasks and 2 collapsed
        // children an open node gives 3 + 1 + 2 = 6.
        count += (taskCount > 0 ? taskCount + 1 : 0);
        if (node->_childOutlineNodes) {
            count += node->_childOutlineNodes->count();
            for (const id& child : node->_childOutlineNodes->objects())
                work.push_back(static_cast<OutlineNode*>(child.get()));
        }
    }
    return count;
}

bool OutlineNode::isFolderNode() const { return (cast<TQMFolder>(representedObject()) != nullptr); }

// Writes the subtree as rows in display order. An open top node holding folder F, with project P
// and its task t, gives cap, F, cap of F, P, t, footer of P, footer of F when everything is open
// and tasks and footers are asked for. The stack of frames replaces recursion. The node's own row
// is not included, and the depth passed in only sets the indentation.
Ref<NSArray> OutlineNode::childArrayIncludeTasks_includeFooter_depth_fullDepth(bool includeTasks, bool includeFooter,
                                                                               NSUInteger depth, bool fullDepth) {
    Ref<NSMutableArray> rows = NSMutableArray::array();
    // One frame per node being filled: its depth argument and the next child to visit.
    struct Frame {
        OutlineNode* node;
        NSUInteger depth;
        size_t nextChild;
        bool showsContents;
    };
    auto open = [&](OutlineNode* node, NSUInteger nodeDepth) {
        NSArray* children = node->_childOutlineNodes;
        // The cap depends on the node really being open and having child nodes; fullDepth does not
        // bring it out.
        if (node->_expanded && children && children->count() > 0 && cast<OutlineNode>(children->firstObject()))
            rows->addObject(FlattenedSectionFooterRow::capRowForOutlineNode_parentIdentifier_folder_indent(
                node, node->_persistentIdentifier, node->isFolderNode(), NSInteger(nodeDepth)));
        // With fullDepth the contents of collapsed nodes are listed too, without changing their
        // state.
        bool showsContents = node->_expanded || fullDepth;
        if (showsContents && includeTasks && node->_tasks)
            rows->addObjectsFromArray(node->_tasks);
        return Frame{node, nodeDepth, 0, showsContents};
    };
    std::vector<Frame> stack{open(this, depth)};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        NSArray* children = frame.node->_childOutlineNodes;
        if (frame.showsContents && children && frame.nextChild < children->objects().size()) {
            auto* child = static_cast<OutlineNode*>(children->objects()[frame.nextChild++].get());
            rows->addObject(child);
            NSUInteger childDepth = frame.depth + 1;
            // Pushing may move the frames, so the frame reference must not be used after this
            // line. The depth was read before it, and the loop takes a new reference on the next
            // pass.
            stack.push_back(open(child, childDepth));
            continue;
        }
        // Copied out because the frame is destroyed by the pop, while the footer still needs both
        // values.
        OutlineNode* node = frame.node;
        NSUInteger nodeDepth = frame.depth;
        stack.pop_back();
        // This tests the node's own depth in the tree, not the depth argument. A top node gets no
        // footer whatever indentation was asked for, while a nested node used as the starting
        // point does get one.
        if (includeFooter && node->_depth != 0)
            rows->addObject(FlattenedSectionFooterRow::footerRowForOutlineNode_parentIdentifier_folder_indent(
                node, node->_persistentIdentifier, node->isFolderNode(), NSInteger(nodeDepth)));
    }
    // The list starts with a node when the starting node is collapsed, has no task rows before it
    // and is read with fullDepth: open() gave no cap then, so it is put in front here. An open
    // starting node with children already has its cap as the first row.
    if (rows->count() > 0 && cast<OutlineNode>(rows->firstObject()))
        rows->insertObject_atIndex(FlattenedSectionFooterRow::capRowForOutlineNode_parentIdentifier_folder_indent(
                                       this, _persistentIdentifier, isFolderNode(), NSInteger(depth)),
                                   0);
    return rows;
}

// Only model objects are asked. For a string, or an object that has been deleted, an unknown key
// gives null.
id OutlineNode::valueForUndefinedKey(NSString* key) {
    NSObject* object = representedObject();
    return cast<TQMObject>(object) ? object->valueForKey(key) : nullptr;
}

// The represented object is a plain string, which becomes both the title and the key of the
// expansion state. There is no parent and no nesting, so the depth is 0.
NoContextOutlineNode::NoContextOutlineNode(OutlineNodeController* controller)
    : OutlineNode(Unloaded(), controller, NS("No Context"), nullptr, false,
                  OutlineNodeExpansionContext::defaultExpansionContext()) {
    reload();
}

// The brackets set this apart from the bare string kept in the identifier field, which is also the
// expansion key.
Ref<NSString> NoContextOutlineNode::persistentIdentifier() { return NS("[No Context]"); }

// The general loading has no branch for a string and would find no tasks, so the tasks are fetched
// here by asking for those of a null context. The children are set to an empty array, as in any
// loaded node; without an app controller both stay null.
void NoContextOutlineNode::reload() {
    clearContents();
    AppController* appController = AppController_Common::appController();
    if (!appController)
        return;
    setTasks(appController->tasksInContext(nullptr));
    setChildOutlineNodes(NSArray::array());
}
