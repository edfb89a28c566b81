// Capture from a private Radicale server: to-dos put there by Python's caldav client (an
// independent client) become inbox actions and leave the server, unless they cannot be
// represented, the save fails or the list is missing; a to-do whose DELETE is still owed is
// deleted, not captured again, also after a real refusal; a crash before the save leaves the
// to-dos; and a capture cut short asks whether to go on.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "app/Forecast/TQMCalDavToInbox.h"
#include "app/Forecast/TestSupport/ForecastStoreTest.h"
#include "app/TestSupport/RecordingImporterDelegate.h"
#include "calendar/TestSupport/RadicaleServer.h"
#include "platform/EventKit/TestSupport/CalendarStoreFixture.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "sync/XMLSync/TestSupport/FaultProxy.h"

namespace forecast_test {
namespace {

using caldav_test::RadicaleServer;

// "make NAME ID COMPONENTS": a calendar; "put ID FILE": a to-do or event from a file;
// "left ID": the UIDs still on the server, sorted; "drop": every calendar of the user.
constexpr const char* CalDAVClient = R"(
import sys, caldav
client = caldav.DAVClient(sys.argv[1], username='alice', password='wonder land')
principal = client.principal()
command = sys.argv[2]
if command == 'make':
    principal.make_calendar(name=sys.argv[3], cal_id=sys.argv[4], supported_calendar_component_set=sys.argv[5].split(','))
elif command == 'put':
    calendar = principal.calendar(cal_id=sys.argv[3])
    calendar.save_event(open(sys.argv[4]).read()) if 'VEVENT' in open(sys.argv[4]).read() else calendar.save_todo(open(sys.argv[4]).read())
elif command == 'left':
    calendar = principal.calendar(cal_id=sys.argv[3])
    print(' '.join(sorted(str(todo.icalendar_component['UID']) for todo in calendar.todos(include_completed=True))))
elif command == 'drop':
    for calendar in principal.calendars():
        calendar.delete()
)";

// The UID doubles as the SUMMARY, so a captured task's name in inbox() and the UID reported by
// left() are the same word. Each property passed in lines must carry its own CRLF, because
// END:VTODO is appended directly after it.
std::string todo(const std::string& uid, const std::string& lines) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:" + uid +
           "\r\nDTSTAMP:20260301T000000Z\r\nSUMMARY:" + uid + "\r\n" + lines + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

// The importer, the user defaults and the server outlive a single test, so SetUp clears what an
// earlier test may have left in them, and TearDown cancels a capture that is still running. A test
// puts its lists and to-dos on the server through the Python client, runs a capture, then compares
// inbox() with left().
class CalDavCapture_Integration : public ForecastStoreTest {
protected:
    void SetUp() override {
        ForecastStoreTest::SetUp();
        // The CalDAV client's requests time out on the run loop's timers: the real clock runs here.
        Clock::setSource(nullptr);
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before the next line runs it.
        std::ofstream(scratch.path("client.py")) << CalDAVClient;
        // Calendars are dropped here rather than in TearDown, so a test starts with no lists even
        // when the one before it broke off.
        client("drop");
        setPreference(NS("CalDavEnabled"), tqm_test::yes());
        TQMCalDavToInbox::setServerURL(NSURL::URLWithString(NSString::stringWithUTF8String(RadicaleServer::shared().url("/"))));
        TQMCalDavToInbox::setCalDavUser(NS("alice"));
        preferences.noteChanged(NS("CalDavUsername"));
        TQMCalDavToInbox::setCalDavPassword(NS("wonder land"));
        // A mark left by another test would make the first capture ask or report a cancellation
        // instead of signing in, and a leftover owed deletion could keep a to-do from being
        // captured.
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(TQMCalDavCaptureInProgressDefault);
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(TQMCalDavPendingDeletionsDefault);
    }
    void TearDown() override {
        // Cancelled first, while the password and the server address that a running capture uses
        // are still set.
        TQMCalDavToInbox::sharedInstance()->cancelFetchReminders();
        TQMCalDavToInbox::setCalDavPassword(nullptr);
        TQMCalDavToInbox::setServerURL(nullptr);
        ForecastStoreTest::TearDown();
    }

