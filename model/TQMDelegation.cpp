/*
 * Keeps actions in step with the to-dos of calendars at given URLs, and keeps the list of these
 * delegations in a property list file. Two maps, both keyed by an action's persistent identifier,
 * hold the unique name of its to-do and the last known version; the calendar uses the same
 * identifiers as its objects. A sync begins with a fetch, during which the calendar's callbacks
 * apply outside changes to the actions. A fetch that ends without error leads to publishing, and
 * the end of the save moves the sync time and writes the file.
 */
#include "model/TQMDelegation.h"

#include "calendar/JKWMutableCalObject.h"
#include "calendar/JKWURLCalendar.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "model/TQMApplicationDataStore.h"
#include "model/TQMDataStore.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMObject+Names.h"
#include "model/TQMOutsideText.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "model/TQMTask+Delegation.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/NSURL.h"
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"

VORN_DEFINE_CLASS(TQMDelegation, NSObject)

namespace {

// These words are the keys of the stored file. Changing one makes the matching value in existing
// files read as missing.
NSString* const kFromKey = NS("from");
NSString* const kUIDsKey = NS("uids");
NSString* const kVersionKey = NS("version");
NSString* const kURLKey = NS("url");
NSString* const kTitleKey = NS("title");
NSString* const kLastSyncKey = NS("lastSync");
NSString* const kETagKey = NS("etag");

NSString* stringValue(NSDictionary* dictionary, NSString* key) {
    // A value of another type reads as null, just like a missing one, so a damaged file loses
    // single values and does not stop the loading.
    return dictionary ? cast<NSString>(dictionary->objectForKey(key)) : nullptr;
}

// The string-to-string entries of a value that should be such a dictionary.
Ref<NSMutableDictionary> stringMap(NSObject* value) {
    // The result is a new dictionary even when the value is missing or of another type, so the
    // maps built from it are never null and can be used unchecked.
    Ref<NSMutableDictionary> map = NSMutableDictionary::dictionary();
    if (auto* dictionary = cast<NSDictionary>(value))
        for (const auto& entry : *dictionary)
            if (cast<NSString>(entry.key.get()) && cast<NSString>(entry.value.get()))
                map->setObject_forKey(entry.value, entry.key);
    return map;
}

bool isString(NSString* value, const char* text) {
    return value && value->isEqualToString(NSString::stringWithUTF8String(text));
}

// The list is null until it is first read, which is how activeDelegations tells "not loaded yet"
// from "loaded and empty". It is returned by reference so that the caller can fill it.
Ref<NSMutableArray>& activeList() {
    static Ref<NSMutableArray> list;
    return list;
}

}  // namespace

// The maps start out empty and not null, because the lookups below use them without a check.
TQMDelegation::TQMDelegation()
    : _taskIdToCalUId(NSMutableDictionary::dictionary()), _taskIdToCalVersion(NSMutableDictionary::dictionary()) {}

TQMDelegation::~TQMDelegation() {
    // The calendar points back at this object as its delegate and may be held elsewhere, so it is
    // stopped and detached before the delegation goes.
    if (_calendar) {
        _calendar->cancel();
        _calendar->setDelegate(nullptr);
    }
}

NSURL* TQMDelegation::infoURL() {
    // The location is worked out at the first call and kept for the life of the process. If the
    // directory cannot be had, the plain path of the folder is used instead.
    static Ref<NSURL> url = [] {
        Ref<NSError> error;
        Ref<NSString> documents = ApplicationContainerDirectory(ApplicationContainerFolder::Documents, &error);
        if (!documents)
            documents = ApplicationContainerPath(ApplicationContainerFolder::Documents);
        return NSURL::fileURLWithPath(stringByAppendingPathComponent(documents, NS("delegation.plist")));
    }();
    return url;
}

Ref<NSMutableArray> TQMDelegation::delegationsWithContentsOfURL(NSURL* url) {
    Ref<NSMutableArray> delegations = NSMutableArray::array();
    // A null URL, a missing file, unreadable data or an unexpected layout each leave the entries
    // null, and the result is then an empty list, not an error.
    Ref<NSData> data = url ? NSData::dataWithContentsOfFile(url->path()) : nullptr;
    id plist = data ? NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, nullptr, nullptr)
                    : nullptr;
    auto* root = cast<NSDictionary>(plist.get());
    auto* entries = root ? cast<NSArray>(root->objectForKey(kFromKey)) : nullptr;
    for (NSUInteger index = 0; entries && index < entries->count(); ++index) {
        auto* entry = cast<NSDictionary>(entries->objectAtIndex(index));
        if (!entry)
            continue;
        Ref<TQMDelegation> delegation = make<TQMDelegation>();
        delegation->setPropertyList(entry);
        delegations->addObject(delegation);
    }
    return delegations;
}

