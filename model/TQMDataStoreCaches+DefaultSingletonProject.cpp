// The store's default project for single actions, named by a database setting.
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMErrors.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMTask.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"

namespace {

// The setting's value that asks for a default project to be made when one is needed.
NSString* const kCreateOnDemandMarker = NS("com.tarvelworks.frameworks.VornixModel.default_singleton_project.create_on_demand");

// Gives null for anything but a string with text in it, so a missing value, an empty one and one
// of another type all count as no identifier.
NSString* identifierText(NSObject* value) {
    auto* text = cast<NSString>(value);
    return text && text->length() > 0 ? text : nullptr;
}

// Two missing identifiers count as the same, because both come out as null; one missing and one
// present do not. A caller for whom a match must mean a real identifier has to check further, as
// isDefaultSingletonProject does through the fetch.
bool sameIdentifier(NSObject* a, NSObject* b) {
    NSString* left = identifierText(a);
    NSString* right = identifierText(b);
    return left == right || (left && right && left->isEqualToString(right));
}

}  // namespace

// Without an identifier in the setting the predicate is constantly false and matches no project.
// Otherwise a project must pass four tests: its root task has the identifier, it holds single
// actions, its status is active and its folder is effectively active. A project put on hold
// therefore stops matching even while the setting still names it.
Ref<NSPredicate> TQMDataStoreCaches::defaultSingletonPredicate() {
    id value = _settingWrapper ? _settingWrapper->objectForKey(TQMDefaultSingletonProjectPersistentIdentifierSetting)
                               : nullptr;
    NSString* identifier = identifierText(value);
    if (!identifier)
        return NSPredicate::predicateWithValue(false);
    // The identifier belongs to the root task and not to the project info, so the key path goes
    // through the task.
    Ref<NSString> taskIdentifier =
        TQMTaskKey->stringByAppendingString(NS("."))->stringByAppendingString(TQMPersistentIdentifierKey);
    return VYVAndPredicates(
        VYVAndPredicates(VYVKeyPathEqualToValue(taskIdentifier, identifier),
                         VYVKeyPathIsTrue(TQMContainsSingletonActionsKey)),
        VYVAndPredicates(VYVKeyPathEqualToValue(TQMStatusKey, TQMStatusActive),
                         VYVKeyPathIsTrue(TQMFolderEffectiveActiveKey)));
}

TQMProjectInfo* TQMDataStoreCaches::defaultSingletonProjectCreateIfMissing(bool createIfMissing) {
    if (!_editingContext || !_settingWrapper)
        return nullptr;
    // The fetch and the observation are made together, on the first call that needs them, so the
    // observer is added once.
    if (!_defaultSingletonFetch) {
        _defaultSingletonFetch = make<TQMLiveFetch>()->initWithEditingContext_entityName_predicate_persistentIdentifier(
            _editingContext, TQMProjectInfoEntityName, defaultSingletonPredicate(),
            NS("com.tarvelworks.vornix.live_fetch.default_singleton_project"));
        _settingWrapper->addObserver_forKeyPath_options_context(
            this, TQMDefaultSingletonProjectPersistentIdentifierSetting, NSKeyValueObservingOptionNew,
            &_defaultSingletonFetch);
    }
    // Pending edits are processed before the fetch is read, so that changes made just now, such as
    // a new status, count in the answer.
    _editingContext->processPendingChanges();
    NSSet* found = _defaultSingletonFetch->objects();
    // The live fetch keeps its objects, so the borrowed pointer stays valid.
    auto* project = found ? cast<TQMProjectInfo>(found->anyObject()) : nullptr;
    if (!project)
        _settingWrapper->removeObjectForKey(TQMDefaultSingletonProjectPersistentIdentifierSetting);
    if (project || !createIfMissing)
        return project;
    id setting = _settingWrapper->objectForKey(TQMDefaultSingletonProjectPersistentIdentifierSetting);
    if (!sameIdentifier(setting, kCreateOnDemandMarker))
        return nullptr;
    // The new project goes into no folder. It is named first and then handed to
    // setDefaultSingletonProject, which turns on its single-actions flag and records its root
    // task's identifier.
    Ref<TQMProjectInfo> made = TQMProjectInfo::addProjectAtBeginningOfFolder_editingContext(nullptr, _editingContext);
    made->setValue_forKey(TQMLocalizedString(NS("Miscellaneous")), TQMNameKey);
    setDefaultSingletonProject(made);
    // The editing context keeps what it inserts, so the borrowed pointer stays valid.
    TQMProjectInfo* inserted = made;
    return inserted;
}

// Comparing identifiers comes first because it is cheap: a project that the setting does not name
// is turned down without processing pending changes or reading the fetch.
bool TQMDataStoreCaches::isDefaultSingletonProject(TQMProjectInfo* project) {
    if (!project || !_settingWrapper)
        return false;
    TQMTask* root = project->task();
    id identifier = root ? root->persistentIdentifier() : nullptr;
    id setting = _settingWrapper->objectForKey(TQMDefaultSingletonProjectPersistentIdentifierSetting);
    if (!sameIdentifier(identifier, setting))
        return false;
    // The identifier alone is not enough, as the project must also meet the other conditions of
    // the predicate. This also settles the case where identifier and setting are both missing: the
    // fetch then finds nothing, and null is not this project.
    return defaultSingletonProjectCreateIfMissing(false) == project;
}

void TQMDataStoreCaches::setDefaultSingletonProject(TQMProjectInfo* project) {
    if (!_settingWrapper)
        return;
    // A missing or non-numeric value counts as not set. The flag is written just when it is not
    // yet true, so choosing a project that already holds single actions does not touch it.
    id holdsSingleActions = project ? project->valueForKey(TQMContainsSingletonActionsKey) : nullptr;
    auto* flag = cast<NSNumber>(holdsSingleActions.get());
    if (project && !(flag && flag->boolValue()))
        project->setContainsSingletonActions(NSNumber::numberWithBool(true));
    TQMTask* root = project ? project->task() : nullptr;
    // What is recorded is the root task's identifier, the value that defaultSingletonPredicate
    // compares. With no project, or one without a root task, null is passed on instead.
    _settingWrapper->setObject_forKey(root ? root->persistentIdentifier() : nullptr,
                                      TQMDefaultSingletonProjectPersistentIdentifierSetting);
}
