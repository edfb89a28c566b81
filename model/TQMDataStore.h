#pragma once
// The model side of one open document: the object database of the task model, the model's
// editing context on it and the store's caches. A concrete store (the transaction store's)
// derives from it, adopts TQMConcreteDataStore, keeps its owner and then calls
// initWithOwner_liveFetchClass.
//
// Every live store is listed in a process-wide registry, newest last, so that any model object
// or editing context finds its store. The registry does not own the stores; a store enters it
// when its set-up finishes and leaves it when invalidated. A worker thread may make a store while
// the main thread looks another up, so the registry takes a lock. Everything else belongs to the
// thread that owns the editing context.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSURL.h"

class Class;
class NSUndoManager;
class TQMConcreteDataStore;
class TQMDataStoreCaches;
class TQMDataStoreOwner;
class TQMEditingContext;
class VYVDatabase;
class VYVEditingContext;
class VYVModel;
class VYVObject;

class TQMDataStore : public TQObject {
    VORN_DECLARE_CLASS(TQMDataStore)
public:
    // The newest live store whose editing context is that very object, or null.
    static TQMDataStore* dataStoreForEditingContext(VYVEditingContext* editingContext);
    static TQMDataStore* dataStoreForManagedObject(VYVObject* object);

    // Invalidates the store.
    ~TQMDataStore() override;

    // Makes the database on the shared model, the editing context with the owner's undo manager
    // and the caches (with TQMLiveFetch for a null class), then registers the store. False when
    // the model cannot be loaded; the store is then unusable.
    [[nodiscard]] bool initWithOwner_liveFetchClass(TQMDataStoreOwner* owner, Class* liveFetchClass);

    // Leaves the registry, tears the caches down, disconnects the database (a failure is logged),
    // resets the editing context and lets everything go. Runs once.
    void invalidate();
    bool isInvalidated() const { return _invalidated; }

    // The concrete store's owner.
    TQMDataStoreOwner* owner();
    NSUndoManager* undoManager() const;
    bool isDefaultDataStore();
    Ref<NSURL> fileURL();
    VYVModel* model() const;
    VYVDatabase* database() const { return _database; }
    TQMEditingContext* editingContext() const { return _editingContext; }
    TQMDataStoreCaches* caches() const { return _caches; }

    bool isConnected() const { return connectedURL() != nullptr; }
    NSURL* connectedURL() const;
    virtual bool connectToURL_error(NSURL* url, Ref<NSError>* outError);
    virtual bool disconnect(Ref<NSError>* outError);
    // Disconnects and connects again to the same file, through the store's own operations.
    // Fails with model error 15 when not connected.
    bool reconnect(Ref<NSError>* outError);

    // The pending value of the key, else the saved one; null for none.
    NSObject* objectForMetadataKey(NSString* key) const;
    // Recorded for the next save; nothing when the value equals the current one.
    void setObject_forMetadataKey(NSObject* value, NSString* key);

    Ref<NSMutableDictionary> debugDictionary() override;

protected:
    TQMDataStore();

private:
    TQMConcreteDataStore* concreteStore();

    Ref<VYVDatabase> _database;
    Ref<TQMEditingContext> _editingContext;
    Ref<TQMDataStoreCaches> _caches;
    bool _invalidated = false;
};