NSMutableArray* TQMDelegation::activeDelegations() {
    Ref<NSMutableArray>& list = activeList();
    // The file is read once. From then on the list in memory is what counts, and saving writes the
    // file from it.
    if (!list)
        list = delegationsWithContentsOfURL(infoURL());
    return list;
}

TQMDelegation* TQMDelegation::delegationForURL(NSURL* url) {
    NSMutableArray* delegations = activeDelegations();
    for (NSUInteger index = 0; index < delegations->count(); ++index) {
        auto* delegation = cast<TQMDelegation>(delegations->objectAtIndex(index));
        if (delegation && url && delegation->_url && delegation->_url->isEqual(url))
            return delegation;
    }
    // The new delegation joins the list at once but reaches the file only with the next save.
    Ref<TQMDelegation> made = make<TQMDelegation>();
    made->setUrl(url);
    delegations->addObject(made);
    // The list keeps the delegation, so the borrowed pointer stays valid.
    TQMDelegation* added = made;
    return added;
}

void TQMDelegation::performDelegationSync() {
    // The loop runs over a copy, so a delegation added to the active list while an update is under
    // way does not disturb it.
    Ref<NSArray> delegations = NSArray::arrayWithArray(activeDelegations());
    for (NSUInteger index = 0; index < delegations->count(); ++index)
        if (auto* delegation = cast<TQMDelegation>(delegations->objectAtIndex(index)))
            delegation->performUpdate();
}

Ref<NSDictionary> TQMDelegation::propertyList() {
    // The calendar's own string is newer than the copy held here, so it is taken over first.
    // Without a calendar the last loaded string is written back unchanged.
    if (_calendar)
        _calendarCachingString = _calendar->cachingString();
    Ref<NSMutableDictionary> plist = NSMutableDictionary::dictionary();
    // The maps are copied, so later changes to them do not alter a property list that has already
    // been handed out.
    plist->setObject_forKey(NSDictionary::dictionaryWithDictionary(_taskIdToCalUId), kUIDsKey);
    plist->setObject_forKey(NSDictionary::dictionaryWithDictionary(_taskIdToCalVersion), kVersionKey);
    // A dictionary cannot hold null, so missing values are left out, and setPropertyList reads a
    // missing key as null again.
    if (_url && _url->absoluteString())
        plist->setObject_forKey(_url->absoluteString(), kURLKey);
    if (_title)
        plist->setObject_forKey(_title, kTitleKey);
    if (_lastSyncTime)
        plist->setObject_forKey(xmlString(_lastSyncTime), kLastSyncKey);
    if (_calendarCachingString)
        plist->setObject_forKey(_calendarCachingString, kETagKey);
    return plist;
}

void TQMDelegation::setPropertyList(NSDictionary* propertyList) {
    _taskIdToCalUId = stringMap(propertyList ? propertyList->objectForKey(kUIDsKey) : nullptr);
    _taskIdToCalVersion = stringMap(propertyList ? propertyList->objectForKey(kVersionKey) : nullptr);
    NSString* urlText = stringValue(propertyList, kURLKey);
    setUrl(urlText ? NSURL::URLWithString(urlText) : nullptr);
    _title = stringValue(propertyList, kTitleKey);
    NSString* lastSync = stringValue(propertyList, kLastSyncKey);
    _lastSyncTime = lastSync ? NSDate_TQExtensions::initWithXMLString(lastSync) : nullptr;
    // This must come after setUrl, which clears the caching string whenever the URL changes. Set
    // any earlier, the stored string would be lost and the next fetch would start without it.
    _calendarCachingString = stringValue(propertyList, kETagKey);
    if (_calendar)
        _calendar->setCachingString(_calendarCachingString);
}

