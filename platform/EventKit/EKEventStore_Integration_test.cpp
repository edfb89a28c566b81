// Python as an independent writer and reader of the store: plistlib writes the calendars and
// reads back what the store wrote; the occurrences of repeating events are worked out by
// dateutil from the rule as icalendar writes it.
#include <gtest/gtest.h>

#include <time.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/EventKit/EKEventStore.h"
#include "platform/EventKit/TestSupport/CalendarStoreFixture.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// Run with "write" and a folder, the script makes both calendar files and prints, for each range,
// a line "range from to" in seconds since 2001, then the identifier and UTC start of each
// occurrence that overlaps it. Run with another word and a path, it prints the item identifiers
// and the two extra keys of that file. Rules repeat in local time: the 09:00 Berlin stand-up is
// 08:00 UTC up to 28 March 2026 and 07:00 from the 29th, when summer time begins. Rules without an
// end are searched ten years around their start, which covers the ranges.
const char* const StoreOracle = R"PY(
import datetime, plistlib, sys
from zoneinfo import ZoneInfo
from dateutil import rrule
import icalendar

UTC = datetime.timezone.utc
REFERENCE = datetime.datetime(2001, 1, 1, tzinfo=UTC)
FREQUENCIES = ['DAILY', 'WEEKLY', 'MONTHLY', 'YEARLY']
# identifier, zone, local start, minutes, rule (frequency, interval, count, until in UTC)
EVENTS = [
    ('standup', 'Europe/Berlin', (2026, 3, 20, 9, 0), 15, (0, 1, None, None)),
    ('month-end', 'Europe/Berlin', (2025, 10, 31, 18, 30), 60, (2, 1, 8, None)),
    ('fortnightly', 'America/New_York', (2026, 1, 5, 23, 30), 90, (1, 2, None, (2026, 4, 13, 3, 30))),
    ('leap-day', 'UTC', (2024, 2, 29, 12, 0), 60, (3, 1, None, None)),
    ('quarterly', 'Asia/Kolkata', (2025, 1, 15, 8, 0), 30, (2, 3, None, None)),
    ('night-shift', 'Europe/Berlin', (2026, 3, 27, 22, 0), 600, (0, 1, 4, None)),
    ('single', 'Europe/Berlin', (2026, 4, 1, 10, 0), 60, None),
    ('all-day', 'UTC', (2026, 3, 31, 0, 0), 24 * 60, None),
]
RANGES = [((2026, 3, 1), (2026, 5, 1)), ((2028, 1, 1), (2028, 12, 31)), ((2026, 3, 28), (2026, 3, 30))]

def seconds(moment):
    return (moment - REFERENCE).total_seconds()

def naive_utc(moment):
    return moment.astimezone(UTC).replace(tzinfo=None)

def write(folder):
    items = []
    for identifier, zone, local, minutes, rule in EVENTS:
        start = datetime.datetime(*local, tzinfo=ZoneInfo(zone))
        item = {'Identifier': identifier, 'Title': identifier, 'TimeZone': zone,
                'StartDate': naive_utc(start), 'EndDate': naive_utc(start + datetime.timedelta(minutes=minutes))}
        if rule:
            frequency, interval, count, until = rule
            item['Recurrence'] = {'Frequency': frequency, 'Interval': interval}
            if count: item['Recurrence']['OccurrenceCount'] = count
            if until: item['Recurrence']['EndDate'] = datetime.datetime(*until)
        items.append(item)
    with open(folder + '/1-work.calendar', 'wb') as f:
        plistlib.dump({'Identifier': 'work', 'Title': 'Work', 'EntityType': 0, 'Items': items}, f)
    reminders = [{'Identifier': name, 'Title': name.title()} for name in ('keep', 'drop', 'also-keep')]
    with open(folder + '/2-list.calendar', 'wb') as f:
        plistlib.dump({'Identifier': 'list', 'EntityType': 1, 'Items': reminders, 'Colour': 'teal',
                       'Modified': datetime.datetime(2026, 1, 2, 3, 4, 5)}, f)

def occurrences(identifier, zone, local, minutes, rule):
    start = datetime.datetime(*local, tzinfo=ZoneInfo(zone))
    if not rule:
        return [start]
    frequency, interval, count, until = rule
    parts = {'FREQ': FREQUENCIES[frequency], 'INTERVAL': interval}
    if count: parts['COUNT'] = count
    if until: parts['UNTIL'] = datetime.datetime(*until, tzinfo=UTC)
    text = icalendar.vRecur(parts).to_ical().decode()
    return rrule.rrulestr(text, dtstart=start).between(start - datetime.timedelta(days=3660),
                                                       start + datetime.timedelta(days=3660), inc=True)

