// A calendar file over HTTP, shared by two URL calendars against a scripted server: fetches that
// the entity tag spares, and a write over a file that changed since it was read.
#include <gtest/gtest.h>

#include <algorithm>

#include "calendar/JKWURLCalendar.h"
#include "calendar/TestSupport/CalDAVRecorder.h"
#include "calendar/TestSupport/ScriptedCalDAVServer.h"

using caldav_test::Recorder;
using caldav_test::requestsSeenBy;
using caldav_test::runUntil;
using caldav_test::scriptedServer;
using caldav_test::text;

namespace {

struct FileCalendar {
    Recorder recorder;
    Ref<JKWURLCalendar> calendar;

    explicit FileCalendar(const char* path) : calendar(JKWURLCalendar::initWithURL(scriptedServer().url(path))) {
        calendar->setDelegate(&recorder);
    }
    ~FileCalendar() { calendar->setDelegate(nullptr); }

    void fetch() {
        int before = recorder.fetches;
        calendar->fetchExternalChanges();
        ASSERT_TRUE(runUntil([&] { return recorder.fetches > before; }));
    }
    void check() {
        int before = recorder.checks;
        calendar->checkForExternalChanges();
        ASSERT_TRUE(runUntil([&] { return recorder.checks > before; }));
    }
    void save() {
        int before = recorder.saves;
        calendar->saveChanges();
        ASSERT_TRUE(runUntil([&] { return recorder.saves > before; }));
    }
    std::vector<std::string> created() {
        std::vector<std::string> names = recorder.created;
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The method, path, condition headers and status of each noted request.
std::vector<std::string> requestsAndStatuses() {
    std::vector<std::string> summaries;
    for (const std::string& line : requestsSeenBy(scriptedServer())) {
        caldav_test::SeenRequest request(line);
        summaries.push_back(request.request + " " + request.conditions + " -> " + request.status);
    }
    return summaries;
}

}  // namespace

TEST(JKWURLCalendar_Integration, AnUnchangedFileIsNotReadAgainAndAStaleWriteIsRefused) {
    requestsSeenBy(scriptedServer());
    FileCalendar mine("/ics/shared.ics");
    mine.fetch();
    ASSERT_FALSE(mine.recorder.fetchError) << text(mine.recorder.fetchError->description());
    EXPECT_EQ(mine.created(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(text(mine.calendar->cachingString()), "\"v1\"");

    // Unchanged: the check finds nothing and the fetch is answered with "not modified".
    mine.check();
    EXPECT_FALSE(mine.recorder.lastCheckFoundChanges);
    mine.recorder.created.clear();
    mine.fetch();
    EXPECT_FALSE(mine.recorder.fetchError);
    EXPECT_TRUE(mine.recorder.created.empty());
    EXPECT_TRUE(mine.recorder.updated.empty());
    EXPECT_TRUE(mine.recorder.deleted.empty());
    EXPECT_EQ(mine.calendar->objectsByUniqueName()->count(), 2u);

    // Another calendar writes the file; the write's reply has no tag, so it asks for one.
    FileCalendar theirs("/ics/shared.ics");
    theirs.fetch();
    theirs.recorder.summaries["c"] = "C";
    theirs.calendar->insertObject(NS("c"));
    theirs.save();
    EXPECT_TRUE(theirs.recorder.failedSaves.empty());
    EXPECT_EQ(text(theirs.calendar->cachingString()), "\"v2\"");

    // Writing over what it read no longer matches: refused, and the calendar keeps the tag of what
    // it read, so that its next fetch brings the other calendar's change.
    mine.check();
    EXPECT_TRUE(mine.recorder.lastCheckFoundChanges);
    mine.recorder.summaries["d"] = "D";
    mine.calendar->insertObject(NS("d"));
    mine.save();
    EXPECT_EQ(mine.recorder.failedSaves, std::vector<std::string>{"<calendar>"});
    ASSERT_TRUE(mine.recorder.saveError);
    EXPECT_EQ(text(mine.recorder.saveError->domain()), "URLCalendar");
    EXPECT_EQ(mine.recorder.saveError->code(), 412);
    EXPECT_EQ(text(mine.calendar->cachingString()), "\"v1\"");

    mine.recorder.created.clear();
    mine.fetch();
    EXPECT_FALSE(mine.recorder.fetchError);
    EXPECT_EQ(mine.created(), std::vector<std::string>{"c"});
    EXPECT_EQ(text(mine.calendar->cachingString()), "\"v2\"");

    EXPECT_EQ(requestsAndStatuses(), (std::vector<std::string>{
                                         "GET /ics/shared.ics if-match=- if-none-match=- -> 200",
                                         "HEAD /ics/shared.ics if-match=- if-none-match=- -> 200",
                                         "GET /ics/shared.ics if-match=- if-none-match=\"v1\" -> 304",
                                         "GET /ics/shared.ics if-match=- if-none-match=- -> 200",
                                         "PUT /ics/shared.ics if-match=\"v1\" if-none-match=- -> 204",
                                         "HEAD /ics/shared.ics if-match=- if-none-match=- -> 200",
                                         "HEAD /ics/shared.ics if-match=- if-none-match=- -> 200",
                                         "PUT /ics/shared.ics if-match=\"v1\" if-none-match=- -> 412",
                                         "GET /ics/shared.ics if-match=- if-none-match=\"v1\" -> 200",
                                     }));
}

TEST(JKWURLCalendar_Integration, AFailedFetchKeepsNoTagOfItsReply) {
    FileCalendar calendar("/ics/unavailable.ics");
    calendar.fetch();
    ASSERT_TRUE(calendar.recorder.fetchError);
    EXPECT_EQ(text(calendar.recorder.fetchError->domain()), "URLCalendar");
    EXPECT_EQ(calendar.recorder.fetchError->code(), 503);
    EXPECT_TRUE(calendar.recorder.created.empty());
    // Otherwise the next fetch would ask only for a change since a text never read.
    EXPECT_FALSE(calendar.calendar->cachingString());
}
