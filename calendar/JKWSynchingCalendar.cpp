/*
 * Files objects under the names the delegate gives and records pending inserts, updates and
 * deletes as three sets of names. While a save runs, changes go to a queue instead; the end of the
 * save replays them through the same three methods. Check, fetch and save as written here move no
 * data and report their completion before they return.
 */
#include "calendar/JKWSynchingCalendar.h"

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSMutableArray.h"

VORN_DEFINE_CLASS(JKWSynchingCalendar, NSObject)

JKWSynchingCalendar::JKWSynchingCalendar() : _objectsByUniqueName(NSMutableDictionary::dictionary()) {}

// Null without a delegate, or when the delegate gives no name. The callers then skip the object,
// so the delegate has to be set before objects are filed or changed.
Ref<NSString> JKWSynchingCalendar::uniqueNameForObject(NSObject* object) {
    return _nonretainedDelegate ? _nonretainedDelegate->synchingCalendar_uniqueNameForObject(this, object) : nullptr;
}

// Of two objects with the same name the later one stays. A null array just empties the dictionary,
// and the pending sets are not touched.
void JKWSynchingCalendar::setObjects(NSArray* objects) {
    _objectsByUniqueName->removeAllObjects();
    for (NSUInteger index = 0; objects && index < objects->count(); ++index) {
        NSObject* object = objects->objectAtIndex(index);
        if (Ref<NSString> name = uniqueNameForObject(object))
            _objectsByUniqueName->setObject_forKey(object, name);
    }
}

void JKWSynchingCalendar::checkForExternalChanges() { reportCheckCompleted(false); }

void JKWSynchingCalendar::fetchExternalChanges() { reportFetchCompleted(nullptr); }

bool JKWSynchingCalendar::hasPendingChanges() const {
    return (_insertSet && _insertSet->count()) || (_updateSet && _updateSet->count()) ||
           (_deleteSet && _deleteSet->count());
}

// Empties the sets but keeps them, and leaves the queue of changes made during a save alone.
void JKWSynchingCalendar::resetChanges() {
    for (NSMutableSet* set : {_insertSet.get(), _updateSet.get(), _deleteSet.get()}) {
        if (set)
            set->removeAllObjects();
    }
}

namespace {

// The set is made with its first name, so until then the accessors return null.
void addName(Ref<NSMutableSet>& set, NSString* name) {
    if (!set)
        set = NSMutableSet::set();
    set->addObject(name);
}

}  // namespace

// A queued change holds the object, not its name; the delegate is asked for the name at the
// replay.
void JKWSynchingCalendar::insertObject(NSObject* object) {
    if (_isSaving) {
        _changesMadeWhileSaving.emplace_back(Change::Insert, object);
        return;
    }
    if (Ref<NSString> name = uniqueNameForObject(object)) {
        _objectsByUniqueName->setObject_forKey(object, name);
        addName(_insertSet, name);
    }
}

void JKWSynchingCalendar::updateObject(NSObject* object) {
    if (_isSaving) {
        _changesMadeWhileSaving.emplace_back(Change::Update, object);
        return;
    }
    if (Ref<NSString> name = uniqueNameForObject(object))
        addName(_updateSet, name);
}

// The object stays filed until a save removes it, so one inserted and then deleted is in both sets
// meanwhile.
void JKWSynchingCalendar::deleteObject(NSObject* object) {
    if (_isSaving) {
        _changesMadeWhileSaving.emplace_back(Change::Delete, object);
        return;
    }
    if (Ref<NSString> name = uniqueNameForObject(object))
        addName(_deleteSet, name);
}

void JKWSynchingCalendar::saveChanges() {
    // The deleted names have to leave the dictionary before resetChanges empties the set that
    // lists them.
    if (_deleteSet) {
        for (const id& name : *_deleteSet)
            _objectsByUniqueName->removeObjectForKey(name);
    }
    resetChanges();
    reportSaveCompleted();
}

void JKWSynchingCalendar::deleteObjectsNotSeen(NSSet* seenNames) {
    // Works on a list of the names taken beforehand, since entries are removed during the loop.
    Ref<NSArray> names = _objectsByUniqueName->allKeys();
    for (NSUInteger index = 0; index < names->count(); ++index) {
        NSObject* name = names->objectAtIndex(index);
        if (seenNames->containsObject(name))
            continue;
        id object = _objectsByUniqueName->objectForKey(name);
        // The delegate hears of the deletion while the dictionary still holds the object.
        if (_nonretainedDelegate)
            _nonretainedDelegate->synchingCalendar_deletionForObject(this, object);
        _objectsByUniqueName->removeObjectForKey(name);
    }
}

void JKWSynchingCalendar::reportCheckCompleted(bool changes) {
    _isChecking = false;
    if (_nonretainedDelegate)
        _nonretainedDelegate->synchingCalendarCompletedCheckForExternalChanges_changes(this, changes);
}

// Check and fetch share one flag, which is lowered before the delegate is called, so the delegate
// finds the calendar idle.
void JKWSynchingCalendar::reportFetchCompleted(NSError* error) {
    _isChecking = false;
    if (_nonretainedDelegate)
        _nonretainedDelegate->synchingCalendarCompletedFetchExternalChanges_withError(this, error);
}

void JKWSynchingCalendar::reportSaveCompleted() {
    _isSaving = false;
    // The delegate clears what the save wrote; what came meanwhile is pending after that.
    if (_nonretainedDelegate)
        _nonretainedDelegate->synchingCalendarCompletedSave(this);
    applyChangesMadeWhileSaving();
}

// The pending sets keep their names, so what this save did not finish is still there for the next.
void JKWSynchingCalendar::endSaveQuietly() {
    _isSaving = false;
    applyChangesMadeWhileSaving();
}

void JKWSynchingCalendar::applyChangesMadeWhileSaving() {
    // The delegate may have begun another save already; then they wait for that one.
    if (_isSaving)
        return;
    // The list is moved out first because the calls below can append to the member if a save
    // begins during the replay. They run in the order the changes were made.
    std::vector<std::pair<Change, Ref<NSObject>>> changes = std::move(_changesMadeWhileSaving);
    _changesMadeWhileSaving.clear();
    for (const auto& [change, object] : changes) {
        switch (change) {
        case Change::Insert: insertObject(object.get()); break;
        case Change::Update: updateObject(object.get()); break;
        case Change::Delete: deleteObject(object.get()); break;
        }
    }
}

// Only tells the delegate; the pending sets and the saving flag stay as they are.
void JKWSynchingCalendar::reportSaveFailed(NSObject* object, NSError* error) {
    if (_nonretainedDelegate)
        _nonretainedDelegate->synchingCalendar_failedSavingObject_withError(this, object, error);
}
