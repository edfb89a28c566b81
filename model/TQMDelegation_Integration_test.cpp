// Delegation against the scripted calendar server of the calendar tests: to-dos of a shared
// calendar file come in as inbox actions, local changes go back as to-dos that a plain URL
// calendar reads, a gone action leaves the file, and a password request is cancelled.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "calendar/JKWURLCalendar.h"
#include "calendar/TestSupport/CalDAVRecorder.h"
#include "calendar/TestSupport/ScriptedCalDAVServer.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "model/TQMDelegation.h"
#include "model/TQMTask+Delegation.h"
#include "model/TestSupport/TQMApplicationStoreTest.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/NSURL.h"

using caldav_test::runUntil;
using caldav_test::scriptedServer;
using namespace tqm_test;

namespace {

std::string text(NSObject* value) {
    auto* string = cast<NSString>(value);
    return string ? string->UTF8String() : std::string("<none>");
}

// Python's iCalendar library, over HTTP: "put URL" writes two to-dos made by the library to the
// URL; "get URL" reads the file there and prints each to-do as UID|SUMMARY|STATUS|DTSTART|DUE|
// COMPLETED|DESCRIPTION, dates in UTC, sorted by UID.
const char* const kICalendarOracle = R"python(
import sys, urllib.request
sys.path.append('/usr/lib/python3/dist-packages')
from datetime import datetime, date, timedelta, timezone
import icalendar
def put(url):
    cal = icalendar.Calendar()
    cal.add('prodid', '-//oracle//EN')
    cal.add('version', '2.0')
    one = icalendar.Todo()
    one.add('uid', 'py-1')
    one.add('dtstamp', datetime(2025, 2, 1, tzinfo=timezone.utc))
    one.add('summary', 'From Python, with a comma')
    one.add('dtstart', datetime(2025, 3, 1, 9, 0, tzinfo=timezone.utc))
    one.add('duration', timedelta(hours=2))
    one.add('description', 'line one\nline two')
    two = icalendar.Todo()
    two.add('uid', 'py-2')
    two.add('dtstamp', datetime(2025, 2, 1, tzinfo=timezone.utc))
    two.add('summary', 'Done already')
    two.add('due', datetime(2025, 3, 5, 17, 0, tzinfo=timezone.utc))
    two.add('status', 'COMPLETED')
    two.add('completed', datetime(2025, 3, 4, 12, 0, tzinfo=timezone.utc))
    cal.add_component(one)
    cal.add_component(two)
    request = urllib.request.Request(url, data=cal.to_ical(), method='PUT')
    urllib.request.urlopen(request).read()
    print('ok')
def text(component, key):
    if key not in component:
        return ''
    value = component.decoded(key)
    if isinstance(value, datetime):
        return value.astimezone(timezone.utc).strftime('%Y%m%dT%H%M%SZ')
    if isinstance(value, bytes):
        value = value.decode()
    return str(value).replace('\n', '\\n')
def get(url):
    cal = icalendar.Calendar.from_ical(urllib.request.urlopen(url).read())
    rows = ['|'.join(text(todo, key) for key in ('UID', 'SUMMARY', 'STATUS', 'DTSTART', 'DUE', 'COMPLETED',
                                                 'DESCRIPTION'))
            for todo in cal.walk('VTODO')]
    for row in sorted(rows):
        print(row)
for line in sys.stdin:
    command, url = line.split()
    put(url) if command == 'put' else get(url)
)python";

class TQMDelegation_Integration : public TQMApplicationStoreTest {
protected:
    // One fetch and publish, waiting for the save (or the failed fetch's file write).
    void sync(TQMDelegation* delegation) {
        // The reference keeps the old date alive through the wait. Otherwise a new date could be
        // allocated at the same address, and the pointer comparison below would miss the change.
        Ref<NSDate> before = delegation->lastSyncTime();
        delegation->performUpdate();
        // Compares identity, not value, so a sync that ends with an equal time still counts;
        // before the first sync the old value is null. A failed assertion leaves only this helper,
        // and the calling test goes on.
        ASSERT_TRUE(runUntil([&] { return delegation->lastSyncTime() != before.get(); }));
    }

    // The summaries of the to-dos in the server's file, read by a calendar of its own.
    std::vector<std::string> summariesOnServer(const char* path) {
        // Reading through a second calendar shows what really reached the server, not what the
        // delegation's own calendar holds in memory.
        caldav_test::Recorder recorder;
        Ref<JKWURLCalendar> reader = JKWURLCalendar::initWithURL(scriptedServer().url(path));
        reader->setDelegate(&recorder);
        reader->fetchExternalChanges();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // a result.
        EXPECT_TRUE(runUntil([&] { return recorder.fetches > 0; }));
        // The recorder lives on this stack frame, so the calendar lets go of it before the frame
        // ends.
        reader->setDelegate(nullptr);
        std::vector<std::string> summaries;
        for (const auto& [uid, summary] : recorder.summaries)
            summaries.push_back(summary);
        // The recorder pairs each summary with its UID; sorting by summary frees the expectations
        // from the order it holds them in.
        std::sort(summaries.begin(), summaries.end());
        return summaries;
    }

