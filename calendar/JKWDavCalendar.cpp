/*
 * Keeps a calendar in step with a CalDAV collection through requests answered by callbacks. Each
 * request carries a context that returns with its answer: a constant for the steps of a check, a
 * fetch or the end of a save, and the object's name for a single write. The callbacks choose the
 * next step by it. A fetch goes from CTag to entity tags to contents and stops as soon as nothing
 * is left to do; a save queues all its writes and lets _checkForSaveCompletion find out which
 * answer was the last.
 */
#include "calendar/JKWDavCalendar.h"

#include "calendar/JKWCalObject.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/URLLoading/NSURL+Resolving.h"

VORN_DEFINE_CLASS(JKWDavCalendar, JKWSynchingCalendar)

Ref<NSString> JKWDavUniqueNameForHref(NSString* href) {
    // The base URL lets an href that is only a path be parsed, and its host is dropped again:
    // /cal/ab.ics gives the name ab, with or without a server in front.
    Ref<NSURL> url = NSURL_Resolving::URLWithString_relativeToURL(href, NSURL::URLWithString(NS("http://host/")));
    NSString* path = url ? url->path() : nullptr;
    if (!path)
        return nullptr;
    return stringByDeletingPathExtension(lastPathComponent(path));
}

Ref<JKWDavCalendar> JKWDavCalendar::initWithDavConnection(JKWDavConnection* connection) {
    auto calendar = make<JKWDavCalendar>();
    calendar->_connection = connection;
    connection->setDelegate(calendar.get());
    return calendar;
}

JKWDavCalendar::~JKWDavCalendar() {
    if (_connection) {
        // The connection may outlive the calendar through other references, so it must neither go
        // on working for it nor keep a pointer to it.
        _connection->cancel();
        _connection->setDelegate(nullptr);
    }
}

bool JKWDavCalendar::isEqualToCalendar(JKWSynchingCalendar* other) {
    auto* calendar = cast<JKWDavCalendar>(other);
    // Two calendars are equal when they show the same collection, whatever their tags or pending
    // changes. Without a connection or a URL the answer is false, even for the calendar itself.
    return calendar && _connection && calendar->_connection && _connection->URL() &&
           _connection->URL()->isEqual(calendar->_connection->URL());
}

NSString* JKWDavCalendar::calendarName() { return _connection ? _connection->name() : nullptr; }

void JKWDavCalendar::cancel() {
    if (_connection)
        _connection->cancel();
}

void JKWDavCalendar::checkForExternalChanges() {
    // The flag covers checks and fetches alike: while one is running, a further call is dropped
    // without a report.
    if (_isChecking)
        return;
    // With no stored tag there is nothing to compare the server's with, so no request is sent and
    // no change is reported.
    if (!_cTag) {
        reportCheckCompleted(false);
        return;
    }
    _isChecking = true;
    _connection->reportCTagWithContext(JKWDavCalendarCheckCTagContext);
}

void JKWDavCalendar::fetchExternalChanges() {
    if (_isChecking)
        return;
    _isChecking = true;
    _connection->reportCTagWithContext(JKWDavCalendarFetchCTagContext);
}

void JKWDavCalendar::calDavConnection_didReceiveCTag_context(JKWDavConnection*, NSString* cTag, NSObject* context) {
    if (context == JKWDavCalendarCheckCTagContext) {
        // An answer without a tag counts as a change, since nothing shows that the collection is
        // still the same.
        reportCheckCompleted(!(cTag && cTag->isEqual(_cTag)));
    } else if (context == JKWDavCalendarFetchCTagContext) {
        // An equal tag spares the whole listing. A null one never counts as equal, so a server
        // that offers no CTag is listed at every fetch.
        if (cTag && cTag->isEqual(_cTag)) {
            reportFetchCompleted(nullptr);
            return;
        }
        _cTag = cTag;
        JKWSynchingCalendarDelegate* owner = delegate();
        Ref<NSDate> earliest = owner ? owner->synchingCalendarEarliestDate(this) : nullptr;
        Ref<NSDate> latest = owner ? owner->synchingCalendarLatestDate(this) : nullptr;
        _connection->reportEvents_includingContents_fromDate_toDate_context(
            !_getToDos, false, earliest, latest, JKWDavCalendarFindServerChangesContext);
    } else if (context == JKWDavCalendarFinishedSavingContext) {
        // The writes of the save changed the collection's tag. Storing the new one keeps the next
        // check from taking them for changes made elsewhere.
        _cTag = cTag;
        endSave();
    }
}

