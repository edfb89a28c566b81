/*
 * Keeps the observers registered on each object and delivers change notices to them. An object's
 * registrations sit in an ObservationInfo, found through a side table keyed by the object's
 * address. A will-change call records old values as a PendingChange, and the did-change call for
 * the same key takes that record back, adds the new values and notifies. A path of several keys is
 * watched link by link: a KeyPathForwarder observes the rest of the path on the next object, and
 * the link is dropped before a change of the first key and rebuilt after it.
 */
#include "platform/Foundation/NSKeyValueObserving.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"

namespace {

class KeyPathForwarder;

// One registration of an observer for a key path of the observed object.
struct Observance {
    // A plain pointer that does not keep the observer alive, so the observer has to be removed
    // before it is destroyed.
    NSObject* observer;
    Ref<NSString> keyPath;
    // For "child.name" this is "child" and restOfPath is "name"; for a single key it is the key
    // path itself.
    Ref<NSString> firstKey;
    // The key path after the first key, for a path of several keys; else null.
    Ref<NSString> restOfPath;
    NSKeyValueObservingOptions options;
    // Not looked into here: it is compared on removal and handed back with each notice.
    void* context;
    // For a path of several keys: observes the rest of the path on the object that the first
    // key leads to (held, so that it cannot vanish while observed) and passes its notices on.
    Ref<KeyPathForwarder> forwarder;
    // Null while the first key leads to nothing, and between the will-change and did-change
    // notices for that key.
    id observedNext;
    // Pending entries share the observance, so it can outlive its removal; this flag stops notices
    // that would still reach the observer.
    bool removed = false;
};

// What a will-change notice recorded for one observance, for the did-change notice to answer.
struct PendingEntry {
    std::shared_ptr<Observance> observance;
    NSKeyValueChange kind = NSKeyValueChangeSetting;
    // Filled for set mutations whatever the options are; the old option is tested when the
    // dictionary is built.
    id oldValue;
    // For set mutations, the members that the change adds, computed before it happens.
    id newMembers;
    // For changes of an array at indexes.
    Ref<NSIndexSet> indexes;
};

// Stays in the list from a will-change notice until the did-change notice with the same key.
struct PendingChange {
    Ref<NSString> key;
    std::vector<PendingEntry> entries;
};

void detach(Observance& observance);

struct ObservationInfo {
    std::vector<std::shared_ptr<Observance>> observances;
    std::vector<PendingChange> pending;

    // Ends the links that the observances hold on other objects, whose forwarders would otherwise
    // point back to a root that is gone.
    ~ObservationInfo() {
        for (const auto& observance : observances)
            detach(*observance);
    }
};

// Translates a notice from further down a path into the terms of the original registration: a
// change of "name" on the child reaches the observer as "child.name" of the root. Both pointers
// are plain because the observance owns its forwarder, which would otherwise form a cycle.
class KeyPathForwarder : public NSObject {
public:
    KeyPathForwarder(NSObject* root, Observance* observance) : _root(root), _observance(observance) {}

