/*
 * Pins down what the content-line reader and the component reader answer, mostly with literal
 * texts and the exact results expected. A test of a reader wraps its text, steps with nextLine()
 * and then asks for the key, value or parameters of the line it stands on, so a successful
 * nextLine() comes before those questions. Cases of one kind sit in a table that a single loop
 * runs, with the input printed when a check fails. The conversions of dates and durations are
 * static and are called without a reader. Several expected dates hold only while the device's zone
 * is New York.
 */
#include "calendar/JKWCalObject.h"

#include <gtest/gtest.h>

#include <map>

#include "calendar/JKWCalObjectEntry.h"
#include "calendar/TestSupport/CalendarTestSupport.h"

using namespace vorn_test;

namespace {

Ref<JKWCalObject> readerOf(std::string_view text) { return make<JKWCalObject>(dataOf(text)); }

// The first line's value.
std::string firstValue(std::string_view text) {
    Ref<JKWCalObject> reader = readerOf(text);
    // The ASSERT macros need a function that returns void, so a failure here is only recorded and
    // the value is asked for all the same.
    EXPECT_TRUE(reader->nextLine());
    return textOf(reader->value());
}

// Copies the current line's parameters into a std::map, so a test can compare the whole set at
// once whatever order allKeys() gives them in.
std::map<std::string, std::string> parameters(JKWCalObject* reader) {
    std::map<std::string, std::string> found;
    NSDictionary* modifiers = reader->modifiers();
    Ref<NSArray> names = modifiers->allKeys();
    for (NSUInteger i = 0; i < names->count(); ++i) {
        auto* name = cast<NSString>(names->objectAtIndex(i));
        found[textOf(name)] = textOf(cast<NSString>(modifiers->objectForKey(name)));
    }
    return found;
}

}  // namespace

TEST(JKWCalObject, WalksTheLinesAndStartsAgainAfterReset) {
    Ref<JKWCalObject> reader = readerOf("BEGIN:VTODO\r\nSUMMARY:Call Bob\r\nUID:42\r\nEND:VTODO\r\n");
    std::vector<std::string> lines;
    while (reader->nextLine())
        lines.push_back(textOf(reader->key()) + "=" + textOf(reader->value()));
    EXPECT_EQ(lines, (std::vector<std::string>{"BEGIN=VTODO", "SUMMARY=Call Bob", "UID=42", "END=VTODO"}));
    EXPECT_TRUE(reader->isAtEnd());
    // Once at the end, a further call keeps answering false and does not start over; only reset()
    // does that.
    EXPECT_FALSE(reader->nextLine());

    reader->reset();
    EXPECT_FALSE(reader->isAtEnd());
    ASSERT_TRUE(reader->nextLine());
    EXPECT_EQ(textOf(reader->key()), "BEGIN");
}

TEST(JKWCalObject, UnescapesValuesInOnePass) {
    // The literals double each backslash. The second case holds two backslashes and an n in its
    // data and must give one backslash and an n; a second pass over the result would turn those
    // into a line feed. A lone backslash at the end of a value stays as it is.
    const std::pair<std::string_view, std::string> cases[] = {
        {"SUMMARY:Milk\\, eggs\\; bread\r\n", "Milk, eggs; bread"},
        {"SUMMARY:path\\\\n\r\n", "path\\n"},  // an escaped backslash escapes nothing after it
        {"SUMMARY:one\\ntwo\\tthree\\rfour\r\n", "one\ntwo\tthree\rfour"},
        {"SUMMARY:\\:quoted\\\"\r\n", ":quoted\""},
        {"SUMMARY:ends in \\\r\n", "ends in \\"},
        {"SUMMARY:\r\n", ""},
    };
    for (const auto& [line, value] : cases)
        EXPECT_EQ(firstValue(line), value) << line;
}