    // The arguments are pasted into a command line and split at spaces, so list names, ids and
    // paths passed here must not contain any.
    std::string client(const std::string& arguments) {
        return vorn_test::commandOutput("/usr/bin/python3 " + scratch.path("client.py") + " " +
                                        RadicaleServer::shared().url("/") + " " + arguments);
    }
    // The calendar is given by its id (the second argument of "make"), not by its display name.
    // The UID also names the scratch file, so it has to be usable as a file name.
    void put(const std::string& calendar, const std::string& uid, const std::string& text) {
        std::ofstream(scratch.path(uid + ".ics")) << text;
        client("put " + calendar + " " + scratch.path(uid + ".ics"));
    }
    std::string left(const std::string& calendar) {
        std::string uids = client("left " + calendar);
        // Python's print ends the list with a newline, which is cut off here; a calendar with no
        // to-dos prints only that newline and gives "". Without a newline, find returns npos and
        // the whole text is kept.
        return uids.substr(0, uids.find('\n'));
    }

    void captureAndWait(RecordingImporterDelegate& importerDelegate) {
        TQMCalDavToInbox::sharedInstance()->fetchRemindersUsingEditingContext_delegate(context, &importerDelegate);
        // The capture goes on in run loop callbacks after the call above returns, so the loop must
        // be run until the delegate hears something. A failed ASSERT leaves only this helper; the
        // calling test continues with its own expectations.
        ASSERT_TRUE(runLoopFor(60, [&] { return !importerDelegate.reports.empty(); }));
    }

    // "name|due offset in minutes from March 10|rule|completed|note" of each inbox task, by name.
    std::vector<std::string> inbox() {
        std::vector<std::string> lines;
        Ref<NSMutableArray> tasks = fetch(TQMTaskEntityName);
        for (const id& object : *tasks) {
            auto* task = cast<TQMTask>(object.get());
            Ref<NSDate> due = cast<NSDate>(task->valueForKey(TQMDateDueKey));
            Ref<NSString> rule = cast<NSString>(task->valueForKey(TQMRepetitionRuleStringKey));
            std::string line = cast<NSString>(task->valueForKey(TQMNameKey))->UTF8String();
            // Seconds since March 10 become whole minutes, any fraction cut off: a due date of
            // March 12, 08:30 is 2 * 1440 + 510 = 3390. A task without a due date gives an empty
            // field, which differs from "0".
            line += "|" + (due ? std::to_string(int((due->timeIntervalSinceReferenceDate() - March10) / 60)) : "");
            line += "|" + (rule ? rule->UTF8String() : "");
            line += task->valueForKey(TQMDateCompletedKey) ? "|completed" : "|";
            Ref<NSString> note =
                task->plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(nullptr, nullptr);
            line += "|" + (note ? note->UTF8String() : "");
            lines.push_back(line);
        }
        // Sorted so that expectations do not depend on the order of the fetch; the expected
        // vectors must therefore be written in sorted order too.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // Runs this thread's loop until the condition holds, for at most the seconds of real time.
    static bool runLoopFor(int seconds, const std::function<bool()>& condition) {
        // A steady clock is used so that neither the tests' replaceable Clock nor a change of the
        // system time can stretch or shorten the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // With a limit in the distant past the loop handles what is ready and returns at once,
            // so the condition and the deadline are checked again soon. The short sleep below
            // keeps this polling from taking a whole processor.
            NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast().get());
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }

