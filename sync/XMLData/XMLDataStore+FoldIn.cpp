// Folding in, at a save, transactions that another copy of the application wrote into the same
// package after this store's tails (two copies on one container, or a sync not yet folded in).
// Written over them, this store's transaction would name the old tails as its parents and carry
// its whole objects: whichever branch sorted last would win, and a change made elsewhere to an
// object changed here would be lost. Instead the store does what a sync does: it rolls its cache
// forward over them first, then applies its own changes on top. Of an object that both changed,
// the properties changed here keep their new values and the rest take the other copy's.
#include <sys/stat.h>

#include "model/TQMAttachment.h"
#include "model/TQMEditingContext.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVObjectID.h"
#include "object-database/VYVProperty.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSUndoManager.h"
#include "sync/XMLData/TransactionXMLExporter.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLImporter.h"
#include "sync/XMLData/XMLTransactionGraph.h"

namespace {

// The stored values of an object that a transaction carries, a to-one relationship as the
// identity of the object it names (NSNull for none), so that they outlive the object.
Ref<NSMutableDictionary> storedValuesOf(VYVObject* object) {
    Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
    VYVEntity* entity = object->entity();
    NSSet* derived = entity->derivedPropertyNameSet();
    for (const id& each : *entity->snapshotProperties()) {
        auto* property = static_cast<VYVProperty*>(each.get());
        if (property->isTransient() || (derived && derived->containsObject(property->name())))
            continue;
        id value = object->valueForKey(property->name());
        if (property->isRelationship())
            value = value ? id(cast<VYVObject>(value)->objectID()) : nullptr;
        values->setObject_forKey(value ? value : id(NSNull::null()), property->name());
    }
    return values;
}

bool sameStoredValue(NSObject* a, NSObject* b) { return a == b || (a && b && a->isEqual(b)); }

// What one save changed of an object it did not insert: the values it started from and the keys
// it changed.
struct UpdatedObject {
    Ref<VYVObjectID> objectID;
    Ref<NSDictionary> base;
    Ref<NSSet> changedKeys;
};

}  // namespace

bool XMLDataStore::_folderChangedSinceLastSeen() {
    struct stat info {};
    Ref<NSURL> url = fileURL();
    if (!url || ::stat(url->path()->UTF8String().c_str(), &info) != 0)
        return false;
    return info.st_mtim.tv_sec != _folderSeen.tv_sec || info.st_mtim.tv_nsec != _folderSeen.tv_nsec;
}

void XMLDataStore::_noteFolderSeen() {
    struct stat info {};
    Ref<NSURL> url = fileURL();
    if (url && ::stat(url->path()->UTF8String().c_str(), &info) == 0)
        _folderSeen = info.st_mtim;
}

bool XMLDataStore::_foldInTransactionsWrittenElsewhere_error(Ref<NSError>* outError) {
    if (!_lastWrittenTransactions || !_folderChangedSinceLastSeen())
        return true;
    Ref<NSError> graphError;
    Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(fileURL(), &graphError);
    if (!graph) {
        NSLog(NS("Unable to look for transactions written elsewhere: %@"), toPropertyList(graphError));
        return true;
    }
    Ref<NSArray> suffix = graph->orderedTransactionsSuffixToRollForwardFromTransactionIdentifiers(
        XMLTransactionGraph::sortedIdentifiersForTransactions(_lastWrittenTransactions));
    if (!suffix || suffix->count() == 0) {
        _noteFolderSeen();
        return true;
    }

    VYVEditingContext* context = editingContext();
    context->processPendingChanges();
    Ref<NSSet> inserted = context->insertedObjects(), updated = context->updatedObjects(),
               deleted = context->deletedObjects();
    // An attachment's new files live in memory only and would not survive the round trip.
    for (NSSet* changed : {inserted.get(), updated.get()})
        for (const id& object : *changed)
            if (cast<TQMAttachment>(object)) {
                NSLog(NS("Saving after %u transactions written elsewhere without folding them in first: an "
                         "attachment changed."),
                      suffix->count());
                return true;
            }
    NSLog(NS("Folding in %u transactions written elsewhere before saving: %@"), suffix->count(), suffix.get());

    std::vector<UpdatedObject> updates;
    for (const id& each : *updated) {
        auto* object = static_cast<VYVObject*>(each.get());
        Ref<NSDictionary> changedValues = object->changedValues();
        Ref<NSMutableDictionary> base = storedValuesOf(object);
        Ref<NSArray> keys = base->allKeys();
        for (const id& key : *keys) {
            id committed = object->committedValueForKey(static_cast<NSString*>(key.get()));
            if (auto* target = cast<VYVObject>(committed))
                committed = target->objectID();
            base->setObject_forKey(committed ? committed : id(NSNull::null()), static_cast<NSString*>(key.get()));
        }
        updates.push_back({object->objectID(), base,
                           changedValues ? NSSet::setWithArray(changedValues->allKeys()) : NSSet::set()});
    }
    Ref<TransactionXMLExporter> exporter = make<TransactionXMLExporter>(
        XMLOperationSet::initWithInsertedObjects_updatedObjects_deletedObjects(inserted, updated, deleted), _configuration);
    exporter->setCompressesXML(false);
    Ref<NSData> ownChanges = exporter->generateXMLData(outError);
    if (!ownChanges)
        return false;
    exporter = nullptr;
    inserted = updated = deleted = nullptr;

    NSUndoManager* undo = undoManager();
    if (undo)
        undo->disableUndoRegistration();
    struct UndoBack {
        NSUndoManager* undo;
        ~UndoBack() {
            if (undo)
                undo->enableUndoRegistration();
        }
    } undoBack{undo};

    context->reset();
    Ref<NSError> incorporateError;
    if (!incorporateNewTransactionsFromDocumentURL_status_error(fileURL(), nullptr, &incorporateError))
        NSLog(NS("Unable to fold in the transactions written elsewhere; saving after the old tails: %@"),
              toPropertyList(incorporateError));

    // What the other copy left of each object changed here, before this copy's changes go over it.
    std::vector<Ref<NSDictionary>> theirs;
    for (const UpdatedObject& update : updates) {
        Ref<VYVObject> object = cast<VYVObject>(context->fetchObjectWithObjectID_error(update.objectID, nullptr));
        theirs.push_back(object ? Ref<NSDictionary>(storedValuesOf(object)) : nullptr);
    }
    Ref<TransactionXMLImporter> importer = make<TransactionXMLImporter>(context, _configuration);
    if (!importer->readXMLData_fileURL_error(ownChanges, fileURL(), outError))
        return false;
    for (size_t index = 0; index < updates.size(); ++index) {
        const UpdatedObject& update = updates[index];
        Ref<VYVObject> object = cast<VYVObject>(context->fetchObjectWithObjectID_error(update.objectID, nullptr));
        if (!object || !theirs[index])
            continue;
        Ref<NSArray> keys = theirs[index]->allKeys();
        for (const id& each : *keys) {
            auto* key = static_cast<NSString*>(each.get());
            NSObject* their = theirs[index]->objectForKey(key);
            if (update.changedKeys->containsObject(key) || sameStoredValue(their, update.base->objectForKey(key)))
                continue;
            id value = their == NSNull::null() ? nullptr : id(their);
            Ref<VYVObject> target;
            if (auto* identity = cast<VYVObjectID>(value)) {
                target = VYVEditingContextObjectOrFaultForID(context, identity);
                value = target.get();
            }
            object->setValue_forKey(value, key);
        }
    }
    context->processPendingChanges();
    return true;
}