void JKWDavCalendar::calDavConnection_didReceiveEventsWithETags_andContents_context(JKWDavConnection*,
                                                                                    NSDictionary* eTags,
                                                                                    NSDictionary* contents,
                                                                                    NSObject* context) {
    if (context == JKWDavCalendarFindServerChangesContext)
        _findServerChangesForEventsWithEtags(eTags);
    else if (context == JKWDavCalendarFetchServerUpdatesContext)
        _handleServerUpdatesForEventsWithEtags_contents(eTags, contents);
}

void JKWDavCalendar::_findServerChangesForEventsWithEtags(NSDictionary* eTags) {
    auto seen = NSMutableSet::set();
    auto toFetch = NSMutableArray::array();
    JKWSynchingCalendarDelegate* owner = delegate();
    for (const auto& entry : *eTags) {
        auto* href = cast<NSString>(entry.key);
        Ref<NSString> name = JKWDavUniqueNameForHref(href);
        if (!name)
            continue;
        if (NSObject* object = objectNamed(name)) {
            Ref<NSString> known = owner ? owner->synchingCalendar_versionStringForObject(this, object) : nullptr;
            // An object known as "e1" and listed as "e2" is fetched, one still listed as "e1" is
            // not. Without a known version the comparison fails and the object is fetched too.
            if (!entry.value->isEqual(known))
                toFetch->addObject(href);
            seen->addObject(name);
        } else {
            toFetch->addObject(href);
        }
    }
    // The listing alone tells what is gone, so deletions are settled before the early return and
    // also happen when nothing has to be fetched.
    deleteObjectsNotSeen(seen);
    if (toFetch->count() == 0) {
        reportFetchCompleted(nullptr);
        return;
    }
    _connection->multigetEventsForAddresses_context(toFetch, JKWDavCalendarFetchServerUpdatesContext);
}

void JKWDavCalendar::_handleServerUpdatesForEventsWithEtags_contents(NSDictionary* eTags, NSDictionary* contents) {
    JKWSynchingCalendarDelegate* owner = delegate();
    for (const auto& entry : *contents) {
        auto* href = cast<NSString>(entry.key);
        auto* text = cast<NSString>(entry.value);
        Ref<NSString> name = JKWDavUniqueNameForHref(href);
        if (!name || !text || !owner)
            continue;
        std::string bytes = text->UTF8String();
        auto reader = make<JKWCalObject>(NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size())));
        // Tags and contents share their hrefs as keys, which is how a text finds its version. The
        // delegate gets null where the answer held no tag for the text.
        auto* eTag = cast<NSString>(eTags->objectForKey(href));
        if (NSObject* object = objectNamed(name)) {
            owner->synchingCalendar_updateForObject_versionString_data(this, object, eTag, reader);
        } else if (Ref<NSObject> created =
                       owner->synchingCalendar_newObjectNamed_versionString_data(this, name, eTag, reader)) {
            fileObject_underName(created, name);
        }
    }
    reportFetchCompleted(nullptr);
}

void JKWDavCalendar::saveChanges() {
    _isSaving = true;
    JKWSynchingCalendarDelegate* owner = delegate();
    auto dataFor = [&](NSString* name) -> Ref<NSData> {
        NSObject* object = objectNamed(name);
        return owner && object ? owner->synchingCalendar_icsDataForObject(this, object) : nullptr;
    };
    // Copies: the sets shrink as the server confirms each write.
    Ref<NSArray> inserts = insertSet() ? insertSet()->allObjects() : nullptr;
    Ref<NSArray> updates = updateSet() ? updateSet()->allObjects() : nullptr;
    Ref<NSArray> deletes = deleteSet() ? deleteSet()->allObjects() : nullptr;
    for (NSUInteger index = 0; inserts && index < inserts->count(); ++index) {
        auto* name = cast<NSString>(inserts->objectAtIndex(index));
        // The name serves as resource name and as context, from which the callbacks find the
        // object and its entry in the pending set.
        _connection->createResource_withName_context(dataFor(name), name, name);
    }
    for (NSUInteger index = 0; updates && index < updates->count(); ++index) {
        auto* name = cast<NSString>(updates->objectAtIndex(index));
        _connection->updateResource_withName_andETag_context(dataFor(name), name, nullptr, name);
    }
    for (NSUInteger index = 0; deletes && index < deletes->count(); ++index) {
        auto* name = cast<NSString>(deletes->objectAtIndex(index));
        _connection->deleteResourceWithName_andETag_context(name, nullptr, name);
    }
    // With nothing pending no answer will ever arrive, so the save has to be moved on from here: 0
    // errors are not fewer than 0 pending names, and the request for the CTag goes out.
    _checkForSaveCompletion();
}

