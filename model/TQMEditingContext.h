#pragma once
// The editing context of the task model: the object database's context with the model's duties
// added. It numbers the objects inserted between two saves, runs the summary pass that brings the
// derived values of tasks, projects, contexts and folders up to date before each save, fills the
// relationship caches in one pass when a database has just been created, carries a private
// channel on which the relationship caches are asked to filter again, and dumps the database.
// Used like its base class by one thread at a time.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "object-database/VYVEditingContext.h"
#include "platform/Foundation/NSNotificationCenter.h"

class TQMNamedObject;
class TQMObject;
class TQMPerspectiveWrapper;
class TQMSettingWrapper;
class TQMTreeObject;

// Posted on a context's own notification centre, with the context as object.
inline constexpr NSString* TQMManedObjectContextRequestDelayedFilter = NS("TQMManedObjectContextRequestDelayedFilter");

class TQMEditingContext : public VYVEditingContext {
    VORN_DECLARE_CLASS(TQMEditingContext)
public:
    ~TQMEditingContext() override;

    // Answers the counter and counts on: the objects inserted between two saves are numbered
    // 0, 1, 2 ... in the order of insertion.
    uint32_t nextCreationOrdinal() { return _nextCreationOrdinal++; }

    // The settings of the context's store; null for a context without a store.
    TQMSettingWrapper* settingWrapper();
    // The setting's value through the settings of the store. While a save runs its summary pass
    // and tells its objects that they will be saved, each setting is looked up once and kept:
    // every changed task asks for the same few, and a setting that was never stored is looked for
    // in the database each time. A change of any setting drops what was kept.
    id settingValueForKey(NSString* key);
    void settingChanged() {
        _settingValues.clear();
        _settingValuesByKeyObject.clear();
    }
    // The perspectives of the context's store; null for a context without a store.
    TQMPerspectiveWrapper* perspectiveWrapper();

    // Queues the object for the summary pass, unless the pass under way has updated it already.
    void objectNeedsSummaryUpdate(TQMObject* object);
    // The summary pass: cycles until no object waits, each object updated at most once.
    void updateSummaries();
    // Whether the object's parents lead back to it. Within a cycle of the summary pass the objects
    // found to lead to a top are remembered, so that the objects of a deep chain are each walked
    // over once, not once per object below them.
    bool treeObjectIsOnParentCycle(TQMTreeObject* object);
    // Told when a parent, a task's own inbox flag or its project changes: what was remembered of
    // walks up the parents is dropped.
    void placementChanged();

    // Set while a document is read into the context. Every object it inserts or resets awakes
    // once all of it is read, so their defaults leave the rank path to the awakening. Rank paths
    // asked for while reading are renewed when the reading ends, each container before what it
    // holds, so that each path extends its container's whatever order the document had.
    void setReadingDocument(bool reading);
    bool isReadingDocument() const { return _readingDocument; }
    // While a document is read: notes the object for the renewal at the end of the reading and
    // answers true. Otherwise false.
    bool deferHierarchyRenewal(TQMNamedObject* object);
    // True for an object whose noted renewal has not run yet: its rank path is not current.
    bool hierarchyRenewalIsPending(TQMNamedObject* object) const;
    // Forgets the object's noted renewal: it turns into a fault (deleted, or refreshed), so that
    // every object still noted when the reading ends is loaded and can be climbed over.
    void dropHierarchyRenewal(TQMNamedObject* object);
    // The objects of one document, awoken together once all of it is read; null after. Each of
    // them renews its own rank path from the read state when it awakes, so none is renewed again
    // through the awakening of its container.
    void setObjectsAwakingTogether(NSSet* objects);
    // Renews the awaking object's rank path, and those below it that are not awaking with it.
    // Containers awaking with it that have not been renewed yet are renewed first, from the top
    // down, so that each path extends a current one whatever order the objects awake in.
    void renewHierarchyAttributesOfAwakingObject(TQMNamedObject* object);
    // While objects awake together and while the summary pass runs, no active flag or parent
    // changes: whether an object is effectively active is kept from one question to the next, so
    // that the objects of a deep chain are not each walked up to the top. Null otherwise.
    std::unordered_map<TQMTreeObject*, bool>* effectiveActiveMemo() {
        return _effectiveActiveMemoOn ? &_effectiveActiveMemo : nullptr;
    }
    // While a save runs its summary pass and tells its objects that they will be saved, what walks
    // up a task's parents find is kept from one question to the next until a placement changes:
    // whether a task is in the inbox, and its containing project with or without regard to the
    // inbox. Null otherwise.
    std::unordered_map<TQMTreeObject*, bool>* taskInInboxMemo() {
        return _taskWalkMemosOn ? &_taskInInboxMemo : nullptr;
    }
    std::unordered_map<TQMTreeObject*, NSObject*>* containingProjectMemo(bool respectInbox) {
        return _taskWalkMemosOn ? &_containingProjectMemos[respectInbox ? 1 : 0] : nullptr;
    }
    // True for an object awaking with the one whose renewal is under way.
    bool awakesWithObjectBeingRenewed(NSObject* object) const;

