/*
 * Builds, connects and tears down the database, editing context and caches behind one open
 * document, and finds a store again from a model object or context. Set-up runs from the model to
 * the database, the context and the caches, and lists the store in the shared registry last;
 * tearing down starts by leaving that registry. Connecting opens the database first and then adds
 * the indexes that serve the elapsed-date fetches. Questions about the owner go through the
 * concrete subclass, since this class keeps no owner itself.
 */
#include "model/TQMDataStore.h"

#include "platform/Foundation/Class.h"
#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "model/TQMConcreteDataStore.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMDataStoreOwner.h"
#include "model/TQMEditingContext.h"
#include "model/TQMErrors.h"
#include "model/TQMModel.h"
#include "model/TQMModelKeys.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUndoManager.h"

VORN_DEFINE_CLASS(TQMDataStore, TQObject)

namespace {

// The lock guards the list alone, not the stores in it. The pointers are plain, so a store must
// take itself out before it dies; invalidate() does so, and the destructor calls it.
struct Registry {
    std::mutex lock;
    std::vector<TQMDataStore*> stores;
};

// The registry is made on first use and never deleted, so a store destroyed late in the process's
// exit still finds it.
Registry& registry() {
    static Registry* const shared = new Registry;
    return *shared;
}

// The flag and date that each of the caches' elapsed-date controllers fetches by: the actions
// whose flag has not flipped yet and whose date comes before the end of the watched window.
constexpr std::pair<NSString*, NSString*> kElapsedDateColumns[] = {
    {TQMBlockedByFutureStartDateKey, TQMEffectiveDateToStartKey},
    {TQMIsDueSoonKey, TQMEffectiveDateDueKey},
    {TQMIsOverdueKey, TQMEffectiveDateDueKey},
};

// Every open fetches by these three pairs of columns, which the schema indexes no more than any
// other attribute: each fetch would read every action's row. The cache is ours alone and made
// again from the transactions at will, so an index of each pair is added to a cache made
// without them as well as to a new one. A cache without them is only slower, so a failure is
// logged and the connection stands.
void addElapsedDateIndexes(VYVDatabase* database) {
    for (const auto& [flag, date] : kElapsedDateColumns) {
        // The flag stands first because it is compared for equality and the date as a range, the
        // order in which an index can serve both. The index name carries the flag as well as the
        // date: the due-soon and overdue pairs share a date column and would otherwise collide. IF
        // NOT EXISTS lets this run at every connection.
        Ref<NSString> sql = NSString::stringWithFormat(NS("CREATE INDEX IF NOT EXISTS %@_%@_%@ ON %@ (%@, %@)"),
                                                       TQMTaskEntityName, flag, date, TQMTaskEntityName, flag, date);
        // A fresh error for each pair; one failed index does not stop the next from being tried.
        Ref<NSError> error;
        if (!database->executeSQLWithoutResults_error(sql, &error))
            NSLog(NS("Unable to index the cache at %@ for the elapsed dates: %@"), database->connectedURL(),
                  toPropertyList(error));
    }
}

}  // namespace

// Compares by identity, under the lock. The result is borrowed, so the caller must see to it that
// the store stays alive.
TQMDataStore* TQMDataStore::dataStoreForEditingContext(VYVEditingContext* editingContext) {
    if (!editingContext)
        return nullptr;
    Registry& shared = registry();
    std::lock_guard guard(shared.lock);
    for (auto store = shared.stores.rbegin(); store != shared.stores.rend(); ++store) {
        if (static_cast<VYVEditingContext*>((*store)->_editingContext.get()) == editingContext)
            return *store;
    }
    return nullptr;
}

TQMDataStore* TQMDataStore::dataStoreForManagedObject(VYVObject* object) {
    return object ? dataStoreForEditingContext(object->editingContext()) : nullptr;
}

TQMDataStore::TQMDataStore() = default;

TQMDataStore::~TQMDataStore() { invalidate(); }

// The model comes first: when it is missing, nothing has been made or registered yet.
bool TQMDataStore::initWithOwner_liveFetchClass(TQMDataStoreOwner* owner, Class* liveFetchClass) {
    VYVModel* model = TQMModel();
    if (!model)
        return false;
    _database = make<VYVDatabase>(model);
    _editingContext = cast<TQMEditingContext>(make<TQMEditingContext>()->initWithDatabase(_database));
    // The owner is asked while the store is half made: it has no caches yet and the registry does
    // not list it, so undoManagerForStore must not rely on either. A null owner leaves the context
    // without an undo manager.
    _editingContext->setUndoManager(owner ? owner->undoManagerForStore(this) : nullptr);
    _caches = make<TQMDataStoreCaches>(_editingContext, liveFetchClass);
    // Registration is the last step, so a lookup from another thread cannot meet a store whose
    // context or caches are still missing.
    Registry& shared = registry();
    std::lock_guard guard(shared.lock);
    shared.stores.push_back(this);
    return true;
}