def expect():
    for begin, end in RANGES:
        a = datetime.datetime(*begin, tzinfo=UTC)
        b = datetime.datetime(*end, tzinfo=UTC)
        print('range %d %d' % (seconds(a), seconds(b)))
        found = []
        for identifier, zone, local, minutes, rule in EVENTS:
            for start in occurrences(identifier, zone, local, minutes, rule):
                finish = start + datetime.timedelta(minutes=minutes)
                if start < b and finish > a:
                    found.append((seconds(start), seconds(finish), identifier))
        for start, finish, identifier in sorted(found):
            print('%s %s' % (identifier, datetime.datetime.fromtimestamp(start + 978307200, UTC).strftime('%Y-%m-%dT%H:%M:%SZ')))

def read(path):
    with open(path, 'rb') as f:
        contents = plistlib.load(f)
    print(' '.join(item['Identifier'] for item in contents['Items']), contents['Colour'], contents['Modified'].isoformat())

if sys.argv[1] == 'write':
    write(sys.argv[2])
    expect()
else:
    read(sys.argv[2])
)PY";

// Formats like the oracle's strftime, so that the lines can be compared as text. A fraction of a
// second is cut off.
std::string utc(NSDate* date) {
    time_t seconds = static_cast<time_t>(date->timeIntervalSince1970());
    struct tm parts;
    gmtime_r(&seconds, &parts);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

class EKEventStore_Integration : public vorn_test::CalendarStoreFixture {
protected:
    std::string python(const std::string& arguments) {
        // The stream is a temporary, closed at the end of this statement, so Python finds the
        // whole script on disk.
        std::ofstream(_script.path("oracle.py")) << StoreOracle;
        return vorn_test::commandOutput("/usr/bin/python3 " + _script.path("oracle.py") + " " + arguments);
    }

private:
    // The script lives in a folder of its own, apart from the calendars the store reads.
    vorn_test::TemporaryFolder _script{"vornix-store-oracle"};
};

// The events are chosen for the hard cases: a 31st that many months lack, a 29 February, clock
// changes, and an end given by count or by date. The third range also begins inside an occurrence:
// the night shift that starts on 27 March at 21:00 UTC runs past midnight, so it belongs to the
// range starting on the 28th.
TEST_F(EKEventStore_Integration, OccurrencesInARangeAreThoseThatDateutilFindsForTheSameRules) {
    std::istringstream expected(python("write " + storePath()));
    auto store = make<EKEventStore>();
    std::string line;
    // The first range line is read ahead of the loop; after that, the inner loop stops on the next
    // range line and leaves it in line for the following round.
    std::getline(expected, line);
    int ranges = 0;
    while (line.rfind("range ", 0) == 0) {
        ++ranges;
        double from = 0, to = 0;
        // Six characters are the length of "range ", so the stream starts at the first number.
        std::istringstream(line.substr(6)) >> from >> to;
        std::vector<std::string> oracle, ours;
        while (std::getline(expected, line) && line.rfind("range ", 0) != 0)
            oracle.push_back(line);
        // Null calendars search them all. The reminder list in the same folder must add nothing.
        Ref<NSArray> events = store->eventsMatchingPredicate(
            store->predicateForEventsWithStartDate_endDate_calendars(
                     NSDate::dateWithTimeIntervalSinceReferenceDate(from).get(),
                     NSDate::dateWithTimeIntervalSinceReferenceDate(to).get(), nullptr)
                .get());
        for (NSObject* object : *events) {
            auto* event = cast<EKEvent>(object);
            ours.push_back(event->eventIdentifier()->UTF8String() + " " + utc(event->startDate()));
        }
        // Whole vectors are compared, so the order counts too: the oracle sorts by start, end and
        // identifier, as the store does.
        EXPECT_EQ(ours, oracle) << "range from " << from;
        // At the end of the output a failed read may leave the old text in line, so the loop
        // condition alone could see the same range again.
        if (expected.eof())
            break;
    }
    // Without this count the test would pass when Python failed to start or printed nothing, since
    // the loop would not run at all.
    EXPECT_EQ(ranges, 3) << "the oracle printed every range";
}

TEST_F(EKEventStore_Integration, ARemovalWrittenByTheStoreIsReadByPlistlibWithEverythingElseKept) {
    // Only the files matter here; the printed occurrences are ignored.
    python("write " + storePath());
    auto store = make<EKEventStore>();
    Ref<NSArray> reminders;
    store->fetchRemindersMatchingPredicate_completion(store->predicateForRemindersInCalendars(nullptr).get(),
                                                      [&](NSArray* found) { reminders = found; });
    // The completion runs on another thread, so the test waits here before it looks at the array,
    // which also keeps the captured local alive.
    ASSERT_TRUE(runLoopUntil([&] { return reminders != nullptr; }));
    ASSERT_EQ(reminders->count(), 3u);
    Ref<NSError> error;
    // The script writes keep, drop, also-keep in this order, so index 1 is "drop". With commit
    // set, the file is rewritten before the call returns.
    ASSERT_TRUE(store->removeReminder_commit_error(cast<EKReminder>(reminders->objectAtIndex(1)), true, &error));
    // Calling isoformat() in the script works only if Modified came back as a date, so this checks
    // the type of the unknown value and not just its presence.
    EXPECT_EQ(python("read " + storeFile("2-list.calendar")), "keep also-keep teal 2026-01-02T03:04:05\n");
}

}  // namespace
