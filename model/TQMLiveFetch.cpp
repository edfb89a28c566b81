/*
 * Fills a set with one fetch and then edits it as the editing context reports changes. The first
 * read runs the fetch and subscribes to the context; reports of changed or deleted objects are
 * then reduced to those that enter or leave, and these are applied between paired announcements. A
 * null set means that nothing is filled: the next read fetches, and such reports are ignored. A
 * reset returns to that state and may happen many times, while invalidation also gives up the
 * context, after which a read returns null.
 */
#include "model/TQMLiveFetch.h"

#include "object-database/VYVDatabase.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSNotificationCenter.h"

VORN_DEFINE_CLASS(TQMLiveFetch, TQObject)
VORN_PROPERTIES(TQMLiveFetch, VORN_READONLY_PROPERTY(objects, &TQMLiveFetch::objects),
                VORN_READONLY_PROPERTY(lastError, &TQMLiveFetch::lastError))

namespace {

NSString* const kObjectsKey = NS("objects");

// The editing context's notifications that a filled live fetch follows.
constinit NSString* const kEditingContextNotificationNames[] = {
    VYVEditingContextObjectsWillBeDeletedNotification, VYVEditingContextObjectsDidChangeNotification,
    VYVEditingContextWillReset, VYVEditingContextDidReset};

// Null when the notification carries no such set; the callers take that as nothing to do.
NSSet* changedObjects(NSNotification* notification, NSString* key) {
    NSDictionary* info = notification->userInfo();
    return info ? cast<NSSet>(info->objectForKey(key)) : nullptr;
}

}  // namespace

TQMLiveFetch::~TQMLiveFetch() { invalidate(); }

Ref<TQMLiveFetch> TQMLiveFetch::initWithEditingContext_entityName_predicate_persistentIdentifier(
    VYVEditingContext* editingContext, NSString* entityName, NSPredicate* predicate, NSString* persistentIdentifier) {
    // Looked up before any member is set. If it fails, the context is still null, and the
    // destructor's invalidate has nothing to undo.
    VYVEntity* entity = VYVEntity_VYVEditingContext::entityForName_inEditingContext(entityName, editingContext);
    if (!entity)
        return nullptr;
    _editingContext = editingContext;
    _database = editingContext->database();
    // This registration lasts until invalidate, across resets, unlike those on the editing
    // context. The callback holds a bare pointer to this object, so it must be removed before the
    // object dies.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification*) { reset(); }, VYVDatabaseConnectedURLChanged, _database);
    _entity = entity;
    _predicate = predicate ? cast<NSPredicate>(predicate->copy()) : nullptr;
    _persistentIdentifier = persistentIdentifier ? cast<NSString>(persistentIdentifier->copy()) : nullptr;
    return this;
}

// The entity is kept by invalidate, so the name can still be read afterwards.
NSString* TQMLiveFetch::entityName() const { return _entity ? _entity->name() : nullptr; }

NSSet* TQMLiveFetch::objects() {
    if (_objects || !_editingContext)
        return _objects;
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(_entity);
    request->setPredicate(_predicate);
    if (VYVSQLLoggingOn())
        request->setReason(NSString::stringWithFormat(NS("filling live fetch '%@'"), _persistentIdentifier));
    Ref<NSError> error;
    Ref<NSMutableArray> fetched = _editingContext->executeFetchRequest_error(request, &error);
    // Compared by identity, so two successful fetches in a row announce nothing, while a success
    // after a failure announces that the error has gone.
    if (error.get() != _lastError.get())
        setLastError(error);
    // After a failed fetch the set stays null, which is what makes the next read try again.
    if (fetched)
        _objects = NSMutableSet::setWithArray(fetched);
    // Reached after a failed fetch too; the flag keeps the retry from registering the handlers a
    // second time.
    subscribeToEditingContextNotifications();
    return _objects;
}

void TQMLiveFetch::setLastError(NSError* error) {
    willChangeValueForKey(NS("lastError"));
    _lastError = error;
    didChangeValueForKey(NS("lastError"));
}

void TQMLiveFetch::setPredicate(NSPredicate* predicate) {
    // The first test also covers null against null. When just one of the two is null, they count
    // as different.
    bool same = predicate == _predicate.get() || (predicate && _predicate && predicate->isEqual(_predicate));
    if (same)
        return;
    _predicate = predicate ? cast<NSPredicate>(predicate->copy()) : nullptr;
    reset();
}

void TQMLiveFetch::reset() {
    // Listening stops before the change is announced: an observer that reads the objects in the
    // announcement fetches anew and must find the fetch listening again.
    willChangeValueForKey(kObjectsKey);
    // This also clears the subscription flag, without which the next fetch would fill the set but
    // not listen.
    unsubscribeFromEditingContextNotifications();
    _lastError = nullptr;
    _objects = nullptr;
    didChangeValueForKey(kObjectsKey);
}

void TQMLiveFetch::invalidate() {
    if (!_editingContext)
        return;
    // Registrations are removed by the object they were made for, so the context and the database
    // may be let go only after their own removals. A null context then marks the work as done for
    // later calls.
    unsubscribeFromEditingContextNotifications();
    _editingContext = nullptr;
    _lastError = nullptr;
    _objects = nullptr;
    NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, VYVDatabaseConnectedURLChanged, _database);
    _database = nullptr;
}

