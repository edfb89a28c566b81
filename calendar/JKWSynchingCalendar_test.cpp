/*
 * Runs the synching classes on text held in memory. A calendar subclass supplies the remote text
 * and catches what is written, while a recorder acts as its delegate, answering with versions and
 * noting what it is told. The save test finishes the write by hand, which lets it make changes
 * while the save is still running. The remaining tests give free/busy lines and multistatus
 * replies straight to their parsers and check which entries survive.
 */
#include <gtest/gtest.h>

#include "calendar/JKWDataCalendar.h"
#include "calendar/JKWDavMultistatus.h"
#include "calendar/JKWFreeBusy.h"
#include "calendar/TestSupport/CalDAVRecorder.h"

using caldav_test::Recorder;
using caldav_test::text;

namespace {

Ref<NSData> bytes(const std::string& text) {
    return NSData::dataWithBytes_length(text.data(), NSUIntegerFromSize(text.size()));
}

// A data calendar over text in memory whose writes wait until the test finishes them.
class TestTextCalendar : public JKWDataCalendar {
    VORN_DECLARE_CLASS(TestTextCalendar)
public:
    std::string text;
    // Null until a save asks for a write.
    Ref<NSData> written;

    // Makes a new reader on each call, so a fetch starts at the beginning of whatever text is set
    // at that moment.
    Ref<JKWCalObject> _getCalendarData() override { return make<JKWCalObject>(bytes(text)); }
    // Only keeps the data. The save goes on until the test calls _wroteCalendarData, which is
    // where its outcome is decided.
    void _writeCalendarData(NSData* data) override { written = data; }
};
VORN_DEFINE_CLASS(TestTextCalendar, JKWDataCalendar)

const char* const remoteText =
    "BEGIN:VCALENDAR\r\nX-WR-CALNAME:Shared\r\n"
    "BEGIN:VEVENT\r\nUID:twice\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:First\r\n"
    "BEGIN:VALARM\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:twice\r\nDTSTAMP:20250202T000000Z\r\nSUMMARY:Second\r\nEND:VEVENT\r\n"
    "BEGIN:VTODO\r\nUID:sequenced\r\nSEQUENCE:4\r\nSUMMARY:Numbered\r\nEND:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:unversioned\r\nSUMMARY:Dropped\r\nEND:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:changed\r\nDTSTAMP:20250303T000000Z\r\nSUMMARY:Changed\r\nEND:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:same\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:Same\r\nEND:VTODO\r\n"
    "END:VCALENDAR\r\n";

}  // namespace

// Covers each outcome of a fetch: "changed" is filed with an older stamp than the remote one and
// is updated, "same" has an equal stamp and is left alone, and "gone" is filed but not in the
// text. The first "twice" also contains an alarm, whose END must not be taken for the end of the
// event.
TEST(JKWDataCalendar, FetchReportsNewChangedAndGoneObjects) {
    // Declared before the calendar so that it is destroyed after it; the calendar does not retain
    // its delegate.
    Recorder recorder;
    auto calendar = make<TestTextCalendar>();
    calendar->setDelegate(&recorder);
    // The versions the delegate gives for the objects already filed, which the fetch compares with
    // the remote ones.
    recorder.versions = {{"changed", "20250101T000000Z"}, {"same", "20250101T000000Z"}, {"gone", "1"}};
    // Comes after setDelegate, because filing asks the delegate for the names. Plain strings serve
    // as the objects, each being its own name.
    calendar->setObjects(NSArray::arrayWithObjects({NS("changed"), NS("same"), NS("gone")}));
    calendar->text = remoteText;

    calendar->fetchExternalChanges();

    EXPECT_EQ(recorder.fetches, 1);
    EXPECT_EQ(text(calendar->calendarName()), "Shared");
    // The first component of a UID wins; one without DTSTAMP or SEQUENCE is not taken.
    EXPECT_EQ(recorder.created, (std::vector<std::string>{"twice", "sequenced"}));
    EXPECT_EQ(recorder.summaries["twice"], "First");
    // Without a DTSTAMP, the SEQUENCE number becomes the version.
    EXPECT_EQ(recorder.versions["sequenced"], "4");
    EXPECT_EQ(recorder.updated, (std::vector<std::string>{"changed"}));
    EXPECT_EQ(recorder.deleted, (std::vector<std::string>{"gone"}));
    Ref<NSArray> names = calendar->objectsByUniqueName()->allKeys();
    EXPECT_TRUE(names->containsObject(NS("twice")) && !names->containsObject(NS("gone")) &&
                !names->containsObject(NS("unversioned")));
}

