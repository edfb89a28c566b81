// A save of a synching calendar over CalDAV whose server refuses one of the writes, against the
// scripted server.
#include <gtest/gtest.h>

#include "calendar/JKWDavCalendar.h"
#include "calendar/TestSupport/CalDAVRecorder.h"
#include "calendar/TestSupport/ScriptedCalDAVServer.h"

using caldav_test::Recorder;
using caldav_test::requestsSeenBy;
using caldav_test::runUntil;
using caldav_test::scriptedServer;
using caldav_test::text;

namespace {

// The requests the server saw since it was last asked, as "METHOD /path if-none-match status".
std::vector<std::string> requestsSeen() {
    std::vector<std::string> requests;
    for (const std::string& line : requestsSeenBy(scriptedServer())) {
        caldav_test::SeenRequest seen(line);
        std::string condition = seen.conditions.substr(seen.conditions.find("if-none-match="));
        requests.push_back(seen.request + " " + condition + " " + seen.status);
    }
    return requests;
}

}  // namespace

// Of two insertions the server takes the first and refuses the second: the first is saved and
// leaves the pending set, the second is reported with the server's status and stays pending, and
// the save ends without asking for the collection's tag. The next save sends the refused one
// alone, still as a new resource.
TEST(JKWDavCalendarSave_Integration, ASaveThatHalfFailsKeepsWhatWasSavedAndReportsTheRest) {
    Recorder recorder;
    Ref<JKWDavPrincipal> principal =
        JKWDavPrincipal::initWithDelegate_username_andPassword_forServer(nullptr, NS("bob"), NS("secret"),
                                                                         scriptedServer().url("/"));
    Ref<JKWDavCalendar> calendar = JKWDavCalendar::initWithDavConnection(
        JKWDavConnection::initWithCalendarName_description_URL_forPrincipal(NS("Tasks"), nullptr,
                                                                            scriptedServer().url("/collection/"),
                                                                            principal));
    calendar->setGetToDos(true);
    calendar->setDelegate(&recorder);
    recorder.summaries["kept"] = "Kept";
    recorder.summaries["refused"] = "Refused";
    calendar->insertObject(NS("kept"));
    calendar->insertObject(NS("refused"));
    requestsSeenBy(scriptedServer());

    calendar->saveChanges();
    ASSERT_TRUE(runUntil([&] { return recorder.saves > 0; }));
    EXPECT_EQ(recorder.inserted, std::vector<std::string>{"kept"});
    EXPECT_EQ(recorder.versions["kept"], "\"e1\"");
    EXPECT_EQ(recorder.failedSaves, std::vector<std::string>{"refused"});
    ASSERT_TRUE(recorder.saveError);
    EXPECT_EQ(recorder.saveError->code(), 403);
    ASSERT_TRUE(calendar->insertSet());
    EXPECT_TRUE(calendar->insertSet()->isEqual(NSSet::setWithObjects({NS("refused")})));
    EXPECT_EQ(requestsSeen(), (std::vector<std::string>{"PUT /collection/kept.ics if-none-match=* 201",
                                                        "PUT /collection/refused.ics if-none-match=* 403"}));

    calendar->saveChanges();
    ASSERT_TRUE(runUntil([&] { return recorder.saves > 1; }));
    EXPECT_EQ(recorder.inserted, std::vector<std::string>{"kept"});
    EXPECT_EQ(recorder.failedSaves, (std::vector<std::string>{"refused", "refused"}));
    EXPECT_EQ(requestsSeen(), std::vector<std::string>{"PUT /collection/refused.ics if-none-match=* 403"});
    calendar->setDelegate(nullptr);
}
