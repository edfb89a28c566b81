/*
 * Stands in for the owner of a calendar, a principal or a connection, and turns their callbacks
 * into plain values a test can compare. A test starts an operation, spins the run loop with
 * runUntil until a counter moves, then reads the lists and last values the callbacks left. The
 * versions and summaries maps are the delegate's own store: incoming objects fill them, and they
 * supply the answers when a calendar asks for an object's version or text.
 */
#pragma once
// A delegate for the CalDAV and synching-calendar tests: it keeps its objects as plain unique
// names with a version and a summary each, writes them as VTODO text, and records every report
// it receives. Runs the current run loop until a condition holds.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "calendar/JKWCalObject.h"
#include "calendar/JKWDavConnection.h"
#include "calendar/JKWDavPrincipal.h"
#include "calendar/JKWSynchingCalendar.h"
#include "platform/Foundation/NSRunLoop.h"

namespace caldav_test {

// Null becomes "<null>", so a missing string can be compared and printed, and differs from an
// empty one.
inline std::string text(NSString* string) { return string ? string->UTF8String() : std::string("<null>"); }
inline Ref<NSString> string(const std::string& utf8) { return NSString::stringWithUTF8String(utf8); }

// Builds a calendar holding one to-do. The time stamp is fixed, so the same uid and summary give
// the same bytes.
inline Ref<NSData> todoText(const std::string& uid, const std::string& summary) {
    // iCalendar lines end in CR LF. The uid and summary are inserted without escaping, so tests
    // should pass text free of commas, semicolons, backslashes and line breaks.
    std::string ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:" + uid +
                      "\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:" + summary + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    return NSData::dataWithBytes_length(ics.data(), NSUIntegerFromSize(ics.size()));
}

// Runs the current run loop until the condition holds; false after the time limit, which is
// generous because the servers answer slowly while other suites load the machine.
inline bool runUntil(const std::function<bool()>& condition, double seconds = 90) {
    return NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
        NSDefaultRunLoopMode, condition, NSDate::dateWithTimeIntervalSinceNow(seconds));
}

// The summary of a component's text, read line by line.
inline std::string summaryOf(JKWCalObject* reader) {
    // The reader keeps a position, so it is rewound in case someone has read from it already. It
    // is left just after the first SUMMARY line, or at the end if there is none.
    reader->reset();
    while (reader->nextLine()) {
        if (reader->key() && reader->key()->isEqualToString(NS("SUMMARY")))
            return text(reader->value());
    }
    return "";
}

// An object here is simply the NSString of its unique name, which is why the callbacks cast to
// NSString. The lists grow across operations, so a test that wants the effect of one step clears
// them first.
class Recorder : public JKWSynchingCalendarDelegate, public JKWDavPrincipalDelegate, public JKWDavConnectionDelegate {
public:
    // Local objects: unique name to version and summary.
    std::map<std::string, std::string> versions;
    // Also the source of the text to be written: a test sets summaries["c"] = "C" before it
    // inserts "c".
    std::map<std::string, std::string> summaries;
    // The first three lists hold changes the calendar brings to the delegate; inserted, written
    // and removed hold its reports that a local change was carried out.
    std::vector<std::string> created, updated, deleted, inserted, written, removed, failedSaves, events;
    // Each keeps the latest report. A fetch or login without an error resets its own to null,
    // whereas saveError and requestError stay until the next failure.
    Ref<NSError> fetchError, loginError, requestError, saveError;
    // The context of every connection report, in the order of the reports.
    std::vector<std::string> contexts;
    // Free-busy periods from a principal and from a connection land in the same member, so the
    // later report replaces the earlier.
    Ref<NSArray> freeBusy, principalInfo;
    Ref<NSString> cTag, eTag;
    Ref<NSDictionary> eTags, contents;
    // What the delegate does once a save completed, as an owner clearing what was written.
    std::function<void()> onSave;
    // Counters only rise, so a test notes the value before starting an operation and waits until
    // it is exceeded. This also works when the reported result equals the previous one.
    int checks = 0, fetches = 0, saves = 0, logins = 0, connectionReports = 0, versionQuestions = 0;
    bool lastCheckFoundChanges = false;

    // Counts a connection report along with its context; a null context, or one that is not a
    // string, is kept as "<null>". Principal reports do not pass through here.
    void note(NSObject* context) {
        ++connectionReports;
        contexts.push_back(text(cast<NSString>(context)));
    }

