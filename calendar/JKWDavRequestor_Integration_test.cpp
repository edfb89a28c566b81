// The CalDAV request engine against a scripted server: redirects within a server and to another
// one, Basic and Digest challenges, and the order in which one requestor's requests reach the
// server.
#include <gtest/gtest.h>

#include "calendar/JKWDavConnection.h"
#include "calendar/JKWDavPrincipal.h"
#include "calendar/TestSupport/CalDAVRecorder.h"
#include "calendar/TestSupport/ScriptedCalDAVServer.h"

using caldav_test::Recorder;
using caldav_test::SeenRequest;
using caldav_test::requestsSeenBy;
using caldav_test::runUntil;
using caldav_test::scriptedServer;
using caldav_test::string;
using caldav_test::text;

namespace {

// The host can be replaced while the port stays, which lets a test reach the same server under
// another name.
std::string hostAndPort(const url_test::ScriptedHTTPServer& server, const char* host = "127.0.0.1") {
    return std::string(host) + ":" + std::to_string(server.port());
}

// A connection to the collection at the path of the shared server, signed in with the password,
// reporting to the recorder.
struct ScriptedConnection {
    // Declared before the connection and so destroyed after it; the connection is given a plain
    // pointer to the recorder, which the destructor takes back.
    Recorder recorder;
    Ref<JKWDavConnection> connection;

    explicit ScriptedConnection(const std::string& path, const char* password = caldav_test::scriptedPassword) {
        Ref<JKWDavPrincipal> principal = JKWDavPrincipal::initWithDelegate_username_andPassword_forServer(
            nullptr, string(caldav_test::scriptedUser), string(password), scriptedServer().url("/"));
        connection = JKWDavConnection::initWithCalendarName_description_URL_forPrincipal(
            NS("scripted"), nullptr, scriptedServer().url(path), principal);
        connection->setDelegate(&recorder);
        // The server is shared between tests, and reading its log is relied on to start it afresh.
        // The result is dropped here so that later reads hold only this connection's requests.
        requestsSeenBy(scriptedServer());
    }
    ~ScriptedConnection() { connection->setDelegate(nullptr); }

    void waitForReports(int reports) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after a time-out still run.
        ASSERT_TRUE(runUntil([&] { return recorder.connectionReports >= reports; }));
    }
};

}  // namespace

// Expects exactly three requests: one without credentials answered by 401, the same one with
// credentials answered by 301, and the repeat at the new place answered by 207. The repeat carries
// the credentials because host and port are unchanged.
TEST(JKWDavRequestor_Integration, ARedirectWithinTheServerRepeatsTheRequestWithItsCredentials) {
    // The path itself scripts the server: the status to redirect with, then the host and port,
    // then the path to send the client to.
    std::string target = "/basic/redirect/301/" + hostAndPort(scriptedServer()) + "/basic/collection/";
    ScriptedConnection scripted(target);
    scripted.connection->reportCTagWithContext(NS("ctag"));
    scripted.waitForReports(1);
    // The streamed message is evaluated only when the assertion fails, so the description is not
    // asked of a null error.
    ASSERT_FALSE(scripted.recorder.requestError) << text(scripted.recorder.requestError->description());
    EXPECT_EQ(text(scripted.recorder.cTag), "ctag-1");

    std::vector<std::string> seen = requestsSeenBy(scriptedServer());
    ASSERT_EQ(seen.size(), 3u) << testing::PrintToString(seen);
    SeenRequest asked(seen[0]), answered(seen[1]), repeated(seen[2]);
    EXPECT_EQ(asked.request, "PROPFIND " + target);
    EXPECT_EQ(asked.credentials, "none");
    EXPECT_EQ(asked.status, "401");
    EXPECT_EQ(answered.credentials, "basic:alice:open sesame");
    EXPECT_EQ(answered.status, "301");
    EXPECT_EQ(repeated.request, "PROPFIND /basic/collection/");
    EXPECT_EQ(repeated.credentials, "basic:alice:open sesame");
    // Method, body and headers are those of the request as first made.
    EXPECT_EQ(repeated.content, asked.content);
    // The equality above would also hold if both requests lacked the header, so its presence is
    // checked separately.
    EXPECT_NE(repeated.content.find("depth=0 "), std::string::npos) << repeated.content;
    EXPECT_EQ(repeated.status, "207");
}