// Only the first component has a stamp. If the UID or the stamp outlived its component, "b" would
// be created with the stamp of "a".
TEST(JKWDataCalendar, ComponentsWithoutVersionsDoNotBorrowTheLastOne) {
    Recorder recorder;
    auto calendar = make<TestTextCalendar>();
    calendar->setDelegate(&recorder);
    calendar->text = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:a\r\nDTSTAMP:20250101T000000Z\r\nEND:VTODO\r\n"
                     "BEGIN:VTODO\r\nSUMMARY:no uid, no stamp\r\nEND:VTODO\r\n"
                     "BEGIN:VTODO\r\nUID:b\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    calendar->fetchExternalChanges();
    EXPECT_EQ(recorder.created, (std::vector<std::string>{"a"}));
}

TEST(JKWDataCalendar, SaveWritesEveryObjectAndKeepsChangesMadeWhileItRunsForTheNext) {
    Recorder recorder;
    auto calendar = make<TestTextCalendar>();
    calendar->setDelegate(&recorder);
    calendar->setCalendarName(NS("Mine"));
    recorder.summaries = {{"kept", "Kept"}, {"dropped", "Dropped"}};
    calendar->insertObject(NS("kept"));
    calendar->insertObject(NS("dropped"));
    // The name is now in both the insert and the delete set, and the object is still filed.
    calendar->deleteObject(NS("dropped"));

    // The write is left open here, so everything up to _wroteCalendarData happens during the save.
    calendar->saveChanges();
    ASSERT_TRUE(calendar->written);
    EXPECT_TRUE(calendar->isSaving());
    calendar->insertObject(NS("late"));
    calendar->updateObject(NS("kept"));
    // The set exists since the first insert, but "late" is still waiting in the queue.
    EXPECT_FALSE(calendar->insertSet()->containsObject(NS("late")));
    std::string written = caldav_test::text(NSString::stringWithUTF8String(calendar->written->view()));
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(written.rfind("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Mine\r\nPRODID:", 0), 0u);
    EXPECT_NE(written.find("SUMMARY:Kept"), std::string::npos);
    // An object to be deleted is still part of this text, as it leaves the dictionary only when
    // the save completes.
    EXPECT_NE(written.find("SUMMARY:Dropped"), std::string::npos);
    // The closing line is 15 characters long, 13 and the CRLF, so nothing may follow it.
    EXPECT_EQ(written.substr(written.size() - 15), "END:VCALENDAR\r\n");

    // The delegate clears what was written; the changes made meanwhile are pending after it.
    recorder.onSave = [&] { calendar->resetChanges(); };
    // A null error means the write succeeded: the deleted object is forgotten, the delegate is
    // told and the waiting changes are replayed.
    calendar->_wroteCalendarData(nullptr);
    EXPECT_EQ(recorder.saves, 1);
    EXPECT_FALSE(calendar->isSaving());
    EXPECT_FALSE(calendar->objectsByUniqueName()->objectForKey(NS("dropped")));
    EXPECT_TRUE(calendar->objectsByUniqueName()->objectForKey(NS("kept")));
    EXPECT_TRUE(calendar->objectsByUniqueName()->objectForKey(NS("late")));
    // Holds only if the replay comes after the delegate's callback; in the other order
    // resetChanges would have wiped this name.
    EXPECT_TRUE(calendar->insertSet()->containsObject(NS("late")));
    EXPECT_TRUE(calendar->updateSet()->containsObject(NS("kept")));
    EXPECT_FALSE(calendar->deleteSet()->containsObject(NS("dropped")));

    // A failed write ends the save too, and keeps what came meanwhile.
    calendar->saveChanges();
    // Made during the second save, so it is queued; the error below must end that save and still
    // make the deletion pending.
    calendar->deleteObject(NS("kept"));
    calendar->_wroteCalendarData(NSError::errorWithDomain_code_userInfo(NS("test"), 1, nullptr));
    EXPECT_FALSE(calendar->isSaving());
    EXPECT_TRUE(calendar->deleteSet()->containsObject(NS("kept")));
}