    void observeValueForKeyPath_ofObject_change_context(NSString*, NSObject*, NSDictionary* change, void*) override {
        if (!_observance->removed)
            _observance->observer->observeValueForKeyPath_ofObject_change_context(_observance->keyPath, _root, change,
                                                                                  _observance->context);
    }

private:
    NSObject* _root;
    Observance* _observance;
};

ObservationInfo* infoOf(const NSObject* object) { return static_cast<ObservationInfo*>(object->observationInfo()); }

void discardIfUnused(NSObject* object) {
    ObservationInfo* info = infoOf(object);
    // Pending changes keep the info alive even without observances, since a did-change notice
    // still has to find its record.
    if (info && info->observances.empty() && info->pending.empty()) {
        object->setObservationInfo(nullptr);
        delete info;
    }
}

// A dictionary cannot store null, so NSNull takes its place in the old and new entries.
id orNull(id value) { return value ? value : id(NSNull::null()); }

NSKeyValueObservingOptions without(NSKeyValueObservingOptions options, NSKeyValueObservingOptions removed) {
    return static_cast<NSKeyValueObservingOptions>(options & ~removed);
}

void attach(Observance& observance, NSObject* root) {
    id next = root->valueForKey(observance.firstKey);
    if (!next || cast<NSNull>(next))
        return;
    // The next object splits the remaining path again, so "a.b.c" becomes a chain with one link
    // per key. The initial option is left out because addObserver sends that notice itself, and
    // relinking after a change must not send another.
    next->addObserver_forKeyPath_options_context(observance.forwarder, observance.restOfPath,
                                                 without(observance.options, NSKeyValueObservingOptionInitial),
                                                 nullptr);
    observance.observedNext = next;
}

// Ends the registration on the object observed by key path, without raising when that object
// already dropped it.
bool removeObservance(NSObject* object, NSObject* observer, NSString* keyPath, void* context, bool matchContext) {
    ObservationInfo* info = infoOf(object);
    if (!info)
        return false;
    // Searching from the end removes the latest registration when the same observer was added
    // twice for one path.
    for (auto it = info->observances.rbegin(); it != info->observances.rend(); ++it) {
        Observance& observance = **it;
        if (observance.observer == observer && observance.keyPath->isEqual(keyPath) &&
            (!matchContext || observance.context == context)) {
            // This copy keeps the observance alive after the list drops it, as detach still needs
            // its forwarder.
            std::shared_ptr<Observance> removed = *it;
            removed->removed = true;
            // A reverse iterator's base is one element further on, so stepping once before taking
            // it gives the element just found.
            info->observances.erase(std::next(it).base());
            detach(*removed);
            // May delete info, so nothing after this line may use it.
            discardIfUnused(object);
            return true;
        }
    }
    return false;
}

void detach(Observance& observance) {
    // The local reference keeps the object alive during the removal. The null context matches the
    // one attach registered with, and a registration already gone is no error here.
    if (id next = std::move(observance.observedNext))
        removeObservance(next, observance.forwarder, observance.restOfPath, nullptr, true);
}

void deliver(Observance& observance, NSObject* object, Ref<NSMutableDictionary> change) {
    // Tested at each delivery, because an observer notified earlier in the same round may have
    // removed this one.
    if (!observance.removed)
        observance.observer->observeValueForKeyPath_ofObject_change_context(observance.keyPath, object, change,
                                                                            observance.context);
}

Ref<NSMutableDictionary> changeOfKind(NSKeyValueChange kind) {
    Ref<NSMutableDictionary> change = NSMutableDictionary::dictionary();
    change->setObject_forKey(NSNumber::numberWithUnsignedInt(kind), NSKeyValueChangeKindKey);
    return change;
}

// The sets of members that a set mutation adds and removes, from the set held now.
struct SetDifference {
    NSKeyValueChange kind;
    Ref<NSSet> added;
    Ref<NSSet> removed;
};

// Works only before the change, as it compares against the set held now. With a,b held: a union
// with b,c adds c; minus a,q removes a; an intersection with b,c removes a; setting b,c adds c and
// removes a. Null objects count as an empty set, so intersecting with null removes every member.
SetDifference differenceOf(NSObject* object, NSString* key, NSKeyValueSetMutationKind mutation, NSSet* objects) {
    Ref<NSSet> current = cast<NSSet>(object->valueForKey(key));
    if (!current)
        current = NSSet::set();
    Ref<NSSet> given = objects ? Ref<NSSet>(objects) : NSSet::set();
    auto minus = [](NSSet* a, NSSet* b) {
        // Subtracts from a copy, since a may be the very set that the object holds.
        Ref<NSMutableSet> result = NSMutableSet::setWithSet(a);
        result->minusSet(b);
        return Ref<NSSet>(result);
    };
    switch (mutation) {
    case NSKeyValueUnionSetMutation:
        return {NSKeyValueChangeInsertion, minus(given, current), nullptr};
    case NSKeyValueMinusSetMutation: {
        Ref<NSMutableSet> removed = NSMutableSet::setWithSet(given);
        removed->intersectSet(current);
        return {NSKeyValueChangeRemoval, nullptr, removed};
    }
    case NSKeyValueIntersectSetMutation:
        return {NSKeyValueChangeRemoval, nullptr, minus(current, given)};
    case NSKeyValueSetSetMutation:
        return {NSKeyValueChangeReplacement, minus(given, current), minus(current, given)};
    }
    NSException::raise(NSInvalidArgumentException, NS("unknown set mutation kind"));
}

// A change of the array held under a key, at indexes.
struct IndexedChange {
    NSKeyValueChange kind;
    Ref<NSIndexSet> indexes;
};

// Reads the array as it is at the time of the call: old objects before a change, new ones after
// it. Indexes past the end are skipped, so the result can be shorter than the index set.
Ref<NSArray> objectsAtIndexes(NSObject* object, NSString* key, NSIndexSet* indexes) {
    auto array = cast<NSArray>(object->valueForKey(key));
    Ref<NSMutableArray> objects = NSMutableArray::array();
    for (NSRange range : indexes->ranges()) {
        for (NSUInteger index = range.location; index < NSMaxRange(range); ++index) {
            if (array && index < array->count())
                objects->addObject(array->objectAtIndex(index));
        }
    }
    return objects;
}

// Records the observers' old values for the change about to happen and sends the prior notices.
void announceWillChange(NSObject* object, NSString* key, const SetDifference* setMutation,
                        const IndexedChange* indexed = nullptr) {
    ObservationInfo* info = infoOf(object);
    if (!info)
        return;
    PendingChange pending{key, {}};
    for (const auto& observance : info->observances) {
        // Comparing the first key alone lets a change of "child" reach observers of "child.name"
        // too; changes further along come through the forwarder.
        if (observance->removed || !observance->firstKey->isEqual(key))
            continue;
        PendingEntry entry;
        entry.observance = observance;
        // A change along a longer path is a new value of the whole path.
        if (setMutation && !observance->restOfPath) {
            entry.kind = setMutation->kind;
            entry.oldValue = setMutation->removed.get();
            entry.newMembers = setMutation->added.get();
        } else if (indexed && !observance->restOfPath) {
            entry.kind = indexed->kind;
            entry.indexes = indexed->indexes;
            // An insertion has no old objects, and the others are collected only for observers
            // that asked for them.
            if (indexed->kind != NSKeyValueChangeInsertion && (observance->options & NSKeyValueObservingOptionOld))
                entry.oldValue = id(objectsAtIndexes(object, key, indexed->indexes));
        } else if (observance->options & NSKeyValueObservingOptionOld) {
            // Reads along the whole path, so replacing the child reports the old child's name
            // rather than the old child.
            entry.oldValue = orNull(object->valueForKeyPath(observance->keyPath));
        }
        pending.entries.push_back(std::move(entry));
    }
    if (pending.entries.empty())
        return;
    // Observers called below may start further changes or remove themselves, which alters
    // info->pending, so the loop runs over its own copy.
    std::vector<PendingEntry> entries = pending.entries;
    info->pending.push_back(std::move(pending));
    for (const PendingEntry& entry : entries) {
        Observance& observance = *entry.observance;
        // Unlinks from the object about to be replaced, whether or not a prior notice is wanted;
        // announceDidChange links to the new one.
        detach(observance);
        if (!(observance.options & NSKeyValueObservingOptionPrior))
            continue;
        Ref<NSMutableDictionary> change = changeOfKind(entry.kind);
        if (entry.indexes)
            change->setObject_forKey(entry.indexes, NSKeyValueChangeIndexesKey);
        change->setObject_forKey(NSNumber::numberWithBool(true), NSKeyValueChangeNotificationIsPriorKey);
        if ((observance.options & NSKeyValueObservingOptionOld) && entry.oldValue)
            change->setObject_forKey(entry.oldValue, NSKeyValueChangeOldKey);
        deliver(observance, object, change);
    }
}

void announceDidChange(NSObject* object, NSString* key) {
    ObservationInfo* info = infoOf(object);
    if (!info)
        return;
    // The latest record for the key is taken first, so nested changes of one key pair up from the
    // inside out, while changes of different keys may overlap.
    auto found = std::find_if(info->pending.rbegin(), info->pending.rend(),
                              [key](const PendingChange& pending) { return pending.key->isEqual(key); });
    // A did-change notice without a matching will-change notice is ignored.
    if (found == info->pending.rend())
        return;
    // Taken out before any delivery: a callback may remove the last observer and so delete info,
    // and the loop below needs just this local record. An observer added since the will-change
    // notice has no entry and hears nothing of this change.
    PendingChange pending = std::move(*found);
    info->pending.erase(std::next(found).base());
    for (const PendingEntry& entry : pending.entries) {
        Observance& observance = *entry.observance;
        if (observance.removed)
            continue;
        // Linking before delivery means that changes the observer makes to the new object in its
        // callback are already observed.
        if (observance.restOfPath)
            attach(observance, object);
        Ref<NSMutableDictionary> change = changeOfKind(entry.kind);
        if (entry.indexes)
            change->setObject_forKey(entry.indexes, NSKeyValueChangeIndexesKey);
        if ((observance.options & NSKeyValueObservingOptionOld) && entry.oldValue)
            change->setObject_forKey(entry.oldValue, NSKeyValueChangeOldKey);
        if (observance.options & NSKeyValueObservingOptionNew) {
            // After the change the same indexes give the new objects: x and y inserted at 0 and 3
            // are read back from x,a,b,y,c. A setting rereads the whole path, a set mutation uses
            // the members worked out beforehand, and a removal gets no new entry.
            if (entry.indexes && entry.kind != NSKeyValueChangeRemoval)
                change->setObject_forKey(objectsAtIndexes(object, key, entry.indexes), NSKeyValueChangeNewKey);
            else if (entry.kind == NSKeyValueChangeSetting)
                change->setObject_forKey(orNull(object->valueForKeyPath(observance.keyPath)), NSKeyValueChangeNewKey);
            else if (entry.newMembers)
                change->setObject_forKey(entry.newMembers, NSKeyValueChangeNewKey);
        }
        deliver(observance, object, change);
    }
    // Looks the info up again, as a callback may have deleted it; it is freed here if its last
    // observer left while this change was pending.
    discardIfUnused(object);
}

[[noreturn]] void raiseNotRegistered(NSObject* object, NSObject* observer, NSString* keyPath) {
    NSException::raise_format(NSRangeException,
                              NS("Cannot remove an observer %p for the key path \"%@\" from %@ because it is not "
                                 "registered as an observer."),
                              static_cast<void*>(observer), keyPath, object->description());
}

std::mutex& sideTableLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<const NSObject*, void*>& sideTable() {
    // Allocated and not freed, so the map still exists for objects destroyed while the program
    // exits.
    static auto* table = new std::unordered_map<const NSObject*, void*>();
    return *table;
}

}  // namespace