void TQMLiveFetch::subscribeToEditingContextNotifications() {
    if (_subscribedToEditingContextNotifications)
        return;
    _subscribedToEditingContextNotifications = true;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { editingContextObjectsWillBeDeleted(notification); },
        VYVEditingContextObjectsWillBeDeletedNotification, _editingContext);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { editingContextObjectsDidChange(notification); },
        VYVEditingContextObjectsDidChangeNotification, _editingContext);
    // A context reset comes in two steps: the first empties the set, the second drops it so that
    // the next read fetches.
    center->addObserver_selector_name_object(
        this, [this](NSNotification*) { editingContextWillReset(); }, VYVEditingContextWillReset, _editingContext);
    center->addObserver_selector_name_object(
        this, [this](NSNotification*) { reset(); }, VYVEditingContextDidReset, _editingContext);
}

void TQMLiveFetch::unsubscribeFromEditingContextNotifications() {
    if (!_subscribedToEditingContextNotifications)
        return;
    _subscribedToEditingContextNotifications = false;
    // The list must name every notification registered in subscribeToEditingContextNotifications,
    // or a callback would outlive its subscription. The database's notification is left out on
    // purpose of a reset: it stays registered.
    for (NSString* name : kEditingContextNotificationNames)
        NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, name, _editingContext);
}

void TQMLiveFetch::changeObjects(NSKeyValueSetMutationKind kind, NSSet* objects) {
    if (!objects->count())
        return;
    // The will and did calls must carry the same kind and the same objects, with the edit between
    // them. An empty change has returned above, so observers hear nothing of it.
    willChangeValueForKey_withSetMutation_usingObjects(kObjectsKey, kind, objects);
    if (kind == NSKeyValueUnionSetMutation)
        _objects->unionSet(objects);
    else
        _objects->minusSet(objects);
    didChangeValueForKey_withSetMutation_usingObjects(kObjectsKey, kind, objects);
}

void TQMLiveFetch::followChangedObjects(NSSet* objects) {
    if (!objects || !_objects)
        return;
    // Objects are sorted out first and applied after the loop, so observers get one notice for all
    // that enter and one for all that leave.
    Ref<NSMutableSet> entering = NSMutableSet::set(), leaving = NSMutableSet::set();
    for (const id& member : *objects) {
        auto* object = cast<VYVObject>(member);
        // Entities are compared by identity, so an object of a subentity is passed over even if it
        // would match.
        if (!object || object->entity() != _entity)
            continue;
        // Without a predicate every object of the entity matches. With a predicate asking for a
        // rank above 3, a held object changed from 5 to 2 leaves, and one changed from 2 to 5
        // enters. An object whose match agrees with its membership causes no change.
        bool matches = !_predicate || _predicate->evaluateWithObject(object);
        bool held = _objects->containsObject(object);
        if (matches && !held)
            entering->addObject(object);
        else if (!matches && held)
            leaving->addObject(object);
    }
    changeObjects(NSKeyValueUnionSetMutation, entering);
    changeObjects(NSKeyValueMinusSetMutation, leaving);
}

void TQMLiveFetch::editingContextObjectsDidChange(NSNotification* notification) {
    // An observer told of the first change may drop the last outside reference, and the second
    // pass still needs this object.
    Ref<TQMLiveFetch> keepAlive(this);
    followChangedObjects(changedObjects(notification, VYVUpdatedObjectsKey));
    // An object listed as both updated and inserted is already held by now if it matched, so it is
    // not announced twice.
    followChangedObjects(changedObjects(notification, VYVInsertedObjectsKey));
}

void TQMLiveFetch::editingContextObjectsWillBeDeleted(NSNotification* notification) {
    NSSet* deleted = changedObjects(notification, VYVDeletedObjectsKey);
    if (!deleted || !_objects)
        return;
    Ref<NSMutableSet> leaving = NSMutableSet::set();
    // Neither entity nor predicate is tested here: an object that is held has to leave, whatever
    // its values are now.
    for (const id& object : *deleted) {
        if (_objects->containsObject(object))
            leaving->addObject(object);
    }
    changeObjects(NSKeyValueMinusSetMutation, leaving);
}

void TQMLiveFetch::editingContextWillReset() {
    if (!_objects || !_objects->count())
        return;
    willChangeValueForKey(kObjectsKey);
    // An empty set rather than null, so a read between the two steps of the reset gets no objects
    // instead of starting a fetch. The subscription stays, as the second step arrives through it.
    _objects = NSMutableSet::set();
    didChangeValueForKey(kObjectsKey);
}

Ref<NSString> TQMLiveFetch::shortDescription() {
    return NSString::stringWithFormat(NS("<%@:%p %@>"), objectClass()->nameString(), static_cast<void*>(this),
                                      _persistentIdentifier);
}

Ref<NSMutableDictionary> TQMLiveFetch::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    // A dictionary takes no null values, so members that are not set are left out.
    auto put = [&](NSObject* value, NSString* key) {
        if (value)
            dictionary->setObject_forKey(value, key);
    };
    put(_editingContext, NS("_editingContext"));
    put(_database, NS("_database"));
    put(entityName(), NS("_entity"));
    put(_predicate, NS("_predicate"));
    // Reads the member and not objects(), so that describing the live fetch does not run a fetch.
    put(_objects ? _objects->allObjects().get() : nullptr, NS("_objects"));
    put(_lastError, NS("_lastError"));
    return dictionary;
}
