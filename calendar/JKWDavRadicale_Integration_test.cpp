/*
 * Runs principal discovery, calendar creation and to-do synching against a Radicale server that
 * the tests share. The helpers log a principal in, create a calendar through it and wrap its
 * connection in a synching calendar whose delegate is a recorder. Requests finish later, so a
 * helper notes one of the recorder's counters, starts the work and runs the loop until the counter
 * moves. As the server is shared, the tests that create a calendar use different paths.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "calendar/JKWDavCalendar.h"
#include "calendar/TestSupport/CalDAVRecorder.h"
#include "calendar/TestSupport/RadicaleServer.h"

using caldav_test::RadicaleServer;
using caldav_test::Recorder;
using caldav_test::runUntil;
using caldav_test::string;
using caldav_test::text;

namespace {

Ref<NSURL> serverURL(const std::string& path) {
    return NSURL::URLWithString(string(RadicaleServer::shared().url(path)));
}

Ref<JKWDavPrincipal> loggedInPrincipal(Recorder& recorder, const std::string& path = "/",
                                       const char* password = RadicaleServer::password) {
    Ref<JKWDavPrincipal> principal = JKWDavPrincipal::initWithDelegate_username_andPassword_forServer(
        &recorder, string(RadicaleServer::user), string(password), serverURL(path));
    int before = recorder.logins;
    principal->login();
    EXPECT_TRUE(runUntil([&] { return recorder.logins > before; }));
    return principal;
}

// A new calendar in the user's home, made through the principal.
Ref<JKWDavConnection> newCalendar(const std::string& path) {
    Recorder recorder;
    Ref<JKWDavPrincipal> principal = loggedInPrincipal(recorder);
    EXPECT_FALSE(recorder.loginError) << text(recorder.loginError ? recorder.loginError->description() : nullptr);
    NSUInteger before = principal->calendars()->count();
    // The connection comes back at once, before the server has made the calendar, so the wait
    // below is what makes it usable.
    Ref<JKWDavConnection> connection =
        principal->createCalendarAtPath_withName_andDescription(string(path), string(path + " list"), NS("to-dos"));
    // Success shows as one more calendar. A failed creation is reported like a login, which takes
    // the count from 1 to 2 and ends the wait as well.
    EXPECT_TRUE(runUntil([&] { return principal->calendars()->count() > before || recorder.logins > 1; }));
    EXPECT_FALSE(recorder.loginError);
    // The recorder is local and ends with this function, so the principal must not go on pointing
    // to it.
    principal->setDelegate(nullptr);
    return connection;
}

// A synching calendar of to-dos over its own connection to the collection.
struct TodoCalendar {
    Recorder recorder;
    Ref<JKWDavCalendar> calendar;

    // The principal here has no delegate and is never logged in; it supplies the credentials for a
    // fresh connection to the same URL. Two of these on one collection therefore act as two
    // separate clients.
    explicit TodoCalendar(JKWDavConnection* connection) {
        Ref<JKWDavPrincipal> principal = JKWDavPrincipal::initWithDelegate_username_andPassword_forServer(
            nullptr, string(RadicaleServer::user), string(RadicaleServer::password), serverURL("/"));
        calendar = JKWDavCalendar::initWithDavConnection(JKWDavConnection::initWithCalendarName_description_URL_forPrincipal(
            connection->name(), nullptr, connection->URL(), principal));
        calendar->setGetToDos(true);
        calendar->setDelegate(&recorder);
    }
    ~TodoCalendar() { calendar->setDelegate(nullptr); }

    // A failing ASSERT leaves this helper but not the test that called it.
    void fetch() {
        int before = recorder.fetches;
        calendar->fetchExternalChanges();
        ASSERT_TRUE(runUntil([&] { return recorder.fetches > before; }));
        ASSERT_FALSE(recorder.fetchError) << text(recorder.fetchError->description());
    }
    // Waits for the end of the save without judging it; failures are left for the test to find in
    // the recorder's failedSaves.
    void save() {
        int before = recorder.saves;
        calendar->saveChanges();
        ASSERT_TRUE(runUntil([&] { return recorder.saves > before; }));
    }
};

}  // namespace

TEST(CalDAVRadicale_Integration, DiscoversThePrincipalFromTheRootAndTheWellKnownPath) {
    Ref<JKWDavConnection> created = newCalendar("discovered");
    EXPECT_TRUE(created->canContainEvents() && created->canContainTodos());

    // The well-known path is the standard starting point for a client that does not know the
    // server's layout. Both starts must lead to the same principal.
    for (const char* start : {"/", "/.well-known/caldav"}) {
        SCOPED_TRACE(start);
        Recorder recorder;
        Ref<JKWDavPrincipal> principal = loggedInPrincipal(recorder, start);
        ASSERT_FALSE(recorder.loginError) << text(recorder.loginError->description());
        EXPECT_EQ(text(principal->principalURL()->path()), "/alice/");
        EXPECT_EQ(text(principal->calendarHomeURL()->path()), "/alice/");
        EXPECT_FALSE(principal->principalLookupFailure());
        // newCalendar named it "discovered list", so the capitals match only when case is ignored;
        // the exact lookup further down must find nothing.
        JKWDavConnection* calendar = principal->caseInsensitiveCalendarNamed(NS("DISCOVERED LIST"));
        ASSERT_TRUE(calendar);
        EXPECT_EQ(text(calendar->URL()->path()), "/alice/discovered/");
        EXPECT_EQ(text(calendar->description()), "to-dos");
        EXPECT_FALSE(principal->calendarNamed(NS("DISCOVERED LIST")));
        principal->setDelegate(nullptr);
    }
}

TEST(CalDAVRadicale_Integration, AWrongPasswordFailsWithTheServersRefusal) {
    Recorder recorder;
    Ref<JKWDavPrincipal> principal = loggedInPrincipal(recorder, "/", "not the password");
    ASSERT_TRUE(recorder.loginError);
    EXPECT_EQ(text(recorder.loginError->domain()), "JKWDavConnection");
    EXPECT_EQ(recorder.loginError->code(), 401);
    EXPECT_EQ(principal->calendars()->count(), 0u);
}

TEST(CalDAVRadicale_Integration, SavesAndFetchesOnlyWhatChanged) {
    Ref<JKWDavConnection> collection = newCalendar("synched");
    TodoCalendar first(collection);
    // The recorder stands in for the local store: a save takes the summaries from here by unique
    // name, and a fetch fills them in.
    first.recorder.summaries = {{"alpha", "Alpha"}, {"beta", "Beta"}};
    first.calendar->insertObject(NS("alpha"));
    first.calendar->insertObject(NS("beta"));
    first.save();
    EXPECT_EQ(first.recorder.inserted, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_TRUE(first.recorder.failedSaves.empty());
    EXPECT_FALSE(first.calendar->hasPendingChanges());
    ASSERT_TRUE(first.calendar->cTag());

    // The save stored the collection's tag, so nothing changed since.
    first.recorder.versionQuestions = 0;
    first.fetch();
    // The unchanged collection tag ends the fetch before the delegate is asked about versions.
    EXPECT_EQ(first.recorder.versionQuestions, 0);
    EXPECT_TRUE(first.recorder.created.empty());

    TodoCalendar second(collection);
    second.fetch();
    // The server may list the resources in any order, so the names are sorted before they are
    // compared.
    std::sort(second.recorder.created.begin(), second.recorder.created.end());
    EXPECT_EQ(second.recorder.created, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(second.recorder.summaries["beta"], "Beta");

    // One change of each kind: beta is rewritten, alpha deleted and gamma added. The first client,
    // which still knows alpha and beta, must then see exactly one update, one creation and one
    // deletion.
    second.recorder.summaries["beta"] = "Beta again";
    second.recorder.summaries["gamma"] = "Gamma";
    second.calendar->updateObject(NS("beta"));
    second.calendar->deleteObject(NS("alpha"));
    second.calendar->insertObject(NS("gamma"));
    second.save();
    EXPECT_EQ(second.recorder.written, (std::vector<std::string>{"beta"}));
    EXPECT_EQ(second.recorder.removed, (std::vector<std::string>{"alpha"}));
    EXPECT_EQ(second.recorder.inserted, (std::vector<std::string>{"gamma"}));

    first.recorder.created.clear();
    first.fetch();
    EXPECT_EQ(first.recorder.updated, (std::vector<std::string>{"beta"}));
    EXPECT_EQ(first.recorder.created, (std::vector<std::string>{"gamma"}));
    EXPECT_EQ(first.recorder.deleted, (std::vector<std::string>{"alpha"}));
    EXPECT_EQ(first.recorder.summaries["beta"], "Beta again");
    EXPECT_FALSE(first.calendar->objectsByUniqueName()->objectForKey(NS("alpha")));
}

TEST(CalDAVRadicale_Integration, AMissingResourceAndAStaleEntityTagAreErrors) {
    Ref<JKWDavConnection> connection = newCalendar("conditions");
    Recorder recorder;
    connection->setDelegate(&recorder);
    // Takes the total number of reports so far, not an increase, so the calls below count up from
    // 1 to 4 with one report for each request.
    auto wait = [&](int reports) { ASSERT_TRUE(runUntil([&] { return recorder.connectionReports >= reports; })); };

    connection->deleteResourceWithName_andETag_context(NS("missing"), nullptr, NS("delete"));
    wait(1);
    ASSERT_TRUE(recorder.requestError);
    EXPECT_EQ(recorder.requestError->code(), 404);
    EXPECT_TRUE(recorder.requestError->userInfo()->objectForKey(NS("ResponseData")));

    recorder.requestError = nullptr;
    connection->createResource_withName_context(caldav_test::todoText("kept", "Kept"), NS("kept"), NS("create"));
    wait(2);
    ASSERT_FALSE(recorder.requestError);
    ASSERT_TRUE(recorder.eTag);
    // Kept apart because the recorder's own tag is replaced by the later update.
    Ref<NSString> current = recorder.eTag;

    // The quotes are part of an HTTP entity tag. This one does not match the stored resource, so
    // the server answers 412, precondition failed.
    connection->updateResource_withName_andETag_context(caldav_test::todoText("kept", "Changed"), NS("kept"),
                                                        NS("\"stale\""), NS("update"));
    wait(3);
    ASSERT_TRUE(recorder.requestError);
    EXPECT_EQ(recorder.requestError->code(), 412);

    recorder.requestError = nullptr;
    // The same content goes through with the current tag, which shows that the tag alone caused
    // the refusal. The write then yields a new tag.
    connection->updateResource_withName_andETag_context(caldav_test::todoText("kept", "Changed"), NS("kept"), current,
                                                        NS("update"));
    wait(4);
    EXPECT_FALSE(recorder.requestError);
    EXPECT_FALSE(recorder.eTag->isEqual(current));
    connection->setDelegate(nullptr);
}
