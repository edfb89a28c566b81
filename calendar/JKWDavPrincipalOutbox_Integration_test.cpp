// Principal discovery and free-busy time through the scheduling outbox, against a scripted server
// that answers as a scheduling server would.
#include <gtest/gtest.h>

#include "calendar/JKWDavConnection.h"
#include "calendar/JKWDavPrincipal.h"
#include "calendar/JKWFreeBusy.h"
#include "calendar/TestSupport/CalDAVRecorder.h"
#include "calendar/TestSupport/CalendarTestSupport.h"
#include "calendar/TestSupport/ScriptedCalDAVServer.h"

using caldav_test::Recorder;
using caldav_test::requestsSeenBy;
using caldav_test::runUntil;
using caldav_test::scriptedServer;
using caldav_test::string;
using caldav_test::text;

namespace {

// A principal logged in as bob, together with the recorder that serves as its delegate. The tests
// below start from the state that the constructor leaves.
struct Bob {
    Recorder recorder;
    Ref<JKWDavPrincipal> principal;

    // Login answers through the delegate later, so the constructor runs the loop until the
    // recorder counts a login. That count also rises when discovery fails, which is why the tests
    // check loginError themselves before going on.
    Bob() {
        principal = JKWDavPrincipal::initWithDelegate_username_andPassword_forServer(
            &recorder, NS("bob"), NS("secret"), scriptedServer().url("/"));
        principal->login();
        EXPECT_TRUE(runUntil([&] { return recorder.logins > 0; }));
    }
    // The principal does not retain its delegate, so the pointer to the recorder is cleared before
    // the recorder is destroyed.
    ~Bob() { principal->setDelegate(nullptr); }

    // Returns once an answer or a failure has come. A refusal reaches the delegate through the
    // same method as the end of login, so it shows as a rise in logins: after the constructor's
    // login the count is 1, and a refused question makes it 2. The old answer is cleared first, or
    // it would end the wait at once.
    void askFreeBusyOf(const char* recipient) {
        int logins = recorder.logins;
        recorder.freeBusy = nullptr;
        principal->requestFreebusyForPrincipalURN_fromDate_toDate_context(
            caldav_test::string(recipient), vorn_test::utcDate(2025, 1, 5), vorn_test::utcDate(2025, 1, 6), NS("busy?"));
        ASSERT_TRUE(runUntil([&] { return recorder.freeBusy || recorder.logins > logins; }));
    }
};

// Turns a period into text, so that a whole list compares in one step and a mismatch prints
// readably.
std::string describe(JKWFreeBusy* period) {
    return std::string(period->tentative() ? "tentative " : "") + vorn_test::describe(period->start()) + " to " +
           vorn_test::describe(period->end());
}

}  // namespace

TEST(JKWDavPrincipalOutbox_Integration, FindsTheOutboxAndAsksItForFreeBusyTime) {
    requestsSeenBy(scriptedServer());
    Bob bob;
    ASSERT_FALSE(bob.recorder.loginError) << text(bob.recorder.loginError->description());
    EXPECT_EQ(text(bob.principal->outboxURL()->path()), "/calendars/bob/outbox/");
    EXPECT_EQ(text(bob.principal->originator()), "urn:uuid:bob-1");
    // The calendar listed on another host is not one of the home's.
    ASSERT_EQ(bob.principal->calendars()->count(), 1u);
    EXPECT_EQ(text(cast<JKWDavConnection>(bob.principal->calendars()->objectAtIndex(0))->name()), "Work");

    // Reading the log also empties it. Login's requests are taken out here, so the two entries
    // counted below belong to the free-busy question alone.
    requestsSeenBy(scriptedServer());
    bob.askFreeBusyOf("mailto:carol@example.org");
    ASSERT_TRUE(bob.recorder.freeBusy) << text(bob.recorder.loginError->description());
    std::vector<std::string> periods;
    for (const id& period : *bob.recorder.freeBusy)
        periods.push_back(describe(cast<JKWFreeBusy>(period.get())));
    // The order counts: two busy periods, then a tentative one from 16:00 to 16:30 UTC. The
    // expected texts use the same date formatting as the received ones, so the check does not
    // depend on how a date is printed.
    std::vector<std::string> expected = {
        vorn_test::describe(vorn_test::utcDate(2025, 1, 5, 9)) + " to " +
            vorn_test::describe(vorn_test::utcDate(2025, 1, 5, 10)),
        vorn_test::describe(vorn_test::utcDate(2025, 1, 5, 14)) + " to " +
            vorn_test::describe(vorn_test::utcDate(2025, 1, 5, 15)),
        "tentative " + vorn_test::describe(vorn_test::utcDate(2025, 1, 5, 16)) + " to " +
            vorn_test::describe(vorn_test::utcDate(2025, 1, 5, 16, 30)),
    };
    EXPECT_EQ(periods, expected);

    std::vector<std::string> seen = requestsSeenBy(scriptedServer());
    ASSERT_EQ(seen.size(), 2u) << testing::PrintToString(seen);
    // The server's own reading of the posted calendar data comes before the line for the request
    // itself. The principal's originator appears as both originator and organizer, the person
    // asked as both recipient and attendee, and the two dates arrive as midnight UTC.
    EXPECT_EQ(seen[0],
              "free-busy originator=urn:uuid:bob-1 recipient=mailto:carol@example.org accept-encoding=gzip "
              "method=REQUEST organizer=urn:uuid:bob-1 attendee=mailto:carol@example.org start=20250105T000000Z "
              "end=20250106T000000Z");
    caldav_test::SeenRequest posted(seen[1]);
    EXPECT_EQ(posted.request, "POST /calendars/bob/outbox/");
    EXPECT_NE(posted.content.find("type=text/calendar"), std::string::npos) << seen[1];
}

