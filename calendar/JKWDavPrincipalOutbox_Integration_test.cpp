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

struct Bob {
    Recorder recorder;
    Ref<JKWDavPrincipal> principal;

    Bob() {
        principal = JKWDavPrincipal::initWithDelegate_username_andPassword_forServer(
            &recorder, NS("bob"), NS("secret"), scriptedServer().url("/"));
        principal->login();
        EXPECT_TRUE(runUntil([&] { return recorder.logins > 0; }));
    }
    ~Bob() { principal->setDelegate(nullptr); }

    void askFreeBusyOf(const char* recipient) {
        int logins = recorder.logins;
        recorder.freeBusy = nullptr;
        principal->requestFreebusyForPrincipalURN_fromDate_toDate_context(
            string(recipient), vorn_test::utcDate(2025, 1, 5), vorn_test::utcDate(2025, 1, 6), NS("busy?"));
        ASSERT_TRUE(runUntil([&] { return recorder.freeBusy || recorder.logins > logins; }));
    }
};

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

    requestsSeenBy(scriptedServer());
    bob.askFreeBusyOf("mailto:carol@example.org");
    ASSERT_TRUE(bob.recorder.freeBusy) << text(bob.recorder.loginError->description());
    std::vector<std::string> periods;
    for (const id& period : *bob.recorder.freeBusy)
        periods.push_back(describe(cast<JKWFreeBusy>(period.get())));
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
    ASSERT_FALSE(bob.recorder.loginError);
    bob.askFreeBusyOf("mailto:nobody@example.org");
    EXPECT_FALSE(bob.recorder.freeBusy);
    ASSERT_TRUE(bob.recorder.loginError);
    EXPECT_EQ(bob.recorder.loginError->code(), 3);
    EXPECT_EQ(text(bob.recorder.loginError->localizedDescription()), "3.7;Invalid calendar user");
    // A refused free-busy question is no failure of discovery.
    EXPECT_FALSE(bob.principal->principalLookupFailure());
}
