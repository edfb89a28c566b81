#pragma once
// The objects of one entity that match a predicate, fetched on the first read and then kept
// current from the editing context's notifications: objects changed or inserted are tested
// against the predicate, objects about to be deleted leave before their deletion. A reset of
// the context, a new connection of its database or a new predicate makes the next read fetch
// again.
//
// "objects" is observable: incremental changes are announced by hand as set mutations carrying
// only the changed objects, a reset as a plain change; so is "lastError". Only objects of exactly
// the fetch's entity ever enter. Used by the thread that owns the editing context.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSPredicate.h"
#include "platform/Foundation/NSSet.h"

class NSNotification;
class VYVDatabase;
class VYVEditingContext;
class VYVEntity;

class TQMLiveFetch : public TQObject {
    VORN_DECLARE_CLASS(TQMLiveFetch)
public:
    TQMLiveFetch() = default;
    // Invalidates the live fetch.
    ~TQMLiveFetch() override;

    // Fetches nothing yet; null when the model has no entity of that name.
    Ref<TQMLiveFetch> initWithEditingContext_entityName_predicate_persistentIdentifier(VYVEditingContext* editingContext,
                                                                                      NSString* entityName,
                                                                                      NSPredicate* predicate,
                                                                                      NSString* persistentIdentifier);

    // The live set, fetched on the first read; the caller must not change it. Null after a failed
    // fetch (the next read tries again) and after invalidate.
    NSSet* objects();
    // A different predicate resets the fetch; an equal one changes nothing.
    void setPredicate(NSPredicate* predicate);
    // Forgets the objects (announced as a plain change), stops following the editing context and
    // forgets the last error.
    void reset();
    // Ends every registration and lets the context and database go. Runs once.
    void invalidate();

    VYVEditingContext* editingContext() const { return _editingContext; }
    VYVEntity* entity() const { return _entity; }
    NSString* entityName() const;
    NSPredicate* predicate() const { return _predicate; }
    NSError* lastError() const { return _lastError; }
    NSString* persistentIdentifier() const { return _persistentIdentifier; }
    bool debug() const { return _debug; }
    void setDebug(bool debug) { _debug = debug; }

    // "<Class:0x... identifier>"
    Ref<NSString> shortDescription() override;
    Ref<NSMutableDictionary> debugDictionary() override;

private:
    void setLastError(NSError* error);
    void subscribeToEditingContextNotifications();
    void unsubscribeFromEditingContextNotifications();
    void editingContextObjectsDidChange(NSNotification* notification);
    void editingContextObjectsWillBeDeleted(NSNotification* notification);
    void editingContextWillReset();
    // The objects of exactly the fetch's entity in the set, split by the predicate, then added
    // and removed with one notice each.
    void followChangedObjects(NSSet* objects);
    void changeObjects(NSKeyValueSetMutationKind kind, NSSet* objects);

    Ref<VYVEditingContext> _editingContext;
    Ref<VYVDatabase> _database;
    Ref<VYVEntity> _entity;
    Ref<NSPredicate> _predicate;
    Ref<NSString> _persistentIdentifier;
    bool _debug = false;
    bool _subscribedToEditingContextNotifications = false;
    Ref<NSMutableSet> _objects;
    Ref<NSError> _lastError;
};