// Checks that a changed port and a changed host name each count as another server. The PUT must
// arrive there complete, conditions included, but without credentials, and the caller must get the
// 401 as its error.
TEST(JKWDavRequestor_Integration, ARedirectToAnotherServerCarriesTheRequestButNotThePassword) {
    struct Case {
        const char* name;
        url_test::ScriptedHTTPServer* server;
        std::string hostAndPort;
    } cases[] = {
        {"another port", &caldav_test::otherScriptedServer(), hostAndPort(caldav_test::otherScriptedServer())},
        {"another host name", &scriptedServer(), hostAndPort(scriptedServer(), "localhost")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedConnection scripted("/basic/redirect/307/" + c.hostAndPort + "/basic/collection/");
        // The other server's log needs emptying too; the constructor emptied only that of the
        // shared server.
        requestsSeenBy(*c.server);
        scripted.connection->updateResource_withName_andETag_context(caldav_test::todoText("x", "X"), NS("x"),
                                                                     NS("\"e7\""), NS("update"));
        scripted.waitForReports(1);
        ASSERT_TRUE(scripted.recorder.requestError);
        // The code is the status of the second server's refusal, which shows that the request went
        // on without a credential instead of hanging or being cancelled.
        EXPECT_EQ(scripted.recorder.requestError->code(), 401);
        EXPECT_EQ(scripted.recorder.contexts, std::vector<std::string>{"update"});

        std::vector<std::string> first = requestsSeenBy(scriptedServer());
        // In the host name case both names lead to one server, whose log must be read only once; a
        // second read would miss the lines already taken.
        std::vector<std::string> elsewhere = c.server == &scriptedServer() ? first : requestsSeenBy(*c.server);
        ASSERT_GE(first.size(), 2u) << testing::PrintToString(first);
        ASSERT_FALSE(elsewhere.empty());
        // The first two entries are the unauthenticated try and the authenticated one that is
        // redirected; the last entry elsewhere is the final request at the new place.
        SeenRequest asked(first[0]), redirected(first[1]), landed(elsewhere.back());
        EXPECT_EQ(redirected.credentials, "basic:alice:open sesame");
        EXPECT_EQ(redirected.status, "307");
        // The other server asked for a password once and got none.
        EXPECT_EQ(landed.request, "PUT /basic/collection/x.ics");
        EXPECT_EQ(landed.credentials, "none");
        EXPECT_EQ(landed.status, "401");
        EXPECT_EQ(landed.content, asked.content);
        EXPECT_NE(landed.content.find("type=text/calendar"), std::string::npos) << landed.content;
        // The ETag given to the update must survive the redirect as If-Match, or the PUT could
        // overwrite a newer version.
        EXPECT_EQ(landed.conditions, "if-match=\"e7\" if-none-match=-");
        for (const std::string& line : elsewhere) {
            SeenRequest request(line);
            // A prefix test. In the host name case the log also holds the PUTs to the redirecting
            // path, one of which rightly carries credentials, so only those to the final
            // collection are checked.
            if (request.request.rfind("PUT /basic/collection/", 0) == 0)
                EXPECT_EQ(request.credentials, "none") << line;
        }
    }
}

// The right password must lead to a 207. The wrong one must be tried once: the first challenge has
// a failure count of 0 and is answered, the next has 1 and is passed without a credential, and the
// 401 becomes the error.
TEST(JKWDavRequestor_Integration, AnswersADigestChallengeOnceWithThePassword) {
    ScriptedConnection right("/digest/collection/");
    right.connection->reportCTagWithContext(NS("ctag"));
    right.waitForReports(1);
    ASSERT_FALSE(right.recorder.requestError) << text(right.recorder.requestError->description());
    EXPECT_EQ(text(right.recorder.cTag), "ctag-1");
    std::vector<std::string> seen = requestsSeenBy(scriptedServer());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(SeenRequest(seen.back()).credentials, "digest:ok");
    EXPECT_EQ(SeenRequest(seen.back()).status, "207");

    // Constructing this second connection also empties the log, so the attempts counted below are
    // its own.
    ScriptedConnection wrong("/digest/collection/", "open barley");
    wrong.connection->reportCTagWithContext(NS("ctag"));
    wrong.waitForReports(1);
    ASSERT_TRUE(wrong.recorder.requestError);
    EXPECT_EQ(wrong.recorder.requestError->code(), 401);
    EXPECT_EQ(text(wrong.recorder.requestError->domain()), "JKWDavConnection");
    seen = requestsSeenBy(scriptedServer());
    int digestAttempts = 0;
    for (const std::string& line : seen) {
        std::string credentials = SeenRequest(line).credentials;
        // The comparison adds 1 for a match and 0 otherwise.
        digestAttempts += credentials == "digest:bad";
        EXPECT_TRUE(credentials == "none" || credentials == "digest:bad") << line;
    }
    EXPECT_EQ(digestAttempts, 1) << testing::PrintToString(seen);
}

// Three creates are queued back to back. The first starts at once; the other two find the queue
// occupied and wait for their turn.
TEST(JKWDavRequestor_Integration, RunsOneRequestAtATimeInTheOrderTheyWereMade) {
    ScriptedConnection scripted("/slow/");
    for (const char* name : {"first", "second", "third"})
        scripted.connection->createResource_withName_context(caldav_test::todoText(name, name), string(name),
                                                             string(name));
    scripted.waitForReports(3);
    // Contexts show only the order of completion; the begin and end lines below show that no two
    // requests overlapped.
    EXPECT_EQ(scripted.recorder.contexts, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_FALSE(scripted.recorder.requestError);

    std::vector<std::string> order;
    for (const std::string& line : requestsSeenBy(scriptedServer())) {
        // Keeps just the lines marking where the server began and ended a request. Overlap would
        // show as the second begin ahead of the first end.
        if (line.rfind("begin ", 0) == 0 || line.rfind("end ", 0) == 0)
            order.push_back(line);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"begin /slow/first.ics", "end /slow/first.ics", "begin /slow/second.ics",
                                               "end /slow/second.ics", "begin /slow/third.ics", "end /slow/third.ics"}));
}