void TQMDelegation::setUrl(NSURL* url) {
    // The same pointer, two nulls or an equal URL change nothing, so the calendar and its caching
    // string survive such a call.
    if (url == _url.get() || (url && _url && url->isEqual(_url)))
        return;
    _url = url;
    // The member is emptied before the old calendar is cancelled, so nothing reached from the
    // cancelling finds it there. The next call of calendar() makes one for the new URL.
    if (Ref<JKWURLCalendar> calendar = std::exchange(_calendar, nullptr)) {
        calendar->cancel();
        calendar->setDelegate(nullptr);
    }
    // The string describes what was last fetched from the old URL and says nothing about the
    // contents of the new one.
    _calendarCachingString = nullptr;
}

void TQMDelegation::setDefaultProject(TQMProjectInfo* project) { _defaultProject = project; }

NSDictionary* TQMDelegation::taskIdToCalUId() const { return _taskIdToCalUId; }

NSDictionary* TQMDelegation::taskIdToCalVersion() const { return _taskIdToCalVersion; }

bool TQMDelegation::isDelegationForTask(TQMTask* task) {
    NSString* key = task ? task->persistentIdentifier() : nullptr;
    // Having a unique name is what makes an action delegated; a recorded version alone does not
    // count.
    return key && _taskIdToCalUId->objectForKey(key);
}

JKWURLCalendar* TQMDelegation::calendar() {
    // The calendar is made on first use, and without a URL there is none. It gets its delegate,
    // the caching string and the known identifiers before it is returned, so a fetch never runs on
    // a half-prepared one. These identifiers come back as the objects in the callbacks below.
    if (!_calendar && _url) {
        _calendar = JKWURLCalendar::initWithURL(_url);
        _calendar->setDelegate(this);
        _calendar->setCachingString(_calendarCachingString);
        _calendar->setObjects(_taskIdToCalUId->allKeys());
    }
    return _calendar;
}

TQMEditingContext* TQMDelegation::editingContext() {
    Ref<TQMDataStore> store = TQMApplicationDataStore();
    // The shell keeps its store, and the store its editing context, while the application runs.
    return store ? store->editingContext() : nullptr;
}

// Without the application's store every action would look gone: its to-do would be deleted and
// its mapping forgotten. A delegation therefore syncs only while a store is open.
void TQMDelegation::performUpdate() {
    // This only starts the fetch. Publishing follows from the callback at the fetch's end, so that
    // outside changes are applied before local ones are written.
    JKWURLCalendar* urlCalendar = editingContext() ? calendar() : nullptr;
    if (urlCalendar)
        urlCalendar->fetchExternalChanges();
}

void TQMDelegation::performPublish() {
    JKWURLCalendar* urlCalendar = editingContext() ? calendar() : nullptr;
    if (!urlCalendar)
        return;
    // allKeys gives a separate array, so forgetting a key during the loop does not upset it.
    Ref<NSArray> keys = _taskIdToCalUId->allKeys();
    for (NSUInteger index = 0; index < keys->count(); ++index) {
        NSObject* key = keys->objectAtIndex(index);
        TQMTask* task = taskForKey(key);
        // With a store open, as checked above, a missing action means that it was deleted here, so
        // its to-do has to go as well.
        if (!task) {
            urlCalendar->deleteObject(key);
            continue;
        }
        id modified = task->valueForKey(TQMDateModifiedKey);
        auto* modifiedDate = cast<NSDate>(modified.get());
        // Before the first sync everything is written. After that an action needs a modification
        // date later than the sync: with a sync at 10:00, one changed at 10:01 is published, while
        // one changed at 9:59 or without a date is not.
        if (!_lastSyncTime || (modifiedDate && isAfterDate(modifiedDate, _lastSyncTime)))
            urlCalendar->updateObject(key);
    }
    // With nothing pending no save is started from here, and the sync time stays where it was.
    if (urlCalendar->hasPendingChanges())
        urlCalendar->saveChanges();
}

bool TQMDelegation::_save(Ref<NSError>* outError) {
    // The file holds all the delegations, so saving one of them writes every one in the active
    // list.
    NSMutableArray* delegations = activeDelegations();
    Ref<NSMutableArray> entries = NSMutableArray::array();
    for (NSUInteger index = 0; index < delegations->count(); ++index)
        if (auto* delegation = cast<TQMDelegation>(delegations->objectAtIndex(index)))
            entries->addObject(delegation->propertyList());
    Ref<NSDictionary> root = NSDictionary::dictionaryWithObject_forKey(entries, kFromKey);
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
        root, NSPropertyListXMLFormat_v1_0, 0, outError);
    // If the first step fails, the write is not tried and the error remains that of the first
    // step. The atomic option keeps the earlier file whole when a write fails halfway.
    return data && data->writeToFile_options_error(infoURL()->path(), NSDataWritingAtomic, outError);
}