    void addObserverForDelayedFilteringRequest_selector(NSObject* observer, NSNotificationCenter::Selector selector);
    void removeObserverForDelayedFilteringRequest(NSObject* observer);
    // Asks every relationship-cache manager of the context to filter its caches again.
    void postDelayedFilteringRequest();

    // The object of that entity and key; NSNull when there is none or it is deleted or gone;
    // null, setting no error, for an entity the model lacks, and null with the error when the
    // fetch fails.
    id fetchObjectWithPrimaryKey_entityName_error(NSString* primaryKey, NSString* entityName, Ref<NSError>* outError);

    // The database as dictionaries: the saved metadata under "__metadata__", then per entity
    // the objects by primary key, each with its values by property name (to-one relationships
    // as primary keys, to-many relationships and missing values left out).
    Ref<NSDictionary> dumpAsDictionary(Ref<NSError>* outError);

    // Processes every pending change, fills the caches of a freshly created database, runs the
    // summary pass and saves. The creation ordinal starts again from 0 whether or not the save
    // succeeds or raises.
    bool saveWithDate_error(NSDate* date, Ref<NSError>* outError) override;

    // Fills the store's relationship caches from the registered objects without a fetch per
    // source object.
    void _batchPopulateCaches();
    // The same for the caches of the objects inserted since the last save, from the inserted and
    // changed objects alone.
    void _batchPopulateCachesOfInsertedObjects();

private:
    void runSummaryCycle(NSSet* waiting);
    void renewDeferredHierarchyAttributes();

    uint32_t _nextCreationOrdinal = 0;
    Ref<NSMutableSet> _objectsAlreadyHavingSummariesUpdated;
    Ref<NSMutableSet> _objectsNeedingSummaryUpdates;
    Ref<NSNotificationCenter> _delayedFilteringNotificationCenter;
    Ref<NSSet> _objectsAwakingTogether;
    NSObject* _awakingObjectBeingRenewed = nullptr;
    // Noted while reading, in the order noted; the set holds those not renewed yet.
    Ref<NSMutableArray> _deferredHierarchyRenewals;
    Ref<NSMutableSet> _pendingHierarchyRenewals;
    std::unordered_set<TQMTreeObject*> _treeObjectsLeadingToATop;
    std::unordered_set<NSObject*> _renewedWhileAwaking;
    std::unordered_map<TQMTreeObject*, bool> _effectiveActiveMemo;
    bool _effectiveActiveMemoOn = false;
    std::unordered_map<TQMTreeObject*, bool> _taskInInboxMemo;
    std::unordered_map<TQMTreeObject*, NSObject*> _containingProjectMemos[2];
    bool _taskWalkMemosOn = false;
    std::unordered_map<std::u16string, id> _settingValues;
    // The same values by the key objects asked with, held so that their addresses stay theirs.
    std::vector<std::pair<Ref<NSString>, id>> _settingValuesByKeyObject;
    bool _readingDocument = false;
};