TEST(JKWCalObject, UnfoldsOnlyCarriageReturnLineFeedSpace) {
    const std::pair<std::string_view, std::string> cases[] = {
        {"DESCRIPTION:abc\r\n def\r\nUID:1\r\n", "abcdef"},
        {"DESCRIPTION:abc\r\n def\r\n ghi\r\n", "abcdefghi"},
        // A continuation after a bare line feed keeps both.
        {"DESCRIPTION:abc\n def\nUID:1\n", "abc\n def"},
        // A writer may fold in the middle of a UTF-8 character.
        {"SUMMARY:caf\xC3\r\n \xA9 au lait\r\n", "caf\xC3\xA9 au lait"},
        // Unfolding comes before unescaping.
        {"SUMMARY:a\\\r\n ,b\r\n", "a,b"},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(firstValue(text), value) << text;

    // The value is never asked for here, so nextLine() itself has to step over the folded part:
    // the second call must land on UID and not on the continuation " def".
    Ref<JKWCalObject> reader = readerOf("DESCRIPTION:abc\r\n def\r\nUID:1\r\n");
    ASSERT_TRUE(reader->nextLine());
    ASSERT_TRUE(reader->nextLine());
    EXPECT_EQ(textOf(reader->key()), "UID");
}

TEST(JKWCalObject, ReadsParametersAsTheyStand) {
    Ref<JKWCalObject> reader = readerOf("X-NAME;PARAM=a\\:b:value\r\n"
                                        "ATTENDEE;ROLE=CHAIR;RSVP;ROLE=REQ-PARTICIPANT:mailto:a@example.com\r\n"
                                        "DESCRIPTION;ALTREP=\"cid:part\":text\r\n"
                                        "SUMMARY:plain\r\n");
    ASSERT_TRUE(reader->nextLine());
    EXPECT_EQ(textOf(reader->key()), "X-NAME");
    // The backslash keeps the first colon from ending the parameters, but it stays in the result:
    // unlike values, parameters are not unescaped.
    EXPECT_EQ(parameters(reader), (std::map<std::string, std::string>{{"PARAM", "a\\:b"}}));
    EXPECT_EQ(textOf(reader->value()), "value");

    ASSERT_TRUE(reader->nextLine());
    EXPECT_EQ(textOf(reader->key()), "ATTENDEE");
    // ROLE is given twice and the later one counts. RSVP has no equals sign and is kept with an
    // empty string.
    EXPECT_EQ(parameters(reader), (std::map<std::string, std::string>{{"ROLE", "REQ-PARTICIPANT"}, {"RSVP", ""}}));
    EXPECT_EQ(textOf(reader->value()), "mailto:a@example.com");
    // Parameter names are compared case-sensitively, so "role" does not find ROLE.
    EXPECT_EQ(reader->valueForModifier(NS("role")), nullptr);

    // Quotes protect nothing: the colon inside them ends the parameters.
    ASSERT_TRUE(reader->nextLine());
    EXPECT_EQ(textOf(reader->valueForModifier(NS("ALTREP"))), "\"cid");
    EXPECT_EQ(textOf(reader->value()), "part\":text");

    ASSERT_TRUE(reader->nextLine());
    // A line without parameters answers an empty dictionary, and nothing of the ALTREP line before
    // it may be left over.
    EXPECT_EQ(reader->modifiers()->count(), 0u);
    EXPECT_EQ(reader->valueForModifier(NS("VALUE")), nullptr);
}

TEST(JKWCalObject, StopsEveryScanAtTheEndOfTheData) {
    struct Case {
        std::string_view text;
        std::string key, value;
    };
    // Each text breaks off at a different point: in a value, a name, a parameter, after a
    // backslash or in a fold. In the fifth case the only colon is escaped, so the parameter runs
    // to the end of the data and the value is empty.
    const Case cases[] = {
        {"SUMMARY:no line break", "SUMMARY", "no line break"},
        {"SUMMARY", "SUMMARY", ""},
        {"X;A", "X", ""},
        {"X;P=\\", "X", ""},
        {"X;P=a\\:", "X", ""},
        {"SUMMARY:", "SUMMARY", ""},
        {"SUMMARY:folded\r\n ", "SUMMARY", "folded"},
        // Line breaks do not end a name: a line without ":" or ";" runs into the next.
        {"GARBAGE\r\nSUMMARY:x\r\n", "GARBAGE\r\nSUMMARY", "x"},
    };
    for (const Case& c : cases) {
        Ref<JKWCalObject> reader = readerOf(c.text);
        ASSERT_TRUE(reader->nextLine()) << c.text;
        EXPECT_EQ(textOf(reader->key()), c.key) << c.text;
        EXPECT_EQ(textOf(reader->value()), c.value) << c.text;
        // Called for its scan alone: reading the parameters must also stop at the end of the data,
        // and the checks below must still find the reader there.
        reader->modifiers();
        EXPECT_FALSE(reader->nextLine()) << c.text;
        EXPECT_TRUE(reader->isAtEnd());
    }
    EXPECT_FALSE(readerOf("")->nextLine());
    // A reader made without data behaves like one with empty data.
    EXPECT_FALSE(make<JKWCalObject>(nullptr)->nextLine());
}

TEST(JKWCalObject, AnswersNoValueForBytesThatAreNotUTF8) {
    Ref<JKWCalObject> reader = readerOf("SUMMARY:\xFF\xFE\r\nUID:1\r\n");
    ASSERT_TRUE(reader->nextLine());
    EXPECT_EQ(reader->value(), nullptr);
    // Bytes that do not decode cost only the value of their own line; the reader still finds the
    // next one.
    ASSERT_TRUE(reader->nextLine());
    EXPECT_EQ(textOf(reader->value()), "1");
}

TEST(JKWCalObject, ReadsValuesAsDates) {
    struct Case {
        std::string_view line;
        Ref<NSDate> date;
        bool fullDay;
    };
    // A time with neither a Z nor a TZID is read as UTC, as the third case shows. Berlin is one
    // hour ahead in January, so 10:00 there is 9:00 UTC. The full-day flag follows VALUE=DATE and
    // not the outcome: the date with seven digits gives no date but still sets it.
    const Case cases[] = {
        {"DTSTART;VALUE=DATE:20150105\r\n", localDate(2015, 1, 5), true},
        {"DTSTART:20150105T100000Z\r\n", utcDate(2015, 1, 5, 10), false},
        {"DTSTART:20150105T100000\r\n", utcDate(2015, 1, 5, 10), false},
        {"DTSTART;TZID=Europe/Berlin:20150105T100000\r\n", utcDate(2015, 1, 5, 9), false},
        // Summer time in Berlin: two hours ahead.
        {"DTSTART;TZID=Europe/Berlin:20150705T100000\r\n", utcDate(2015, 7, 5, 8), false},
        {"DTSTART;TZID=GMT:20150105T100000\r\n", utcDate(2015, 1, 5, 10), false},
        // An unknown zone falls back to the device's zone.
        {"DTSTART;TZID=Nowhere/Special:20150105T100000\r\n", utcDate(2015, 1, 5, 15), false},
        {"DTSTART;VALUE=DATE:2015010\r\n", nullptr, true},
        {"DTSTART:20150105T1000\r\n", nullptr, false},
    };
    for (const Case& c : cases) {
        Ref<JKWCalObject> reader = readerOf(c.line);
        ASSERT_TRUE(reader->nextLine());
        // Starts as the opposite of the expected flag, so a call that leaves the flag unwritten
        // fails the check, even where no date comes back.
        bool fullDay = !c.fullDay;
        Ref<NSDate> date = reader->valueAsDateIsFullDay(&fullDay);
        EXPECT_EQ(describe(date), describe(c.date)) << c.line;
        EXPECT_EQ(fullDay, c.fullDay) << c.line;
    }
}

TEST(JKWCalObject, ConvertsDatesToAndFromText) {
    Ref<NSDate> date = utcDate(2015, 1, 5, 3, 4, 5);
    // The moment is 03:04:05 UTC, which is 22:04:05 of the evening before in New York, so the two
    // writers give different days for the same date.
    EXPECT_EQ(textOf(JKWCalObject::datetimeAsZuluString(date)), "20150105T030405Z");
    // The local date: still 4 January in New York.
    EXPECT_EQ(textOf(JKWCalObject::dateAsZuluString(date)), "20150104");
    EXPECT_EQ(describe(JKWCalObject::zuluStringAsDate(NS("20150105T030405Z"))), describe(date));
    EXPECT_EQ(describe(JKWCalObject::dateOnlyStringAsDate(NS("20150105"))), describe(localDate(2015, 1, 5)));
    EXPECT_EQ(JKWCalObject::dateOnlyStringAsDate(NS("2015-01-05")), nullptr);
    EXPECT_EQ(JKWCalObject::zuluStringAsDate(nullptr), nullptr);
}

TEST(JKWCalObject, ReadsDurationsWithSignsAndWeeks) {
    struct Case {
        const char* text;
        NSInteger year, month, day, hour, minute, second;
    };
    // Marks a part that the text does not name, which differs from a part of zero. A saturated
    // number therefore stops one below it, so that it cannot pass for a missing part.
    constexpr NSInteger u = NSDateComponentUndefined;
    // M means months before the T and minutes after it, as P1M and PT1M show. Weeks are turned
    // into days, and the sign applies to the result: -P2W gives -14 days.
    const Case cases[] = {
        {"PT1H30M", u, u, u, 1, 30, u},
        {"P1M", u, 1, u, u, u, u},
        {"PT1M", u, u, u, u, 1, u},
        {"P2DT3H4M5S", u, u, 2, 3, 4, 5},
        {"p1y2m3dt4h5m6s", 1, 2, 3, 4, 5, 6},
        {"P1W", u, u, 7, u, u, u},
        {"-P2W", u, u, -14, u, u, u},
        {"-PT15M", u, u, u, u, -15, u},
        {"+PT5S", u, u, u, u, u, 5},
        // A character that is no part name drops the number read so far.
        {"P1X2D", u, u, 2, u, u, u},
        {"P", u, u, u, u, u, u},
    };
    for (const Case& c : cases) {
        Ref<NSDateComponents> parts = JKWCalObject::icalDurationAsDateComponents(string(c.text));
        ASSERT_TRUE(parts) << c.text;
        EXPECT_EQ(parts->year(), c.year) << c.text;
        EXPECT_EQ(parts->month(), c.month) << c.text;
        EXPECT_EQ(parts->day(), c.day) << c.text;
        EXPECT_EQ(parts->hour(), c.hour) << c.text;
        EXPECT_EQ(parts->minute(), c.minute) << c.text;
        EXPECT_EQ(parts->second(), c.second) << c.text;
    }
    // After at most one sign the text has to go on with P. A bare "P" passes, in the table above,
    // with every part undefined.
    for (const char* refused : {"", "15M", "T15M", "--PT1M", "-"})
        EXPECT_EQ(JKWCalObject::icalDurationAsDateComponents(string(refused)), nullptr) << refused;
    EXPECT_EQ(JKWCalObject::icalDurationAsDateComponents(nullptr), nullptr);
    // Huge numbers saturate instead of overflowing.
    EXPECT_EQ(JKWCalObject::icalDurationAsDateComponents(NS("P99999999999999999999D"))->day(),
              NSDateComponentUndefined - 1);
}

TEST(JKWCalObjectEntry, EndsAtTheFirstEndLineAfterItsStart) {
    std::string_view text = "BEGIN:VCALENDAR\r\n"
                            "BEGIN:VEVENT\r\n"
                            "SUMMARY:Dentist\r\n"
                            "BEGIN:VALARM\r\n"
                            "TRIGGER:-PT15M\r\n"
                            "END:VALARM\r\n"
                            "END:VEVENT\r\n"
                            "END:VCALENDAR\r\n";
    Ref<JKWCalObject> calendar = readerOf(text);
    ASSERT_TRUE(calendar->nextLine());
    ASSERT_TRUE(calendar->nextLine());
    // Taken while the calendar's reader stands on BEGIN:VEVENT, which makes that line the first
    // one of the entry.
    Ref<JKWCalObjectEntry> event = calendar->subparserForCurrentEntry();
    // The entry reads on its own: the calendar's reader stays where it was.
    ASSERT_TRUE(calendar->nextLine());
    EXPECT_EQ(textOf(calendar->key()), "SUMMARY");

    std::vector<std::string> keys;
    while (event->nextLine())
        keys.push_back(textOf(event->key()) + ":" + textOf(event->value()));
    // The first END line closes the entry whatever component it names. END:VALARM is therefore the
    // last line handed out, and END:VEVENT stays outside.
    EXPECT_EQ(keys, (std::vector<std::string>{"BEGIN:VEVENT", "SUMMARY:Dentist", "BEGIN:VALARM", "TRIGGER:-PT15M",
                                              "END:VALARM"}));
    EXPECT_TRUE(event->isAtEnd());
    EXPECT_FALSE(event->nextLine());
    EXPECT_EQ(textOf(event->icsData()), "BEGIN:VEVENT\r\nSUMMARY:Dentist\r\nBEGIN:VALARM\r\nTRIGGER:-PT15M\r\n"
                                        "END:VALARM\r\n");

    // Goes back to the entry's own first line, BEGIN:VEVENT, and not to the start of the calendar.
    event->reset();
    EXPECT_FALSE(event->isAtEnd());
    ASSERT_TRUE(event->nextLine());
    EXPECT_EQ(textOf(event->value()), "VEVENT");
}

TEST(JKWCalObjectEntry, ReadsOnToItsEndForItsData) {
    std::string_view text = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:1\r\nEND:VTODO\r\nBEGIN:VTODO\r\nUID:2\r\n"
                            "END:VTODO\r\nEND:VCALENDAR\r\n";
    Ref<JKWCalObject> calendar = readerOf(text);
    std::vector<std::string> objects;
    // Making an entry and reading its data does not move the calendar's reader, so this loop also
    // passes over the lines inside each VTODO; the test for BEGIN skips them.
    while (calendar->nextLine())
        if (calendar->key()->isEqualToString(NS("BEGIN")) && calendar->value()->isEqualToString(NS("VTODO")))
            objects.push_back(textOf(calendar->subparserForCurrentEntry()->icsData()));
    EXPECT_EQ(objects, (std::vector<std::string>{"BEGIN:VTODO\r\nUID:1\r\nEND:VTODO\r\n",
                                                 "BEGIN:VTODO\r\nUID:2\r\nEND:VTODO\r\n"}));

    // Without an END line the entry runs to the end of the data.
    Ref<JKWCalObject> unfinished = readerOf("BEGIN:VTODO\r\nUID:3");
    ASSERT_TRUE(unfinished->nextLine());
    Ref<JKWCalObjectEntry> entry = unfinished->subparserForCurrentEntry();
    EXPECT_EQ(textOf(entry->icsData()), "BEGIN:VTODO\r\nUID:3");
    // No nextLine() was called on the entry: icsData() has read on to the end by itself and left
    // the entry there.
    EXPECT_TRUE(entry->isAtEnd());
}