    std::vector<std::string> inboxNames() {
        std::vector<std::string> names;
        // Looks at the whole store, so the tests' exact lists also show that no to-do came in
        // twice and that no other inbox action exists.
        Ref<NSMutableArray> tasks = fetch(TQMTaskEntityName);
        for (NSObject* task : *tasks)
            if (TQMTask::inInbox(task))
                names.push_back(text(task->valueForKey(TQMNameKey)));
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(TQMDelegation_Integration, ToDosComeInAndChangesGoOut) {
    const char* path = "/ics/delegated.ics";
    // Delegations are shared by the whole process and looked up by URL, so each test uses a path
    // of its own and does not pick up another's sync time and keys.
    TQMDelegation* shared = TQMDelegation::delegationForURL(scriptedServer().url(path));
    EXPECT_EQ(TQMDelegation::delegationForURL(scriptedServer().url(path)), shared);
    sync(shared);
    // The server's new file holds the to-dos "a" and "b", summaries "A" and "B".
    EXPECT_EQ(inboxNames(), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(shared->taskIdToCalUId()->count(), 2u);
    EXPECT_EQ(summariesOnServer(path), (std::vector<std::string>{"A", "B"}));
    // Saves the actions the fetch brought in before they are edited, so that the rename and the
    // deletion below are changes to stored actions.
    ASSERT_TRUE(context->saveWithDate_error(NSDate::dateWithTimeIntervalSinceNow(1), nullptr));

    // Renamed and completed here, the action goes out; a deleted one leaves the file.
    TQMTask* renamed = nullptr;
    // The loop tells the two actions apart by name, since the order of the fetch is not relied on.
    // Whatever is not named "A" lands here, and the check after the loop catches either one left
    // null.
    TQMTask* removed = nullptr;
    Ref<NSMutableArray> tasks = fetch(TQMTaskEntityName);
    for (NSObject* object : *tasks) {
        auto* task = cast<TQMTask>(object);
        EXPECT_EQ(delegation(task), shared);
        (text(task->valueForKey(TQMNameKey)) == "A" ? renamed : removed) = task;
    }
    ASSERT_TRUE(renamed && removed);
    renamed->setName(NS("Alpha"));
    renamed->setDateCompleted(NSDate::dateWithTimeIntervalSinceNow(0));
    // The delegation is not told of the deletion. The next publish finds a remembered key without
    // an action and records the to-do's deletion from that.
    ASSERT_TRUE(context->deleteObject_error(removed, nullptr));
    // Publishing picks the actions changed since the last sync. A date two seconds ahead lies
    // after that sync and after the previous save, however fast the test runs.
    ASSERT_TRUE(context->saveWithDate_error(NSDate::dateWithTimeIntervalSinceNow(2), nullptr));
    sync(shared);
    // One entry proves three things: the rename replaced "A" instead of adding a to-do, completing
    // an action keeps its to-do in the file, and the deleted action's "B" is gone.
    EXPECT_EQ(summariesOnServer(path), (std::vector<std::string>{"Alpha"}));
    EXPECT_EQ(shared->taskIdToCalUId()->count(), 1u) << "the deleted action's key is gone";

    // The delegation file holds what the next start needs.
    Ref<NSMutableArray> stored = TQMDelegation::delegationsWithContentsOfURL(TQMDelegation::infoURL());
    // The file describes every active delegation, which may be more than this one, so the entry is
    // searched for by URL.
    bool found = false;
    for (NSObject* entry : *stored) {
        auto* read = cast<TQMDelegation>(entry);
        if (!read->url() || !read->url()->isEqual(shared->url()))
            continue;
        found = true;
        EXPECT_TRUE(read->taskIdToCalUId()->objectForKey(renamed->persistentIdentifier()));
        EXPECT_TRUE(read->lastSyncTime());
        // The stored caching string is the one the calendar is made with after a restart, so it
        // has to match what the live calendar holds now.
        EXPECT_EQ(text(read->propertyList()->objectForKey(NS("etag"))), text(shared->calendar()->cachingString()));
    }
    EXPECT_TRUE(found);
}

TEST_F(TQMDelegation_Integration, APasswordRequestIsCancelledAndTheFetchFails) {
    Ref<NSURL> url = scriptedServer().url("/basic/ics/guarded.ics");
    TQMDelegation* shared = TQMDelegation::delegationForURL(url);
    ::unlink(TQMDelegation::infoURL()->path()->UTF8String().c_str());
    shared->performUpdate();
    // sync() does not fit here, as it waits for a new sync time and a failed fetch sets none. The
    // failed fetch does write the delegation file, so the return of the file unlinked above marks
    // the end.
    ASSERT_TRUE(runUntil([&] { return access(TQMDelegation::infoURL()->path()->UTF8String().c_str(), F_OK) == 0; }));
    EXPECT_FALSE(shared->lastSyncTime()) << "nothing was published";
    EXPECT_EQ(inboxNames(), std::vector<std::string>{});
    // Proves that the request reached the server; without this, the empty inbox would also pass if
    // nothing had been fetched. A result of 0 from find means the line begins with the text.
    bool asked = false;
    for (const std::string& line : caldav_test::requestsSeenBy(scriptedServer()))
        asked = asked || line.find("GET /basic/ics/guarded.ics | none") == 0;
    EXPECT_TRUE(asked);
}

TEST_F(TQMDelegation_Integration, PythonsICalendarReadsOurToDosAndWeReadItsOwn) {
    const char* path = "/ics/python.ics";
    std::string url = text(scriptedServer().url(path)->absoluteString());
    int status = 0;
    ASSERT_EQ(vorn_test::runPython(kICalendarOracle, {"put " + url}, &status), std::vector<std::string>{"ok"});
    ASSERT_EQ(status, 0) << "python3 with the icalendar package must run";

    TQMDelegation* shared = TQMDelegation::delegationForURL(scriptedServer().url(path));
    sync(shared);
    EXPECT_EQ(inboxNames(), (std::vector<std::string>{"Done already", "From Python, with a comma"}));
    Ref<NSMutableArray> tasks = fetch(TQMTaskEntityName);
    for (NSObject* object : *tasks) {
        auto* task = cast<TQMTask>(object);
        // A missing date gives an empty string. Present dates are compared as UTC iCalendar text,
        // the same form the Python side prints.
        auto date = [&](NSString* key) {
            id value = task->valueForKey(key);
            return value ? text(icsDateString(cast<NSDate>(value.get()))) : std::string();
        };
        if (text(task->valueForKey(TQMNameKey)) == "Done already") {
            EXPECT_EQ(date(TQMDateDueKey), "20250305T170000Z");
            EXPECT_EQ(date(TQMDateCompletedKey), "20250304T120000Z");
        } else {
            EXPECT_EQ(date(TQMDateToStartKey), "20250301T090000Z");
            // The library wrote no DUE, only DTSTART 09:00 and a duration of two hours, so the due
            // date has to be worked out as 11:00.
            EXPECT_EQ(date(TQMDateDueKey), "20250301T110000Z") << "the start plus the duration";
            EXPECT_EQ(text(task->plainTextNote()), "line one\nline two");
            // A semicolon must be escaped in iCalendar text, so this name tests the escaping on
            // the way out; the row read back below must show it plain.
            task->setName(NS("Renamed; here"));
        }
    }
    ASSERT_TRUE(context->saveWithDate_error(NSDate::dateWithTimeIntervalSinceNow(1), nullptr));
    sync(shared);

    // An empty column is a property the to-do lacks: COMPLETED for py-1, DTSTART and DESCRIPTION
    // for py-2. DUE of py-1 now stands in the file as 11:00, and its status is NEEDS-ACTION
    // although the library gave none. The oracle prints a line break as a backslash and an n.
    EXPECT_EQ(vorn_test::runPython(kICalendarOracle, {"get " + url}, &status),
              (std::vector<std::string>{
                  "py-1|Renamed; here|NEEDS-ACTION|20250301T090000Z|20250301T110000Z||line one\\nline two",
                  "py-2|Done already|COMPLETED||20250305T170000Z|20250304T120000Z|"}));
    EXPECT_EQ(status, 0);
}

TEST_F(TQMDelegation_Integration, ARefusedWriteKeepsTheSyncTime) {
    const char* path = "/ics/contested.ics";
    std::string url = text(scriptedServer().url(path)->absoluteString());
    TQMDelegation* shared = TQMDelegation::delegationForURL(scriptedServer().url(path));
    sync(shared);
    // Holding the date keeps its address from being reused, so the identity check at the end is
    // meaningful.
    Ref<NSDate> synced = shared->lastSyncTime();
    ASSERT_TRUE(synced);
    // Another writer replaces the file; our write, conditional on the text we read, is refused.
    int status = 0;
    ASSERT_EQ(vorn_test::runPython(kICalendarOracle, {"put " + url}, &status), std::vector<std::string>{"ok"});
    Ref<NSMutableArray> tasks = fetch(TQMTaskEntityName);
    cast<TQMTask>(tasks->objectAtIndex(0))->setName(NS("changed here"));
    ASSERT_TRUE(context->saveWithDate_error(NSDate::dateWithTimeIntervalSinceNow(1), nullptr));
    // The result is dropped on purpose: the call takes away the requests seen so far, so that the
    // first one in the next list comes from the publish.
    caldav_test::requestsSeenBy(scriptedServer());
    // Publishes directly, because performUpdate would first fetch the other writer's text, and the
    // write would then be conditional on the current file and succeed.
    shared->performPublish();
    ASSERT_TRUE(runUntil([&] { return !shared->calendar()->isSaving(); }));
    std::vector<std::string> seen = caldav_test::requestsSeenBy(scriptedServer());
    ASSERT_FALSE(seen.empty());
    // 412 is HTTP's "Precondition Failed", the answer to a conditional write whose condition no
    // longer holds.
    EXPECT_EQ(caldav_test::SeenRequest(seen.front()).status, "412");
    // Were the time moved forward, the renamed action would count as already exchanged and the
    // next publish would pass over it.
    EXPECT_EQ(shared->lastSyncTime(), synced.get()) << "the change is published again after the next fetch";
}