void TQMDelegation::saveLoggingFailure() {
    Ref<NSError> error;
    if (!_save(&error))
        NSLog(NS("Error writing delegations: %@"), error ? error->description() : Ref<NSString>(NS("unknown error")));
}

TQMTask* TQMDelegation::taskForKey(NSObject* key) {
    auto* identifier = cast<NSString>(key);
    TQMEditingContext* context = editingContext();
    // Null can mean that no store is open as well as that the action is gone. A caller that takes
    // null for "deleted" must check for a store first, as performPublish does.
    if (!identifier || !context)
        return nullptr;
    Ref<VYVObject> found =
        lookupObjectWithPersistentIdentifier_entityName_inContext_error(identifier, TQMTaskEntityName, context, nullptr);
    // The editing context keeps the objects it has registered, so the borrowed pointer stays valid.
    return cast<TQMTask>(found.get());
}

void TQMDelegation::recordVersion(NSObject* key, NSString* version) {
    // A null version leaves the recorded one in place and does not erase it.
    if (key && version)
        _taskIdToCalVersion->setObject_forKey(version, key);
}

void TQMDelegation::forgetKey(NSObject* key) {
    if (!key)
        return;
    // Both maps lose the key together; a version without a unique name would describe no to-do.
    _taskIdToCalUId->removeObjectForKey(key);
    _taskIdToCalVersion->removeObjectForKey(key);
}

Ref<NSString> TQMDelegation::synchingCalendar_uniqueNameForObject(JKWSynchingCalendar*, NSObject* object) {
    return object ? cast<NSString>(_taskIdToCalUId->objectForKey(object)) : nullptr;
}

Ref<NSString> TQMDelegation::synchingCalendar_versionStringForObject(JKWSynchingCalendar*, NSObject* object) {
    return object ? cast<NSString>(_taskIdToCalVersion->objectForKey(object)) : nullptr;
}

Ref<NSData> TQMDelegation::synchingCalendar_icsDataForObject(JKWSynchingCalendar*, NSObject* object) {
    TQMTask* task = taskForKey(object);
    auto* uid = object ? cast<NSString>(_taskIdToCalUId->objectForKey(object)) : nullptr;
    // Without the action or its unique name there is nothing to write, and the calendar gets null.
    if (!task || !uid)
        return nullptr;
    Ref<JKWMutableCalObject> todo = make<JKWMutableCalObject>(NS("VTODO"), false);
    auto dateOf = [&](NSString* key) {
        id value = task->valueForKey(key);
        // The date is returned as an owning reference because the local value that holds it ends
        // with the lambda.
        return Ref<NSDate>(cast<NSDate>(value.get()));
    };
    if (Ref<NSDate> start = dateOf(TQMDateToStartKey))
        todo->appendKey_datetimeValue(NS("DTSTART"), start);
    if (Ref<NSDate> due = dateOf(TQMDateDueKey))
        todo->appendKey_datetimeValue(NS("DUE"), due);
    // A to-do needs its stamp, which is also the version the calendar compares.
    Ref<NSDate> stamp = dateOf(TQMDateModifiedKey);
    // An action without a modification date is stamped with the present time, so that the to-do
    // still carries a stamp and a version can be recorded for it.
    if (!stamp)
        stamp = make<NSDate>();
    todo->appendKey_datetimeValue(NS("DTSTAMP"), stamp);
    todo->appendKey_stringValue(NS("UID"), uid);
    id name = task->valueForKey(TQMNameKey);
    // The summary is written even when the action has no name, as an empty text.
    todo->appendKey_stringValue(NS("SUMMARY"), cast<NSString>(name.get()) ? cast<NSString>(name.get()) : NS(""));
    // The completion date alone decides the status: with one the to-do is COMPLETED and carries
    // that date, without one it is NEEDS-ACTION.
    if (Ref<NSDate> completed = dateOf(TQMDateCompletedKey)) {
        todo->appendKey_stringValue(NS("STATUS"), NS("COMPLETED"));
        todo->appendKey_datetimeValue(NS("COMPLETED"), completed);
    } else {
        todo->appendKey_stringValue(NS("STATUS"), NS("NEEDS-ACTION"));
    }
    id note = task->plainTextNote();
    if (auto* noteText = cast<NSString>(note.get()); noteText && noteText->length() > 0)
        todo->appendKey_stringValue(NS("DESCRIPTION"), noteText);
    // What is written is the version the next fetch will find, so it is not read back as a change.
    recordVersion(object, icsDateString(stamp));
    return todo->icsData();
}