    vorn_test::TemporaryFolder scratch{"vornix-caldav-capture"};
};

// Each to-do exercises one rule of the conversion, and two of them cannot be represented. The
// capture still counts as "incorporated" when some to-dos have to stay behind.
TEST_F(CalDavCapture_Integration, CapturedToDosBecomeInboxActionsAndLeaveTheServer) {
    client("make Reminders reminders VTODO");
    put("reminders", "plain", todo("plain", "DESCRIPTION:the note\r\n"));
    // The alarm's time wins over DUE: the expected 3390 minutes are March 12, 08:30, not 09:00
    // (3420). The DESCRIPTION inside the VALARM must not end up as the task's note.
    put("reminders", "alarm-date", todo("alarm-date", "DUE:20260312T090000Z\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                                                      "DESCRIPTION:not the note\r\nTRIGGER;VALUE=DATE-TIME:20260312T083000Z\r\n"
                                                      "END:VALARM\r\n"));
    // Without DUE, the due date is the start plus the length: March 11, 10:00 plus two hours is
    // 1440 + 720 = 2160 minutes.
    put("reminders", "start-and-length", todo("start-and-length", "DTSTART:20260311T100000Z\r\nDURATION:PT2H\r\n"));
    // A length with no start to count from gives no due date, yet the to-do is still captured.
    put("reminders", "length-alone", todo("length-alone", "DURATION:PT2H\r\n"));
    put("reminders", "done", todo("done", "COMPLETED:20260309T120000Z\r\nSTATUS:COMPLETED\r\n"));
    put("reminders", "weekly", todo("weekly", "DUE:20260313T090000Z\r\nRRULE:FREQ=WEEKLY;INTERVAL=1\r\n"));
    // This repetition by day of the month is not turned into a task, so the to-do must stay on the
    // server rather than lose its rule.
    put("reminders", "monthly-day", todo("monthly-day", "RRULE:FREQ=MONTHLY;BYMONTHDAY=3\r\n"));
    // The trigger is relative, five minutes before a time, but the to-do has neither DUE nor
    // DTSTART to count from, so it stays on the server.
    put("reminders", "bare-trigger", todo("bare-trigger", "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n"));

    RecordingImporterDelegate importerDelegate;
    captureAndWait(importerDelegate);

    EXPECT_EQ(importerDelegate.reports, std::vector<std::string>{"incorporated"});
    EXPECT_EQ(delegate.saves, 1) << "the tasks are saved before any DELETE";
    EXPECT_EQ(inbox(), (std::vector<std::string>{"alarm-date|3390|||", "done|||completed|", "length-alone||||",
                                                 "plain||||the note", "start-and-length|2160|||",
                                                 "weekly|4860|FREQ=WEEKLY;INTERVAL=1||"}));
    EXPECT_EQ(left("reminders"), "bare-trigger monthly-day");
    EXPECT_FALSE(TQMCalDavToInbox::sharedInstance()->isFetchingReminders());
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey(TQMCalDavCaptureInProgressDefault));
}

// The first half has a "vornix" list that takes only events, so the capture falls back to the
// reminders list; the second half has both lists for to-dos, and only "vornix" is emptied. The odd
// capitals show that names are matched regardless of case.
TEST_F(CalDavCapture_Integration, AVornixListOfToDosIsPreferredAndAnEventsListIsPassedOver) {
    client("make vornix vornix-events VEVENT");
    client("make REMINDERS reminders VTODO");
    put("reminders", "from-reminders", todo("from-reminders", ""));
    RecordingImporterDelegate first;
    captureAndWait(first);
    EXPECT_EQ(inbox(), std::vector<std::string>{"from-reminders||||"});

    client("drop");
    client("make VoRnIx vornix VTODO");
    client("make Reminders reminders VTODO");
    put("vornix", "from-vornix", todo("from-vornix", ""));
    put("reminders", "still-there", todo("still-there", ""));
    TQMCalDavToInbox::setCalDavUser(NS("alice"));  // signs in afresh, reading the lists again
    RecordingImporterDelegate second;
    captureAndWait(second);
    EXPECT_EQ(second.reports, std::vector<std::string>{"incorporated"});
    EXPECT_EQ(left("reminders"), "still-there");
    EXPECT_EQ(left("vornix"), "");
}

TEST_F(CalDavCapture_Integration, WithoutASuitableListTheDelegateIsToldHowToNameOne) {
    // This list does hold to-dos, so its name alone rules it out.
    client("make Errands errands VTODO");
    RecordingImporterDelegate importerDelegate;
    captureAndWait(importerDelegate);
    EXPECT_EQ(importerDelegate.reports,
              std::vector<std::string>{"nothing com.tarvelworks.Vornix.Model.CalDavToInbox.ErrorDomain 404"});
}

