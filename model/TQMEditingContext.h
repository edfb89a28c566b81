#pragma once
// The editing context of the task model: the object database's context with the model's duties
// added. It numbers the objects inserted between two saves, runs the summary pass that brings the
// derived values of tasks, projects, contexts and folders up to date before each save, fills the
// relationship caches in one pass when a database has just been created, carries a private
// channel on which the relationship caches are asked to filter again, and dumps the database.
// Used like its base class by one thread at a time.
#include <cstdint>

#include "object-database/VYVEditingContext.h"
#include "platform/Foundation/NSNotificationCenter.h"

class TQMNamedObject;
class TQMObject;
class TQMPerspectiveWrapper;
class TQMSettingWrapper;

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
    // The perspectives of the context's store; null for a context without a store.
    TQMPerspectiveWrapper* perspectiveWrapper();

    // Queues the object for the summary pass, unless the pass under way has updated it already.
    void objectNeedsSummaryUpdate(TQMObject* object);
    // The summary pass: cycles until no object waits, each object updated at most once.
    void updateSummaries();

    // Set while a document is read into the context. Every object it inserts or resets awakes
    // once all of it is read, so their defaults leave the rank path and hierarchical name to the
    // awakening.
    void setReadingDocument(bool reading) { _readingDocument = reading; }
    bool isReadingDocument() const { return _readingDocument; }
    // The objects of one document, awoken together once all of it is read; null after. Each of
    // them renews its own rank path and hierarchical name from the read state when it awakes, so
    // none is renewed again through the awakening of its container.
    void setObjectsAwakingTogether(NSSet* objects) { _objectsAwakingTogether = objects; }
    // Renews the awaking object's rank path and hierarchical name, and those below it that are
    // not awaking with it.
    void renewHierarchyAttributesOfAwakingObject(TQMNamedObject* object);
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

private:
    void runSummaryCycle(NSSet* waiting);

    uint32_t _nextCreationOrdinal = 0;
    Ref<NSMutableSet> _objectsAlreadyHavingSummariesUpdated;
    Ref<NSMutableSet> _objectsNeedingSummaryUpdates;
    Ref<NSNotificationCenter> _delayedFilteringNotificationCenter;
    Ref<NSSet> _objectsAwakingTogether;
    NSObject* _awakingObjectBeingRenewed = nullptr;
    bool _readingDocument = false;
};