void TQMDataStore::invalidate() {
    if (_invalidated)
        return;
    {
        // The lock is held for this block alone, so the slower steps below run without it and
        // lookups on other threads need not wait.
        Registry& shared = registry();
        std::lock_guard guard(shared.lock);
        std::erase(shared.stores, this);
    }
    if (Ref<TQMDataStoreCaches> caches = std::exchange(_caches, nullptr))
        caches->invalidate();
    if (_database && _database->connectedURL()) {
        // Held here because the message below still needs the address after the database has been
        // asked to disconnect.
        Ref<NSURL> url = _database->connectedURL();
        Ref<NSError> error;
        // Goes straight to the database and not through the virtual disconnect(): this also runs
        // from the destructor, where a subclass's override can no longer be reached.
        if (!_database->disconnect(&error))
            NSLog(NS("%s: Error disconnecting database from %@: %@"), "-[TQMDataStore invalidate]",
                  url->absoluteString(), toPropertyList(error));
    }
    if (Ref<TQMEditingContext> context = std::exchange(_editingContext, nullptr)) {
        context->reset();
        context->setUndoManager(nullptr);
    }
    _database = nullptr;
    _invalidated = true;
}

TQMConcreteDataStore* TQMDataStore::concreteStore() {
    // A cross-cast from this class to a separate interface. It fails while this class's
    // constructor or destructor runs, as the object is then no longer of the concrete type, so
    // owner() must not be called from there.
    auto* concrete = dynamic_cast<TQMConcreteDataStore*>(this);
    if (!concrete)
        KZRaiseAbstract(this, "owner");
    return concrete;
}

TQMDataStoreOwner* TQMDataStore::owner() { return concreteStore()->owner(); }

NSUndoManager* TQMDataStore::undoManager() const { return _editingContext ? _editingContext->undoManager() : nullptr; }

bool TQMDataStore::isDefaultDataStore() { return owner()->isDefaultDataStore(this); }

Ref<NSURL> TQMDataStore::fileURL() { return owner()->urlForDataStore(this); }

VYVModel* TQMDataStore::model() const { return TQMModel(); }

NSURL* TQMDataStore::connectedURL() const { return _database ? _database->connectedURL() : nullptr; }

// Needs a store that was set up and not yet invalidated, since the database is used without a
// check.
bool TQMDataStore::connectToURL_error(NSURL* url, Ref<NSError>* outError) {
    if (!_database->connectToURL_error(url, outError))
        return false;
    addElapsedDateIndexes(_database);
    return true;
}

bool TQMDataStore::disconnect(Ref<NSError>* outError) { return _database->disconnect(outError); }

bool TQMDataStore::reconnect(Ref<NSError>* outError) {
    // Read and held before disconnecting, because connectedURL() asks the database and cannot be
    // relied on for the old address afterwards.
    Ref<NSURL> url = connectedURL();
    if (!url) {
        KZFillError(outError, TQMModelErrorDomain, TQMModelErrorCannotReconnect,
                    {{NSLocalizedDescriptionKey, TQMLocalizedString(NS("Cannot reconnect."))},
                     {NSLocalizedRecoverySuggestionErrorKey,
                      TQMLocalizedString(NS("Not currently connected, so there is nothing with which to reconnect."))}});
        return false;
    }
    if (!disconnect(outError))
        return false;
    // Reached after a successful disconnect, so a failure here leaves the store disconnected, with
    // the reason in outError.
    return connectToURL_error(url, outError);
}

NSObject* TQMDataStore::objectForMetadataKey(NSString* key) const {
    NSObject* value = _database ? _database->metadataForKey(key) : nullptr;
    // A stored null marker reads as no value, so callers need not tell the two apart.
    return cast<NSNull>(value) ? nullptr : value;
}

void TQMDataStore::setObject_forMetadataKey(NSObject* value, NSString* key) {
    if (_database)
        _database->setMetadata_forKey(value, key);
}

Ref<NSMutableDictionary> TQMDataStore::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    // Left out when not connected, as a dictionary cannot hold a null value.
    if (NSURL* url = connectedURL())
        dictionary->setObject_forKey(url, NS("connectedURL"));
    dictionary->setObject_forKey(NSNumber::numberWithBool(_invalidated), NS("invalidated"));
    return dictionary;
}