TEST_F(CalDavCapture_Integration, AFailedSaveLeavesTheToDosOnTheServerAndNoTask) {
    client("make Reminders reminders VTODO");
    put("reminders", "keep-me", todo("keep-me", ""));
    // The report must carry this very error, domain and code, which tells a failed save apart from
    // a network failure or a cancellation.
    delegate.saveError = NSError::errorWithDomain_code_userInfo(NS("test"), 5, nullptr);
    RecordingImporterDelegate importerDelegate;
    captureAndWait(importerDelegate);
    EXPECT_EQ(importerDelegate.reports, std::vector<std::string>{"nothing test 5"});
    EXPECT_EQ(inbox(), std::vector<std::string>{});
    EXPECT_EQ(left("reminders"), "keep-me");
}

TEST_F(CalDavCapture_Integration, AToDoWhoseDeleteIsOwedIsDeletedAndNotCapturedTwice) {
    client("make Reminders reminders VTODO");
    put("reminders", "owed", todo("owed", ""));
    put("reminders", "edited-since", todo("edited-since", ""));
    put("reminders", "new", todo("new", ""));
    // As a capture whose DELETE failed leaves them: "owed" with the tag it still has, and
    // "edited-since" with a tag it no longer has (changed on the server since, so captured anew).
    auto eTagOf = [&](const std::string& name) {
        std::string headers = vorn_test::commandOutput("curl -sSf -I -u 'alice:wonder land' " +
                                                       RadicaleServer::shared().url("/alice/reminders/" + name + ".ics"));
        // Header names may come in any case, so the search runs on a lowercase copy. The value is
        // cut from the original text, because entity tags are case-sensitive; both strings have
        // the same length, so the position fits both.
        std::string lower = headers;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        size_t at = lower.find("etag: ");
        EXPECT_NE(at, std::string::npos) << headers;
        // Skips the 6 characters of "etag: " and stops before the carriage return that ends the
        // header line. The tag's quotation marks are kept, as they are part of the value that is
        // compared.
        return at == std::string::npos ? std::string() : headers.substr(at + 6, headers.find("\r", at) - at - 6);
    };
    NSUserDefaults::standardUserDefaults()->setObject_forKey(
        NSDictionary::dictionaryWithPairs({{NS("owed"), NSString::stringWithUTF8String(eTagOf("owed"))},
                                           {NS("edited-since"), NS("\"an older tag\"")}}),
        TQMCalDavPendingDeletionsDefault);

    RecordingImporterDelegate importerDelegate;
    captureAndWait(importerDelegate);
    EXPECT_EQ(importerDelegate.reports, std::vector<std::string>{"incorporated"});
    // "owed" is missing because its tag still matches, so only its DELETE is sent again;
    // "edited-since" no longer matches its remembered tag and is captured like a new to-do.
    EXPECT_EQ(inbox(), (std::vector<std::string>{"edited-since||||", "new||||"}));
    EXPECT_EQ(left("reminders"), "");
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey(TQMCalDavPendingDeletionsDefault))
        << "every owed DELETE went through";
}

TEST_F(CalDavCapture_Integration, AToDoWhoseDeleteTheServerRefusedIsDeletedLaterAndNotCapturedTwice) {
    client("make Reminders reminders VTODO");
    put("reminders", "first", todo("first", ""));
    put("reminders", "second", todo("second", ""));
    // The proxy refuses one DELETE with 403 and passes the others on, so of the two captured
    // to-dos exactly one stays on the server.
    sync_test::FaultProxy proxy(RadicaleServer::shared().port(), {"DELETE:1:403"});
    TQMCalDavToInbox::setServerURL(NSURL::URLWithString(NSString::stringWithUTF8String(proxy.url("/"))));
    // Set again after the address, so that the importer signs in afresh and its requests go
    // through the proxy.
    TQMCalDavToInbox::setCalDavUser(NS("alice"));

    RecordingImporterDelegate refused;
    captureAndWait(refused);
    EXPECT_EQ(refused.reports, std::vector<std::string>{"incorporated"}) << "the tasks were saved";
    EXPECT_EQ(inbox(), (std::vector<std::string>{"first||||", "second||||"}));
    // The order of the DELETEs is not fixed, so either to-do may be the refused one; the later
    // checks use whichever is left.
    const std::string kept = left("reminders");
    ASSERT_TRUE(kept == "first" || kept == "second") << "one DELETE was refused: " << kept;
    auto* owed = cast<NSDictionary>(
        NSUserDefaults::standardUserDefaults()->objectForKey(TQMCalDavPendingDeletionsDefault).get());
    ASSERT_TRUE(owed);
    EXPECT_EQ(owed->count(), 1u);
    EXPECT_TRUE(owed->objectForKey(NSString::stringWithUTF8String(kept))) << owed->description()->UTF8String();

    RecordingImporterDelegate retried;
    captureAndWait(retried);
    // "nothing" without a domain and code means that no error came with it: the capture only sent
    // the owed DELETE and made no task.
    EXPECT_EQ(retried.reports, std::vector<std::string>{"nothing"}) << "nothing new was captured";
    EXPECT_EQ(inbox(), (std::vector<std::string>{"first||||", "second||||"}));
    EXPECT_EQ(left("reminders"), "");
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey(TQMCalDavPendingDeletionsDefault));
}