    Ref<NSString> synchingCalendar_uniqueNameForObject(JKWSynchingCalendar*, NSObject* object) override {
        return cast<NSString>(object);
    }
    Ref<NSString> synchingCalendar_versionStringForObject(JKWSynchingCalendar*, NSObject* object) override {
        // Counted before the lookup, so questions about unknown objects count as well.
        ++versionQuestions;
        auto found = versions.find(text(cast<NSString>(object)));
        // Null tells the calendar that the object has no version yet, as for a name just inserted
        // by a test.
        return found == versions.end() ? nullptr : string(found->second);
    }
    Ref<NSData> synchingCalendar_icsDataForObject(JKWSynchingCalendar*, NSObject* object) override {
        std::string name = text(cast<NSString>(object));
        // A name without a summary gets an empty one, which the lookup also adds to the map.
        return todoText(name, summaries[name]);
    }
    Ref<NSObject> synchingCalendar_newObjectNamed_versionString_data(JKWSynchingCalendar*, NSString* name,
                                                                     NSString* version, JKWCalObject* data) override {
        created.push_back(text(name));
        // A null version is stored as the text "<null>", and a later version question then returns
        // that text, not null.
        versions[text(name)] = text(version);
        summaries[text(name)] = summaryOf(data);
        // The name itself becomes the object, and the calendar passes it back in later callbacks.
        return name;
    }
    void synchingCalendar_updateForObject_versionString_data(JKWSynchingCalendar*, NSObject* object,
                                                             NSString* version, JKWCalObject* data) override {
        std::string name = text(cast<NSString>(object));
        updated.push_back(name);
        versions[name] = text(version);
        summaries[name] = summaryOf(data);
    }
    void synchingCalendar_deletionForObject(JKWSynchingCalendar*, NSObject* object) override {
        // Only the name is noted; its version and summary stay in the maps.
        deleted.push_back(text(cast<NSString>(object)));
    }
    void synchingCalendar_didInsert_versionString(JKWSynchingCalendar*, NSObject* object, NSString* version) override {
        inserted.push_back(text(cast<NSString>(object)));
        // The version assigned by the save is kept, so the next version question returns it. The
        // summary needs no change, since it was the source of the text.
        versions[text(cast<NSString>(object))] = text(version);
    }
    void synchingCalendar_didUpdate_versionString(JKWSynchingCalendar*, NSObject* object, NSString* version) override {
        written.push_back(text(cast<NSString>(object)));
        versions[text(cast<NSString>(object))] = text(version);
    }
    void synchingCalendar_didDelete(JKWSynchingCalendar*, NSObject* object) override {
        removed.push_back(text(cast<NSString>(object)));
    }
    void synchingCalendar_failedSavingObject_withError(JKWSynchingCalendar*, NSObject* object, NSError* error) override {
        // A failure that concerns the whole calendar comes without an object and is listed as
        // "<calendar>", as when a URL calendar's single file is refused.
        failedSaves.push_back(object ? text(cast<NSString>(object)) : "<calendar>");
        saveError = error;
    }
    void synchingCalendarCompletedCheckForExternalChanges_changes(JKWSynchingCalendar*, bool changes) override {
        ++checks;
        lastCheckFoundChanges = changes;
    }
    void synchingCalendarCompletedFetchExternalChanges_withError(JKWSynchingCalendar*, NSError* error) override {
        ++fetches;
        fetchError = error;
    }
    void synchingCalendarCompletedSave(JKWSynchingCalendar*) override {
        // Counted before onSave runs, so the hook already sees this save included.
        ++saves;
        if (onSave)
            onSave();
    }

    void calDavPrincipal_loggedInWithError(JKWDavPrincipal*, NSError* error) override {
        ++logins;
        loginError = error;
    }
    void calDavPrincipal_foundPrincipalInfo_withContext(JKWDavPrincipal*, NSArray* info, NSObject*) override {
        principalInfo = info;
    }
    void calDavPrincipal_didReceiveFreebusy_withContext(JKWDavPrincipal*, NSArray* periods, NSObject*) override {
        freeBusy = periods;
    }

    void calDavConnection_didReceiveCTag_context(JKWDavConnection*, NSString* tag, NSObject* context) override {
        note(context);
        cTag = tag;
    }
    void calDavConnection_didReceiveEventsWithETags_andContents_context(JKWDavConnection*, NSDictionary* tags,
                                                                       NSDictionary* texts, NSObject* context) override {
        // The context is noted before the values are stored, and both happen within one callback,
        // so a wait on connectionReports finds the values in place.
        note(context);
        eTags = tags;
        contents = texts;
    }
    void calDavConnection_didReceiveFreebusy_context(JKWDavConnection*, NSArray* periods, NSObject* context) override {
        note(context);
        freeBusy = periods;
    }
    void calDavConnection_didCreateResourceWithETag_context(JKWDavConnection*, NSString* tag, NSObject* context) override {
        note(context);
        // Creating and updating a resource share eTag; a reply without a tag sets it to null and
        // so clears the previous one.
        eTag = tag;
    }
    void calDavConnection_didUpdateResourceWithETag_context(JKWDavConnection*, NSString* tag, NSObject* context) override {
        note(context);
        eTag = tag;
    }
    void calDavConnectionDidDeleteResource_context(JKWDavConnection*, NSObject* context) override { note(context); }
    void calDavConnection_requestDidFail_context(JKWDavConnection*, NSError* error, NSObject* context) override {
        note(context);
        requestError = error;
    }
};

}  // namespace caldav_test