void TQMDelegation::_setTask_fromCalObject(TQMTask* task, JKWCalObject* data) {
    if (!task || !data)
        return;
    // The dates are gathered first and set after the loop, because a due date can come from a DUE
    // line or be worked out from the start and a duration.
    Ref<NSDate> start, due;
    // Reading begins at the first line again, whatever was read from the object before.
    data->reset();
    while (data->nextLine()) {
        NSString* key = data->key();
        NSString* value = data->value();
        if (!key || !value)
            continue;
        // Reading stops at the end of the to-do, so the lines of whatever follows it do not
        // overwrite what was found.
        if (isString(key, "END") && isString(value, "VTODO"))
            break;
        bool fullDay = false;
        if (isString(key, "DTSTART")) {
            if (Ref<NSDate> date = data->valueAsDateIsFullDay(&fullDay))
                start = date;
        } else if (isString(key, "DUE")) {
            if (Ref<NSDate> date = data->valueAsDateIsFullDay(&fullDay))
                due = date;
        } else if (isString(key, "DURATION")) {
            // A duration counts from the start; without one it says nothing.
            Ref<NSDateComponents> length = JKWCalObject::icalDurationAsDateComponents(value);
            // The calendar does the adding in its own units: a start on 1 March at 9:00 with the
            // duration "P1D" gives a due date of 2 March at 9:00.
            if (start && length)
                if (Ref<NSDate> end = NSCalendar::currentCalendar()->dateByAddingComponents_toDate_options(length, start, 0))
                    due = end;
        } else if (isString(key, "SUMMARY")) {
            task->setName(TQMNameFromOutsideText(value));
        } else if (isString(key, "DESCRIPTION")) {
            task->setPlainTextNote(TQMNoteFromOutsideText(value));
        } else if (isString(key, "COMPLETED")) {
            if (Ref<NSDate> date = data->valueAsDateIsFullDay(&fullDay))
                task->setDateCompleted(date);
        }
    }
    // Only dates that were found are set, so a line that is missing or cannot be read leaves the
    // action's own date as it is.
    if (start)
        task->setDateToStart(start);
    if (due)
        task->setDateDue(due);
}

Ref<NSObject> TQMDelegation::synchingCalendar_newObjectNamed_versionString_data(JKWSynchingCalendar*, NSString* name,
                                                                                NSString* version, JKWCalObject* data) {
    TQMEditingContext* context = editingContext();
    if (!context || !name)
        return nullptr;
    // A to-do that is new in the calendar becomes an action in the inbox.
    Ref<TQMTask> task = TQMTask::createInboxInEditingContext(context);
    if (!task)
        return nullptr;
    _setTask_fromCalObject(task, data);
    Ref<NSString> key = task->persistentIdentifier();
    if (!key)
        return nullptr;
    // Both maps are filled before the key is returned, because the calendar uses that key from now
    // on to ask for the unique name and the version.
    recordVersion(key, version);
    _taskIdToCalUId->setObject_forKey(name, key);
    return key;
}

void TQMDelegation::synchingCalendar_updateForObject_versionString_data(JKWSynchingCalendar*, NSObject* object,
                                                                        NSString* version, JKWCalObject* data) {
    // If the action is gone, its version is left alone too. The next publish finds no action for
    // the key and deletes the to-do.
    if (TQMTask* task = taskForKey(object)) {
        _setTask_fromCalObject(task, data);
        recordVersion(object, version);
    }
}

void TQMDelegation::synchingCalendar_deletionForObject(JKWSynchingCalendar*, NSObject* object) {
    // The strong reference keeps the action alive until the deletion is done and any failure is
    // logged.
    if (Ref<TQMTask> task = taskForKey(object)) {
        task->recursivelyDisassociateFromProject();
        Ref<NSError> error;
        if (!editingContext()->deleteObject_error(task, &error))
            NSLog(NS("Error deleting task: %@"), error ? error->description() : Ref<NSString>(NS("unknown error")));
    }
    // The key is forgotten even when the action was missing or could not be deleted. The to-do no
    // longer exists, and a key left behind would make the next publish try to write or delete it.
    forgetKey(object);
}