// The crash is real: a child process captures and is killed as the application begins to save.
// What a relaunch reads from the preferences file: the capture's mark, and no DELETE owed.
TEST_F(CalDavCapture_Integration, ACrashBeforeTheSaveLeavesEveryToDoOnTheServer) {
    client("make Reminders reminders VTODO");
    put("reminders", "one", todo("one", ""));
    put("reminders", "two", todo("two", ""));
    auto relaunched = [] {
        NSString* identifier = NSBundle::mainBundle()->bundleIdentifier();
        // Builds new defaults from the file on disk. The standard defaults of this process would
        // not show what the child wrote, since after the fork the two share no memory.
        return make<NSUserDefaults>(
            stringByAppendingPathComponent(
                ApplicationContainerPath(ApplicationContainerFolder::Preferences),
                NSString::stringWithFormat(NS("%@.plist"), identifier ? identifier : NS("vornix"))),
            nullptr);
    };
    // Makes sure the file holds no mark beforehand, so that a mark found after the crash can only
    // be the child's.
    ASSERT_FALSE(relaunched()->boolForKey(TQMCalDavCaptureInProgressDefault));

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // SIGKILL cannot be caught, so no destructor, exit handler or late write runs in the
        // child; what the parent finds on disk was there before the save began.
        delegate.beforeSave = [] { raise(SIGKILL); };
        RecordingImporterDelegate importerDelegate;
        TQMCalDavToInbox::sharedInstance()->fetchRemindersUsingEditingContext_delegate(context, &importerDelegate);
        runLoopFor(60, [&] { return !importerDelegate.reports.empty(); });
        // Reached only when the capture ended or timed out without a save. _exit keeps the child
        // from running the rest of the test program and its exit handlers, and the normal exit
        // makes the WIFSIGNALED check in the parent fail.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the capture never reached the save";

    EXPECT_EQ(left("reminders"), "one two");
    Ref<NSUserDefaults> afterCrash = relaunched();
    // The mark must reach the file before the save starts, or a relaunch could not tell that a
    // capture was cut short.
    EXPECT_TRUE(afterCrash->boolForKey(TQMCalDavCaptureInProgressDefault));
    EXPECT_FALSE(afterCrash->objectForKey(TQMCalDavPendingDeletionsDefault));
}