TEST(JKWFreeBusy, ReadsPeriodsByDurationOrEnd) {
    struct Case {
        const char* line;
        std::vector<std::tuple<bool, double, double>> periods;  // tentative, start, end (since 2001)
    };
    // 5117 days of 86400 seconds, plus 36000 seconds for the ten hours.
    const double tenOClock = 442144800;  // 2015-01-05 10:00:00 UTC
    // A period ends either at a given time or after a duration: 11:00 with PT15M runs from 3600 to
    // 4500 seconds after ten. FREE periods are returned too, as not tentative. A period without a
    // slash, or with a start or an end that cannot be read, is left out.
    const Case cases[] = {
        {"FREEBUSY;FBTYPE=BUSY-TENTATIVE:20150105T100000Z/PT1H", {{true, tenOClock, tenOClock + 3600}}},
        {"FREEBUSY;FBTYPE=FREE:20150105T100000Z/20150105T103000Z,20150105T110000Z/PT15M",
         {{false, tenOClock, tenOClock + 1800}, {false, tenOClock + 3600, tenOClock + 4500}}},
        {"FREEBUSY:20150105T100000Z", {}},
        {"FREEBUSY:garbage/PT1H,20150105T100000Z/nonsense", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        Ref<NSArray> periods = JKWFreeBusy::freeBusyInfoFromICSData(
            bytes(std::string("BEGIN:VFREEBUSY\r\n") + test.line + "\r\nEND:VFREEBUSY\r\n"));
        // Has to stop the test on a mismatch, because the loop uses the same index in the expected
        // list.
        ASSERT_EQ(periods->count(), test.periods.size());
        for (NSUInteger index = 0; index < periods->count(); ++index) {
            auto* period = cast<JKWFreeBusy>(periods->objectAtIndex(index));
            EXPECT_EQ(period->tentative(), std::get<0>(test.periods[index]));
            // Whole seconds of this size are exact in a double, so they can be compared for
            // equality.
            EXPECT_EQ(period->start()->timeIntervalSinceReferenceDate(), std::get<1>(test.periods[index]));
            EXPECT_EQ(period->end()->timeIntervalSinceReferenceDate(), std::get<2>(test.periods[index]));
        }
    }
}

// Two of the four responses stay. The relative "a.ics" resolves inside the collection, and
// "missing.ics" lies there too, though its only property has failed. The third climbs out of the
// collection with "../../", and the fourth has the same path on another host.
TEST(JKWDavMultistatus, KeepsOnlySuccessfulPropertiesWithinTheCollection) {
    Ref<NSURL> collection = NSURL::URLWithString(NS("http://example.test/user/calendar/"));
    Ref<NSArray> responses = JKWDavMultistatus::responsesFromData_baseURL_container(
        bytes("<D:multistatus xmlns:D='DAV:'>"
              "<D:response><D:href>a.ics</D:href>"
              "<D:propstat><D:prop><D:getetag/><D:displayname/></D:prop><D:status>HTTP/1.1 404 Not Found</D:status>"
              "</D:propstat><D:propstat><D:prop><D:getetag> \"1\" </D:getetag></D:prop>"
              "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>"
              "<D:response><D:href>/user/calendar/missing.ics</D:href><D:propstat><D:prop><D:getetag/></D:prop>"
              "<D:status>HTTP/1.1 404 Not Found</D:status></D:propstat></D:response>"
              "<D:response><D:href>../../other/b.ics</D:href></D:response>"
              "<D:response><D:href>http://elsewhere.test/user/calendar/c.ics</D:href></D:response>"
              "</D:multistatus>"),
        collection, collection);
    ASSERT_EQ(responses->count(), 2u);
    auto* first = cast<JKWDavResponse>(responses->objectAtIndex(0));
    EXPECT_TRUE(first->succeeded());
    EXPECT_EQ(text(first->URL()->absoluteString()), "http://example.test/user/calendar/a.ics");
    // The spaces around the text are trimmed, but the quotes stay, being part of the ETag. The
    // empty getetag under the 404 status does not hide this one.
    EXPECT_EQ(text(first->textAtPath(NS("getetag"))), "\"1\"");
    // The name was listed only under the 404 status, so it is not among the properties.
    EXPECT_FALSE(first->prop()->firstChildNamed(NS("displayname")));
    EXPECT_FALSE(cast<JKWDavResponse>(responses->objectAtIndex(1))->succeeded());

    // An empty reply, one that is not XML, one with another root and a response without an href
    // each give an empty array, not null.
    for (const char* reply : {"", "not xml at all", "<other/>", "<multistatus xmlns='DAV:'><response/></multistatus>"}) {
        SCOPED_TRACE(reply);
        EXPECT_EQ(JKWDavMultistatus::responsesFromData_baseURL_container(bytes(reply), collection, collection)->count(),
                  0u);
    }
}