void NSKeyValueObservingDiscardInfo(void* info) { delete static_cast<ObservationInfo*>(info); }

void* NSObject::observationInfo() const {
    // The flag spares unobserved objects the lock and the lookup. It must agree with the table,
    // because at() throws for a missing entry.
    if (!_hasSideTableObservationInfo)
        return nullptr;
    std::lock_guard guard(sideTableLock());
    return sideTable().at(this);
}

// Does not free a previous info; whoever replaces or clears the pointer deletes the old one, as
// discardIfUnused does.
void NSObject::setObservationInfo(void* info) {
    std::lock_guard guard(sideTableLock());
    if (info)
        sideTable()[this] = info;
    else
        sideTable().erase(this);
    _hasSideTableObservationInfo = info != nullptr;
}

void NSObject::discardSideTableObservationInfo() {
    void* info;
    {
        // The inner block releases the lock before the info is deleted. Deleting it detaches links
        // on other objects, which take the same lock again, and a std::mutex must not be locked
        // twice by one thread. The object must have an entry, since an empty extracted node has no
        // mapped value.
        std::lock_guard guard(sideTableLock());
        info = sideTable().extract(this).mapped();
    }
    NSKeyValueObservingDiscardInfo(info);
}

void NSObject::addObserver_forKeyPath_options_context(NSObject* observer, NSString* keyPath,
                                                      NSKeyValueObservingOptions options, void* context) {
    auto observance = std::make_shared<Observance>();
    observance->observer = observer;
    // Copied so that a mutable string changed later by the caller cannot alter the registration.
    observance->keyPath = cast<NSString>(keyPath->copy());
    observance->options = options;
    observance->context = context;
    // Splits at the first dot, unlike the collection proxies, because the path is followed from
    // its start one object at a time.
    NSRange dot = keyPath->rangeOfString(NS("."));
    if (dot.location == static_cast<NSUInteger>(NSNotFound)) {
        observance->firstKey = observance->keyPath;
    } else {
        observance->firstKey = keyPath->substringToIndex(dot.location);
        observance->restOfPath = keyPath->substringFromIndex(dot.location + 1);
        observance->forwarder = make<KeyPathForwarder>(this, observance.get());
        attach(*observance, this);
    }
    ObservationInfo* info = infoOf(this);
    if (!info) {
        info = new ObservationInfo;
        setObservationInfo(info);
    }
    // Equal registrations are not merged: an observer added twice is notified twice and has to be
    // removed twice.
    info->observances.push_back(observance);
    // Sent before this method returns, and after the registration is stored, so the observer may
    // already remove itself in this callback. There is no old value to report.
    if (options & NSKeyValueObservingOptionInitial) {
        Ref<NSMutableDictionary> change = changeOfKind(NSKeyValueChangeSetting);
        if (options & NSKeyValueObservingOptionNew)
            change->setObject_forKey(orNull(valueForKeyPath(keyPath)), NSKeyValueChangeNewKey);
        deliver(*observance, this, change);
    }
}

