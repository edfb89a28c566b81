#pragma once
// One node of the tree an outline list shows: a folder, a project, a context, or a plain title
// (a fixed list such as the inbox). A node builds its child nodes and its list of actions from
// the open store when it is made and on every reload, and reads whether it is expanded from an
// expansion context, into which it records every change. The list asks each top-level node for
// its flattened rows (childArray) and packs them into table sections.
//
// A node keeps no reference to its parent, only its depth. Its identifier is fixed when it is
// made, so the list can match the nodes of two builds. Walks down the tree (building, flattening,
// counting) use work lists rather than recursion and skip objects already met, so a chain
// thousands deep, or a cycle that another device's edits left, neither exhausts the stack nor
// loops.
#include <unordered_set>
#include <vector>

#include "app/Controllers/OutlineNodeExpansionContext.h"
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSArray.h"

class NSPredicate;
class UIImage;
class TQMTask;

// What a node asks of the list screen it belongs to.
class OutlineNodeController {
public:
    virtual ~OutlineNodeController() = default;
    // The list's view style: 0 next, 1 available, 2 remaining, 3 all.
    virtual NSInteger viewStyle() = 0;
};

class OutlineNode : public TQObject {
    VORN_DECLARE_CLASS(OutlineNode)
public:
    static constexpr CGFloat RowHeight = 58;

    // The designated initializer: stores the controller (not held), the represented object and
    // the depth below the parent node, fixes the identifier, takes the expanded state from the
    // expansion context (expanded without one) and reloads.
    OutlineNode(OutlineNodeController* controller, NSObject* representedObject, OutlineNode* parentNode,
                bool createChildOutlineNodes, OutlineNodeExpansionContext* expansionContext);
    // In the default expansion context.
    OutlineNode(OutlineNodeController* controller, NSObject* representedObject, OutlineNode* parentNode,
                bool createChildOutlineNodes);
    // Without child context nodes, in the default expansion context.
    OutlineNode(OutlineNodeController* controller, NSObject* representedObject, OutlineNode* parentNode)
        : OutlineNode(controller, representedObject, parentNode, false) {}

    OutlineNodeController* outlineController() const { return _outlineController; }
    // Null once a model object it represents has been deleted or invalidated.
    NSObject* representedObject() const;
    NSUInteger depth() const { return _depth; }
    // The identifier fixed at creation, which the node's own bookkeeping uses.
    NSString* storedPersistentIdentifier() const { return _persistentIdentifier; }
    // What sections and empty rows are identified by; the stored identifier here.
    virtual Ref<NSString> persistentIdentifier();
    void setPersistentIdentifier(NSString* identifier);
    // The title set by updateTitle, or the represented object itself when none was set.
    id title() const;
    void setTitle(NSString* title);
    id name() const { return title(); }
    // The represented object's icon, badged by its status; null for actions, titles and a
    // deleted object.
    Ref<UIImage> image() const;
    NSString* collationIdentifier() const { return _collationIdentifier; }
    void setCollationIdentifier(NSString* identifier);
    OutlineNodeExpansionContext* expansionContext() const { return _expansionContext; }
    bool isSidebarNode() const { return _createChildOutlineNodes; }
    NSArray* childOutlineNodes() const { return _childOutlineNodes; }
    NSArray* tasks() const { return _tasks; }
    void setTasks(NSArray* tasks) { _tasks = tasks; }
    CGFloat rowHeight() const { return RowHeight; }

    bool expanded() const { return _expanded; }
    // Records a change, and only a change, in the expansion context.
    void setExpanded(bool expanded);

    // Rebuilds the title, the actions and the whole subtree of child nodes.
    virtual void reload();
    void updateTitle();
    // Releases the child nodes.
    void invalidateWeakRetains();

    // The actions that pass the predicate (all without one), each followed by its own children
    // the same way, depth first; an action that fails is left out with all its descendants.
    virtual Ref<NSArray> flattenedTasksForTasks_predicate(NSArray* tasks, NSPredicate* predicate);
    // Fills the caches of the top-level actions of the projects among the objects in one fetch,
    // before nodes for them load one project at a time.
    static void prepareActionCachesOfProjects(NSArray* objects);

    // 0 when collapsed; else the child nodes, the actions and one more when there are any, and
    // each child node's own count.
    NSUInteger expandedChildCount();

    // The flattened rows: a cap row, the actions and the nested nodes of an expanded node with
    // their own rows, and footer rows of nested nodes.
    Ref<NSArray> childArray() { return childArrayIncludeTasks_includeFooter_depth_fullDepth(true, true, 0, false); }
    Ref<NSArray> childArrayIncludeTasks_includeFooter_depth_fullDepth(bool includeTasks, bool includeFooter,
                                                                      NSUInteger depth, bool fullDepth);

    // Model keys reach the represented model object; any other unknown key answers null.
    id valueForUndefinedKey(NSString* key) override;

protected:
    // Made without loading, for subclasses whose own reload runs once they are made, and for the
    // child nodes that a reload loads from its work list. Only the family names the tag.
    struct Unloaded {};

public:
    OutlineNode(Unloaded, OutlineNodeController* controller, NSObject* representedObject, OutlineNode* parentNode,
                bool createChildOutlineNodes, OutlineNodeExpansionContext* expansionContext);

protected:

    // The first step of every reload: the title again, no actions, no child nodes.
    void clearContents();
    void setChildOutlineNodes(NSArray* nodes) { _childOutlineNodes = nodes; }

private:
    // The node's own level of a reload: its title, actions and new child nodes, whose represented
    // objects are not yet in `visited`. Answers the children made, not yet loaded.
    std::vector<OutlineNode*> loadOwnLevel(std::unordered_set<NSObject*>& visited);
    bool isFolderNode() const;

    OutlineNodeController* _outlineController = nullptr;
    id _representedObject;
    bool _representedObjectCanBeDeletedOrInvalidated = false;
    NSUInteger _depth = 0;
    Ref<NSString> _persistentIdentifier;
    // The identifier the node was made with: its expansion state is read and written under it
    // alone, so a node given another identifier later (a perspective's group, known by its
    // group's key) neither loses its state nor changes that of the object the key names.
    Ref<NSString> _expansionIdentifier;
    Ref<NSString> _title;
    Ref<NSString> _collationIdentifier;
    Ref<OutlineNodeExpansionContext> _expansionContext;
    bool _expanded = true;
    bool _createChildOutlineNodes = false;
    Ref<NSArray> _childOutlineNodes;
    Ref<NSArray> _tasks;
};

// The actions without a context, in the list's context view style. Its identifier for sections
// is "[No Context]"; it records its collapsed state under its title.
class NoContextOutlineNode : public OutlineNode {
    VORN_DECLARE_CLASS(NoContextOutlineNode)
public:
    explicit NoContextOutlineNode(OutlineNodeController* controller);

    Ref<NSString> persistentIdentifier() override;
    void reload() override;
};
