#pragma once
// Keeps a set of the owner's objects in step with calendar objects held elsewhere. The calendar
// never reads the objects: it files them under the unique names its delegate gives, records which
// names are to be inserted, updated or deleted remotely, and tells the delegate what the remote
// side brought. This class holds the bookkeeping; its kinds move the data.
#include <utility>
#include <vector>

#include "calendar/JKWSynchingCalendarDelegate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSSet.h"

class NSArray;

class JKWSynchingCalendar : public NSObject {
    VORN_DECLARE_CLASS(JKWSynchingCalendar)
public:
    JKWSynchingCalendar();

    // Not retained: the owner clears it before it goes.
    void setDelegate(JKWSynchingCalendarDelegate* delegate) { _nonretainedDelegate = delegate; }
    JKWSynchingCalendarDelegate* delegate() const { return _nonretainedDelegate; }
    virtual bool isEqualToCalendar(JKWSynchingCalendar*) { return false; }
    // Files every object under its unique name, forgetting what was filed before.
    void setObjects(NSArray* objects);
    NSDictionary* objectsByUniqueName() const { return _objectsByUniqueName; }

    virtual NSString* calendarName() { return _calendarName; }
    void setCalendarName(NSString* name) { _calendarName = name; }
    // The server's token (ETag or CTag) that the owner keeps between runs.
    virtual NSString* cachingString() { return nullptr; }
    virtual void setCachingString(NSString*) {}

    bool isChecking() const { return _isChecking; }
    bool isSaving() const { return _isSaving; }

    virtual void checkForExternalChanges();
    virtual void fetchExternalChanges();
    bool hasPendingChanges() const;
    void resetChanges();
    // A change made while a save runs waits for its end, then joins the pending changes: the
    // save in flight neither takes it nor forgets it.
    void insertObject(NSObject* object);
    void updateObject(NSObject* object);
    void deleteObject(NSObject* object);
    virtual void saveChanges();
    virtual void cancel() {}

    NSSet* insertSet() const { return _insertSet; }
    NSSet* updateSet() const { return _updateSet; }
    NSSet* deleteSet() const { return _deleteSet; }

protected:
    Ref<NSString> uniqueNameForObject(NSObject* object);
    NSObject* objectNamed(NSString* name) const { return _objectsByUniqueName->objectForKey(name); }
    void fileObject_underName(NSObject* object, NSString* name) { _objectsByUniqueName->setObject_forKey(object, name); }
    void forgetObjectNamed(NSString* name) { _objectsByUniqueName->removeObjectForKey(name); }
    // Tells the delegate that every filed name outside seenNames is gone and forgets them.
    void deleteObjectsNotSeen(NSSet* seenNames);
    // The named object leaves its pending set once the server confirmed it.
    void removePendingName(NSMutableSet* set, NSString* name) {
        if (set)
            set->removeObject(name);
    }
    NSMutableSet* mutableInsertSet() const { return _insertSet; }
    NSMutableSet* mutableUpdateSet() const { return _updateSet; }
    NSMutableSet* mutableDeleteSet() const { return _deleteSet; }

    void reportCheckCompleted(bool changes);
    void reportFetchCompleted(NSError* error);
    void reportSaveCompleted();
    void reportSaveFailed(NSObject* object, NSError* error);
    // Ends a save without a report (a failed write, a cancel); changes made meanwhile become
    // pending.
    void endSaveQuietly();

    bool _isSaving = false;
    bool _isChecking = false;

private:
    enum class Change { Insert, Update, Delete };
    void applyChangesMadeWhileSaving();

    Ref<NSString> _calendarName;
    std::vector<std::pair<Change, Ref<NSObject>>> _changesMadeWhileSaving;
    Ref<NSMutableDictionary> _objectsByUniqueName;
    Ref<NSMutableSet> _insertSet;
    Ref<NSMutableSet> _updateSet;
    Ref<NSMutableSet> _deleteSet;
    JKWSynchingCalendarDelegate* _nonretainedDelegate = nullptr;
};