void JKWDavCalendar::calDavConnection_didCreateResourceWithETag_context(JKWDavConnection*, NSString* eTag,
                                                                        NSObject* context) {
    auto* name = cast<NSString>(context);
    if (JKWSynchingCalendarDelegate* owner = delegate())
        owner->synchingCalendar_didInsert_versionString(this, objectNamed(name), eTag);
    // The name has to leave the set before the check below, which would otherwise still count this
    // write as open.
    removePendingName(mutableInsertSet(), name);
    _checkForSaveCompletion();
}

void JKWDavCalendar::calDavConnection_didUpdateResourceWithETag_context(JKWDavConnection*, NSString* eTag,
                                                                        NSObject* context) {
    auto* name = cast<NSString>(context);
    if (JKWSynchingCalendarDelegate* owner = delegate())
        owner->synchingCalendar_didUpdate_versionString(this, objectNamed(name), eTag);
    removePendingName(mutableUpdateSet(), name);
    _checkForSaveCompletion();
}

void JKWDavCalendar::calDavConnectionDidDeleteResource_context(JKWDavConnection*, NSObject* context) {
    auto* name = cast<NSString>(context);
    // Keeps the object alive through the delegate call and until its name is forgotten, even if
    // the delegate lets go of it.
    Ref<NSObject> object(objectNamed(name));
    if (JKWSynchingCalendarDelegate* owner = delegate())
        owner->synchingCalendar_didDelete(this, object);
    removePendingName(mutableDeleteSet(), name);
    // Gone from the server, so no later fetch reports it gone again.
    forgetObjectNamed(name);
    _checkForSaveCompletion();
}

void JKWDavCalendar::calDavConnection_requestDidFail_context(JKWDavConnection*, NSError* error, NSObject* context) {
    if (context == JKWDavCalendarCheckCTagContext) {
        reportCheckCompleted(false);
    } else if (context == JKWDavCalendarFetchCTagContext || context == JKWDavCalendarFindServerChangesContext ||
               context == JKWDavCalendarFetchServerUpdatesContext) {
        reportFetchCompleted(error);
    } else if (context == JKWDavCalendarFinishedSavingContext) {
        reportSaveFailed(context, error);
        endSave();
    } else if (_isSaving) {
        // The context is the name of the refused object. It stays in its pending set, so the next
        // save sends it again.
        reportSaveFailed(context, error);
        ++_errorCount;
        _checkForSaveCompletion();
    }
}

void JKWDavCalendar::_checkForSaveCompletion() {
    // A success removes a name and a failure raises _errorCount, so all answers are in once the
    // errors equal the names left. Of two inserts with one refused, the success leaves 0 errors
    // against 1 name and the save waits; the refusal makes it 1 against 1 and the save ends.
    NSUInteger pending = (insertSet() ? insertSet()->count() : 0) + (updateSet() ? updateSet()->count() : 0) +
                         (deleteSet() ? deleteSet()->count() : 0);
    if (!_isSaving || _errorCount < pending)
        return;
    // The stored CTag is left as it was, so if other writes went through, the next fetch sees a
    // different tag and lists the collection.
    if (_errorCount) {
        endSave();
        return;
    }
    _connection->reportCTagWithContext(JKWDavCalendarFinishedSavingContext);
}

void JKWDavCalendar::endSave() {
    // Cleared before the report, so that a save started by the delegate in reply counts from zero.
    _errorCount = 0;
    reportSaveCompleted();
}