TEST_F(CalDavCapture_Integration, ACaptureCutShortAsksToDisableOrRetryInTheForeground) {
    client("make Reminders reminders VTODO");
    put("reminders", "after-crash", todo("after-crash", ""));
    NSUserDefaults::standardUserDefaults()->setBool_forKey(true, TQMCalDavCaptureInProgressDefault);

    RecordingImporterDelegate inBackground;
    TQMCalDavToInbox::sharedInstance()->fetchRemindersUsingEditingContext_delegate(context, &inBackground);
    // The application is not active yet, so the capture ends with a cancellation before the call
    // returns, without the run loop. The mark stays set, so the next attempt in the foreground
    // still asks.
    EXPECT_EQ(inBackground.reports, std::vector<std::string>{"nothing NSCocoaErrorDomain 3072"});
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey(TQMCalDavCaptureInProgressDefault));

    application->finishLaunchingWithOptions(nullptr);
    application->becomeActive();
    RecordingImporterDelegate retried;
    TQMCalDavToInbox* importer = TQMCalDavToInbox::sharedInstance();
    importer->fetchRemindersUsingEditingContext_delegate(context, &retried);
    ASSERT_TRUE(importer->isWaitingForDisableRetryAlertResponse());
    // Held in a Ref because the alert is still dismissed after the importer has handled the click,
    // by which time the importer may have let go of it.
    Ref<UIAlertView> alert = importer->disableRetryAlert();
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex())->UTF8String(), "Disable");
    EXPECT_EQ(alert->buttonTitleAtIndex(1)->UTF8String(), "Retry");
    // The mark is already cleared while the question is up; it is not left for the answer to
    // clear.
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey(TQMCalDavCaptureInProgressDefault));
    // The click is delivered to the importer by hand, and the dismissal after it only takes the
    // alert down. Index 1 is Retry, which goes on with the same delegate and context.
    importer->alertView_clickedButtonAtIndex(alert, 1);
    alert->dismissWithClickedButtonIndex_animated(1, false);
    ASSERT_TRUE(runLoopFor(60, [&] { return !retried.reports.empty(); }));
    EXPECT_EQ(retried.reports, std::vector<std::string>{"incorporated"});
    EXPECT_EQ(left("reminders"), "");

    NSUserDefaults::standardUserDefaults()->setBool_forKey(true, TQMCalDavCaptureInProgressDefault);
    RecordingImporterDelegate disabled;
    importer->fetchRemindersUsingEditingContext_delegate(context, &disabled);
    alert = importer->disableRetryAlert();
    importer->alertView_clickedButtonAtIndex(alert, 0);
    alert->dismissWithClickedButtonIndex_animated(0, false);
    // Checked without running the loop: choosing Disable reports the cancellation during the click
    // itself.
    EXPECT_EQ(disabled.reports, std::vector<std::string>{"nothing NSCocoaErrorDomain 3072"});
    EXPECT_FALSE(TQMCalDavToInbox::isEnabled());
}

// The database closes while the capture waits on the server, or while the Disable/Retry alert
// is up: nothing may be made in the old editing context nor saved for it, so the to-do stays.
TEST_F(CalDavCapture_Integration, ADatabaseClosedDuringTheCaptureGetsNothingAndTheToDoStays) {
    client("make Reminders reminders VTODO");
    put("reminders", "keep-me", todo("keep-me", ""));
    application->finishLaunchingWithOptions(nullptr);
    application->becomeActive();
    TQMCalDavToInbox* importer = TQMCalDavToInbox::sharedInstance();
    // Both rounds use the same to-do, which works only because neither may capture it. The mark is
    // set just for the second round, so the first goes straight to the network.
    for (const bool throughTheAlert : {false, true}) {
        SCOPED_TRACE(throughTheAlert ? "closed while the alert is up" : "closed during the network calls");
        // The round before ended with no context here, so the database has to be open again when
        // the next capture starts.
        delegate.context = context;
        NSUserDefaults::standardUserDefaults()->setBool_forKey(throughTheAlert, TQMCalDavCaptureInProgressDefault);
        RecordingImporterDelegate importerDelegate;
        importer->fetchRemindersUsingEditingContext_delegate(context, &importerDelegate);
        // Stands for closing the database: the application no longer offers the context that the
        // capture holds. No run loop has run since the fetch began, so this comes before any
        // server answer is handled and, in the second round, before Retry is chosen.
        delegate.context = nullptr;
        if (throughTheAlert) {
            Ref<UIAlertView> alert = importer->disableRetryAlert();
            ASSERT_TRUE(alert);
            importer->alertView_clickedButtonAtIndex(alert, 1);
            alert->dismissWithClickedButtonIndex_animated(1, false);
        }
        ASSERT_TRUE(runLoopFor(60, [&] { return !importerDelegate.reports.empty(); }));
        EXPECT_EQ(importerDelegate.reports, std::vector<std::string>{"nothing NSCocoaErrorDomain 3072"});
        // The old context still exists and can be inspected: no task may have been inserted, not
        // even one that was deleted again or left unsaved.
        EXPECT_FALSE(context->hasChanges());
        EXPECT_EQ(delegate.saves, 0);
        EXPECT_EQ(left("reminders"), "keep-me");
    }
}

}  // namespace
}  // namespace forecast_test