void NSObject::removeObserver_forKeyPath(NSObject* observer, NSString* keyPath) {
    // Without a context argument, a registration with any context matches, and the latest one
    // goes.
    if (!removeObservance(this, observer, keyPath, nullptr, false))
        raiseNotRegistered(this, observer, keyPath);
}

void NSObject::removeObserver_forKeyPath_context(NSObject* observer, NSString* keyPath, void* context) {
    if (!removeObservance(this, observer, keyPath, context, true))
        raiseNotRegistered(this, observer, keyPath);
}

void NSObject::observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object, NSDictionary*,
                                                               void*) {
    // Reached when an observer does not override this method, so a registration whose notices
    // nobody handles shows up at the first one.
    NSException::raise_format(NSInternalInconsistencyException,
                              NS("%@: a change of \"%@\" of %@ was observed but not handled."), description(), keyPath,
                              object->description());
}

void NSObject::willChangeValueForKey(NSString* key) {
    // Needs a later didChangeValueForKey with the same key; until then the record stays pending
    // and keeps the info from being freed.
    if (observationInfo())
        announceWillChange(this, key, nullptr);
}

void NSObject::didChangeValueForKey(NSString* key) {
    if (observationInfo())
        announceDidChange(this, key);
}

void NSObject::willChangeValueForKey_withSetMutation_usingObjects(NSString* key, NSKeyValueSetMutationKind kind,
                                                                  NSSet* objects) {
    if (!observationInfo())
        return;
    // Has to be computed here, as the held set no longer shows afterwards which members were new.
    SetDifference difference = differenceOf(this, key, kind, objects);
    announceWillChange(this, key, &difference);
}

void NSObject::didChangeValueForKey_withSetMutation_usingObjects(NSString* key, NSKeyValueSetMutationKind,
                                                                 NSSet*) {
    // The kind and the objects are not needed again, because the pending record already holds the
    // difference.
    if (observationInfo())
        announceDidChange(this, key);
}

void NSObject::willChange_valuesAtIndexes_forKey(NSKeyValueChange kind, NSIndexSet* indexes, NSString* key) {
    if (!observationInfo())
        return;
    // The indexes are copied so that a caller may reuse its mutable index set before the
    // did-change notice; null counts as no indexes.
    IndexedChange change{kind, indexes ? Ref<NSIndexSet>(cast<NSIndexSet>(indexes->copy())) : NSIndexSet::indexSet()};
    announceWillChange(this, key, nullptr, &change);
}

void NSObject::didChange_valuesAtIndexes_forKey(NSKeyValueChange, NSIndexSet*, NSString* key) {
    // Uses the indexes recorded by the will-change call, not the ones passed here.
    if (observationInfo())
        announceDidChange(this, key);
}
