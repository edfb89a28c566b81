/*
 * Turns a perspective into the nodes of an outline list. An update fetches the tasks that pass the
 * joined filters, lets a PerspectiveGroup assign each to a group, and gives the base controller
 * one node per group. The list is built anew each time; only the nodes by group key are carried
 * over, so that unchanged groups keep theirs.
 */
#include "app/Controllers/PerspectiveActionListController.h"

#include <vector>

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Controllers/PerspectiveGroup.h"
#include "model/TQMEditingContext.h"
#include "model/TQMLiveFetch.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity.h"
#include "model/TQMModelKeys.h"
#include "model/TQMPerspective.h"
#include "model/TQMTask.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSCompoundPredicate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(PerspectiveActionListController, OutlineController)
VORN_REGISTER_RESTORABLE_SCREEN(PerspectiveActionListController)
VORN_PROPERTIES(PerspectiveActionListController,
                VORN_PROPERTY(perspective, &PerspectiveActionListController::perspective,
                              &PerspectiveActionListController::setPerspective))

namespace {

// The perspective's filters that it has, all of them together.
Ref<NSPredicate> filterPredicate(TQMPerspective* perspective) {
    Ref<NSMutableArray> parts = NSMutableArray::array();
    for (Ref<NSPredicate> part : {perspective->actionFilterPredicate(), perspective->sidebarSelectionPredicate(),
                                  perspective->actionsInFilteredProjectsPredicate()})
        if (part)
            parts->addObject(part);
    if (parts->count() == 0)
        return nullptr;
    // A single filter is returned as it is; only two or more need the compound that a task must
    // pass in full.
    if (parts->count() == 1)
        return cast<NSPredicate>(parts->objectAtIndex(0));
    return NSCompoundPredicate::andPredicateWithSubpredicates(parts);
}

struct Group {
    id value;
    Ref<NSMutableArray> tasks;
};

}  // namespace

// Null is accepted too, so an archive without a perspective is no reason to refuse; an object of
// another type is.
bool PerspectiveActionListController::acceptsArchivedTarget(NSObject* value) {
    return !value || cast<TQMPerspective>(value);
}

// Without a perspective or an editing context it returns early and leaves the nodes of the last
// update in place. A fetch that gives nothing is different: it goes on with no tasks and empties
// the list.
void PerspectiveActionListController::updateOutlineNodes() {
    if (!_perspective)
        return;
    updateModel();
    AppController* app = AppController_Common::appController();
    TQMEditingContext* context = app ? app->editingContext() : nullptr;
    if (!context)
        return;
    // A live fetch used once: made, read and let go.
    Ref<TQMLiveFetch> fetch = make<TQMLiveFetch>()->initWithEditingContext_entityName_predicate_persistentIdentifier(
        context, TQMTaskEntityName, filterPredicate(_perspective).get(), _perspective->persistentIdentifier());
    // The tasks are copied into an array of their own before the fetch is invalidated, and they
    // come in no fixed order.
    Ref<NSArray> tasks = fetch && fetch->objects() ? fetch->objects()->allObjects() : NSArray::array();
    if (fetch)
        fetch->invalidate();

    PerspectiveGroup* grouping = PerspectiveGroup::perspectiveGroupForIdentifier(_perspective->collationIdentifier());
    NSString* search = _perspective->searchFilter();
    const bool searching = search && search->length() > 0;
    std::map<std::string, Group> groups;
    Ref<NSMutableArray> values = NSMutableArray::array();
    for (const id& object : tasks->objects()) {
        auto* task = cast<TQMTask>(object.get());
        if (!task || (searching && !task->nameOrNoteMatchesSearchFilter(search)))
            continue;
        id value = grouping->groupValueForTask(task);
        // A value without a key can't be told apart from others, so its task is left out of the
        // list.
        Ref<NSString> key = grouping->persistentIdentifierForGroupValue(value);
        if (!key)
            continue;
        // An existing entry stays untouched, so the value is listed only once: two tasks due on
        // one day give one value and one group of two tasks.
        auto [entry, made] = groups.try_emplace(key->UTF8String(), Group{value, NSMutableArray::array()});
        if (made)
            values->addObject(value);
        entry->second.tasks->addObject(task);
    }
    if (NSArray* order = grouping->groupSortDescriptors())
        values->sortUsingDescriptors(order);

    Ref<NSArray> sortDescriptors = _perspective->sortDescriptors();
    Ref<NSMutableArray> nodes = NSMutableArray::array();
    std::map<std::string, Ref<OutlineNode>> nodesByKey;
    for (const id& value : values->objects()) {
        const std::string key = grouping->persistentIdentifierForGroupValue(value)->UTF8String();
        Ref<NSString> title = grouping->titleForGroupValue(value);
        // The base grouping has no titles, so its single group shows the perspective's name.
        NSString* shownTitle = title ? title.get() : _perspective->name();
        // A group keeps its node, and its expansion, while both its key and its title stay.
        Ref<OutlineNode> node;
        // The title is compared because a node gets it only when made: a renamed project keeps its
        // key but needs a new node. It also parts groups without a value, which have the same key
        // in several groupings but different titles.
        if (auto previous = _nodesByGroupKey.find(key); previous != _nodesByGroupKey.end()) {
            auto* previousTitle = cast<NSString>(previous->second->representedObject());
            if (previousTitle && shownTitle && previousTitle->isEqualToString(shownTitle))
                node = previous->second;
        }
        if (!node) {
            node = make<OutlineNode>(this, shownTitle, nullptr);
            // Sections are told apart by the group's key, so groups of one title stay apart.
            node->setPersistentIdentifier(NSString::stringWithUTF8String(key.c_str()));
            if (NSString* relationshipKey = grouping->relationshipKey())
                node->setCollationIdentifier(relationshipKey);
        }
        NSMutableArray* groupTasks = groups[key].tasks;
        node->setTasks(sortDescriptors ? groupTasks->sortedArrayUsingDescriptors(sortDescriptors) : Ref<NSArray>(groupTasks));
        nodes->addObject(node);
        nodesByKey.emplace(key, node);
    }
    // Replaces the whole map, so a group that is missing from one update gets a new node when it
    // comes back.
    _nodesByGroupKey = std::move(nodesByKey);
    setOutlineNodes(nodes);
}

void PerspectiveActionListController::placeholderViewWillAppear() {
    OutlineController::placeholderViewWillAppear();
    // Set after the base class has run, so that this text is the one that stays.
    setPlaceholderText(AppLocalizedString(NS("No items match this perspective")));
}