void TQMDelegation::synchingCalendar_didInsert_versionString(JKWSynchingCalendar*, NSObject* object,
                                                             NSString* version) {
    // The version was already recorded when the data was built. The one reported here replaces it,
    // unless it is null.
    recordVersion(object, version);
}

void TQMDelegation::synchingCalendar_didUpdate_versionString(JKWSynchingCalendar*, NSObject* object,
                                                             NSString* version) {
    recordVersion(object, version);
}

void TQMDelegation::synchingCalendar_didDelete(JKWSynchingCalendar*, NSObject* object) { forgetKey(object); }

void TQMDelegation::synchingCalendar_failedSavingObject_withError(JKWSynchingCalendar*, NSObject* object,
                                                                  NSError* error) {
    // The flag stays set until the save completes, so one failed object is enough to hold back the
    // sync time for the whole save.
    _saveFailed = true;
    NSLog(NS("failed modification of %@, error: %@"), object ? object->description() : Ref<NSString>(NS("the calendar")),
          error ? error->description() : Ref<NSString>(NS("unknown error")));
}

void TQMDelegation::synchingCalendar_requiresAuthentication(JKWSynchingCalendar*,
                                                            NSURLAuthenticationChallenge* challenge) {
    NSLog(NS("Delegation calendar %@ asks for a password, which delegation does not hold; the request is cancelled"),
          _url ? _url->absoluteString() : NS("(no URL)"));
    // Cancelling answers the challenge, so the request ends with an error and does not go on
    // waiting for a password.
    if (challenge && challenge->sender())
        challenge->sender()->cancelAuthenticationChallenge(challenge);
}

void TQMDelegation::synchingCalendarCompletedCheckForExternalChanges_changes(JKWSynchingCalendar* calendar,
                                                                            bool changes) {
    // When the calendar has changed outside, the pending changes are dropped and not written over
    // it. They are not lost: the sync time has not moved, so the next publish finds the same
    // actions modified after it.
    if (changes)
        calendar->resetChanges();
    else
        calendar->saveChanges();
}

void TQMDelegation::synchingCalendarCompletedFetchExternalChanges_withError(JKWSynchingCalendar*, NSError* error) {
    // After a failed fetch nothing is published, since the state of the calendar is not known. The
    // file is still written, to keep the mappings and versions that earlier callbacks may have
    // changed.
    if (error)
        saveLoggingFailure();
    else
        performPublish();
}

void TQMDelegation::synchingCalendarCompletedSave(JKWSynchingCalendar* calendar) {
    // A failed write keeps the sync time, so that what changed since is published again.
    if (!std::exchange(_saveFailed, false)) {
        // The written changes are no longer pending; the keys of deleted to-dos go with them, so
        // that they are not deleted again at every publish.
        if (NSSet* deleted = calendar->deleteSet()) {
            // The keys are taken as an array first, because forgetKey removes entries from the map
            // during the loop.
            Ref<NSArray> keys = _taskIdToCalUId->allKeys();
            for (NSUInteger index = 0; index < keys->count(); ++index) {
                NSObject* key = keys->objectAtIndex(index);
                // The delete set holds unique names and not action identifiers, so each key is
                // compared through the name it maps to.
                if (deleted->containsObject(_taskIdToCalUId->objectForKey(key)))
                    forgetKey(key);
            }
        }
        // The reset has to wait until the delete set has been read above. The sync time moves only
        // here, after a save without failures.
        calendar->resetChanges();
        _lastSyncTime = make<NSDate>();
    }
    // The file is written after a failed save too, because versions may have been recorded for the
    // objects that did get through.
    saveLoggingFailure();
}

TQMDelegation* delegation(TQMTask* self) {
    if (!self)
        return nullptr;
    NSMutableArray* delegations = TQMDelegation::activeDelegations();
    // The first delegation in list order that knows the action is the answer, even if another one
    // knows it as well. The first call may read the list from the file.
    for (NSUInteger index = 0; index < delegations->count(); ++index) {
        auto* candidate = cast<TQMDelegation>(delegations->objectAtIndex(index));
        if (candidate && candidate->isDelegationForTask(self))
            return candidate;
    }
    return nullptr;
}