TEST(JKWDavPrincipalOutbox_Integration, AnOutboxRefusalReachesTheDelegateWithTheServersStatus) {
    Bob bob;
    // With login known to be free of errors, the error found below can only come from the
    // free-busy question.
    ASSERT_FALSE(bob.recorder.loginError);
    bob.askFreeBusyOf("mailto:nobody@example.org");
    EXPECT_FALSE(bob.recorder.freeBusy);
    ASSERT_TRUE(bob.recorder.loginError);
    // This is an iCalendar request status, not an HTTP one: 3.7 gives the code 3, while the
    // description keeps the full text.
    EXPECT_EQ(bob.recorder.loginError->code(), 3);
    EXPECT_EQ(text(bob.recorder.loginError->localizedDescription()), "3.7;Invalid calendar user");
    // A refused free-busy question is no failure of discovery.
    EXPECT_FALSE(bob.principal->principalLookupFailure());
}

// Where the server URL names no principal, the current user's is looked for at the user's path,
// then the principal collection, then the root: a refusal (4xx) leads on to the next, any other
// failure ends the search with the server's status.
TEST(JKWDavPrincipalDiscovery_Integration, FallsBackThroughThePrincipalPathsInOrder) {
    struct Case {
        const char* user;
        const char* serverPath;
        std::vector<std::string> requests;  // "METHOD /path status", in order
        NSInteger failure;                  // the login error's code, 0 for none
    };
    // A successful search takes one request to find the principal, one to read its properties and
    // one to list the calendar home. For carol the user path gives 404 and the collection 403, so
    // the root is asked third and names bob's principal. For broken the 500 stops the search after
    // a single request, and that status becomes the error code.
    const Case cases[] = {
        {"bob", "/", {"PROPFIND /principals/users/bob 207", "PROPFIND /principals/bob/ 207", "PROPFIND /calendars/bob/ 207"}, 0},
        {"carol",
         "/",
         {"PROPFIND /principals/users/carol 404", "PROPFIND /principals/ 403", "PROPFIND / 207",
          "PROPFIND /principals/bob/ 207", "PROPFIND /calendars/bob/ 207"},
         0},
        {"broken", "/", {"PROPFIND /principals/users/broken 500"}, 500},
        // A server URL at a principal goes straight to its properties.
        {"carol", "/principals/bob/", {"PROPFIND /principals/bob/ 207", "PROPFIND /calendars/bob/ 207"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " at " + c.serverPath);
        // Discards what earlier tests or the previous case left in the log, since the whole list
        // is compared below.
        requestsSeenBy(scriptedServer());
        Recorder recorder;
        Ref<JKWDavPrincipal> principal = JKWDavPrincipal::initWithDelegate_username_andPassword_forServer(
            &recorder, caldav_test::string(c.user), NS("secret"), scriptedServer().url(c.serverPath));
        principal->login();
        ASSERT_TRUE(runUntil([&] { return recorder.logins > 0; }));
        principal->setDelegate(nullptr);
        std::vector<std::string> requests;
        for (const std::string& line : requestsSeenBy(scriptedServer())) {
            caldav_test::SeenRequest seen(line);
            requests.push_back(seen.request + " " + seen.status);
        }
        EXPECT_EQ(requests, c.requests);
        if (c.failure) {
            ASSERT_TRUE(recorder.loginError);
            EXPECT_EQ(recorder.loginError->code(), c.failure);
        } else {
            EXPECT_FALSE(recorder.loginError) << text(recorder.loginError->description());
            // Carol's cases end at bob's principal too: what the server names, or the URL given,
            // decides the result, not the user name.
            EXPECT_EQ(text(principal->principalURL()->path()), "/principals/bob/");
        }
    }
}
