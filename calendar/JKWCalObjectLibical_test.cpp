// What we write, libical reads to the same properties and values; what libical writes, we read.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "calendar/JKWCalObject.h"
#include "calendar/JKWCalRepetition.h"
#include "calendar/JKWMutableCalObject.h"
#include "calendar/TestSupport/CalendarTestSupport.h"

using namespace vorn_test;

namespace {

// Freeing a component frees the properties and components inside it too, so only the outermost
// calendar is held this way. Pointers to its parts are borrowed and must not outlive it.
struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Each property of the component as name and value in one text form: text unescaped, dates
// as "yyyymmdd", date-times as "yyyymmddThhmmss" with "Z" for UTC, numbers in decimal.
std::vector<std::pair<std::string, std::string>> libicalProperties(icalcomponent* component) {
    // A vector of pairs instead of a map, so that comparing it also checks the order of the
    // properties and would show one written twice. Properties of nested components are not
    // included.
    std::vector<std::pair<std::string, std::string>> found;
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        icalvalue* value = icalproperty_get_value(property);
        std::string text;
        char buffer[32];
        // The kind of the value decides the form, not the name of the property, so a date written
        // as a date-time shows up as a difference in the text.
        switch (icalvalue_isa(value)) {
        case ICAL_TEXT_VALUE: text = icalvalue_get_text(value); break;
        case ICAL_INTEGER_VALUE: text = std::to_string(icalvalue_get_integer(value)); break;
        case ICAL_DATE_VALUE: {
            struct icaltimetype date = icalvalue_get_date(value);
            std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", date.year, date.month, date.day);
            text = buffer;
            break;
        }
        case ICAL_DATETIME_VALUE: {
            struct icaltimetype time = icalvalue_get_datetime(value);
            // The fields are printed as they stand, with no zone conversion: 22:15:30 UTC on 4
            // January 2015 gives 20150104T221530Z. A time that is not UTC has no Z, so losing the
            // zone would fail the comparison.
            std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d%s", time.year, time.month, time.day,
                          time.hour, time.minute, time.second, icaltime_is_utc(time) ? "Z" : "");
            text = buffer;
            break;
        }
        // Other kinds, such as a status or a recurrence rule, are compared in the text form
        // libical gives them.
        default: text = icalproperty_get_value_as_string(property); break;
        }
        found.emplace_back(icalproperty_get_property_name(property), text);
    }
    return found;
}

}  // namespace

TEST(JKWCalObjectLibical, ReadsWhatWeWrite) {
    // Twelve lines make 434 bytes, far more than the 75 octets iCalendar allows on a line, so the
    // description has to be folded several times. The two-byte and four-byte characters, the
    // backslash, the semicolon and the line breaks all have to survive both folding and escaping.
    std::string longNote;
    for (int i = 0; i < 12; ++i)
        longNote += "Line " + std::to_string(i) + ": caf\xC3\xA9, \xF0\x9F\x98\x80 and \\ and ; too\n";
    Ref<JKWMutableCalObject> todo = make<JKWMutableCalObject>(NS("VTODO"), true);
    todo->appendKey_datetimeValue(NS("DTSTAMP"), utcDate(2015, 1, 4, 22, 15, 30));
    todo->appendKey_stringValue(NS("UID"), NS("hpJeyQ5Ngbd"));
    // The start is a moment in UTC and the due date below a local day, so the test covers both
    // date forms: the first is expected with a time and a Z, the second as eight digits.
    todo->appendKey_datetimeValue(NS("DTSTART"), utcDate(2015, 1, 5, 9));
    todo->appendKey_dateValue(NS("DUE"), localDate(2015, 1, 5));
    todo->appendKey_stringValue(NS("SUMMARY"), NS("Buy milk, eggs; bread \\ more"));
    todo->appendKey_stringValue(NS("STATUS"), NS("NEEDS-ACTION"));
    todo->appendKey_stringValue(NS("DESCRIPTION"), string(longNote));
    todo->appendKey_integerValue(NS("PRIORITY"), 5);
    todo->appendKey_doubleValue(NS("X-VORNIX-ESTIMATE"), 1.25);
    std::string text = textOf(todo->icsData());

    Component calendar(icalparser_parse_string(text.c_str()));
    ASSERT_TRUE(calendar) << text;
    // libical goes on after a line it cannot parse and records the error inside the component, so
    // getting a calendar back does not prove that every line was understood.
    EXPECT_EQ(icalcomponent_count_errors(calendar.get()), 0) << text;
    EXPECT_EQ(libicalProperties(calendar.get()),
              (std::vector<std::pair<std::string, std::string>>{{"PRODID", "-//The Tarvel Group//TarvelCalDav 0.1//EN"},
                                                                {"VERSION", "2.0"},
                                                                {"CALSCALE", "GREGORIAN"}}));
    // The VTODO belongs to calendar and is valid only as long as that lives.
    icalcomponent* parsed = icalcomponent_get_first_component(calendar.get(), ICAL_VTODO_COMPONENT);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(libicalProperties(parsed), (std::vector<std::pair<std::string, std::string>>{
                                             {"DTSTAMP", "20150104T221530Z"},
                                             {"UID", "hpJeyQ5Ngbd"},
                                             {"DTSTART", "20150105T090000Z"},
                                             {"DUE", "20150105"},
                                             {"SUMMARY", "Buy milk, eggs; bread \\ more"},
                                             {"STATUS", "NEEDS-ACTION"},
                                             {"DESCRIPTION", longNote},
                                             {"PRIORITY", "5"},
                                             {"X-VORNIX-ESTIMATE", "1.25"},
                                         }));
}

TEST(JKWCalObjectLibical, ReadsWhatLibicalWrites) {
    // Eight paragraphs make 384 bytes, so libical has to fold this value, and the reader has to
    // join it again before it removes the escapes.
    std::string note;
    for (int i = 0; i < 8; ++i)
        note += "Paragraph " + std::to_string(i) + " with \xC3\xA9\xC3\xA8\xC3\xAA, semicolons; and \\ back\n";
    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent* todo = icalcomponent_new_vtodo();
    icalcomponent_add_property(todo, icalproperty_new_summary("Call Bob, then Alice; done"));
    icalcomponent_add_property(todo, icalproperty_new_description(note.c_str()));
    icalcomponent_add_property(todo, icalproperty_new_dtstart(icaltime_from_string("20150105T093000Z")));
    // A text without a time part gives a date value, which the reader has to report as a full day
    // further down.
    struct icaltimetype due = icaltime_from_string("20150107");
    icalcomponent_add_property(todo, icalproperty_new_due(due));
    icalcomponent_add_property(todo, icalproperty_new_rrule(
                                         icalrecurrencetype_from_string("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;WKST=SU")));
    icalcomponent* alarm = icalcomponent_new_valarm();
    struct icaltriggertype trigger = {};
    // A trigger holds either a moment or a duration; the null time makes libical write the
    // duration.
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_from_string("-PT15M");
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_component(todo, alarm);
    icalcomponent_add_component(calendar.get(), todo);
    // The _r form returns a buffer that the caller has to free. writtenText keeps its own copy for
    // the failure messages.
    char* written = icalcomponent_as_ical_string_r(calendar.get());
    Ref<NSData> data = dataOf(written);
    std::string writtenText = written;
    std::free(written);

    Ref<JKWCalObject> reader = make<JKWCalObject>(data);
    // The reader passes through nested components without stopping, so the alarm's TRIGGER lands
    // in the same map as the properties of the VTODO. A repeated name such as BEGIN or END keeps
    // only its last value.
    std::map<std::string, std::string> values;
    std::map<std::string, Ref<NSDate>> dates;
    std::map<std::string, bool> fullDays;
    while (reader->nextLine()) {
        std::string key = textOf(reader->key());
        values[key] = textOf(reader->value());
        // The date has to be taken while its line is current, because the next call of nextLine
        // discards the value and the parameters.
        if (key == "DTSTART" || key == "DUE") {
            bool fullDay = false;
            dates[key] = reader->valueAsDateIsFullDay(&fullDay);
            fullDays[key] = fullDay;
        }
    }
    EXPECT_EQ(values["SUMMARY"], "Call Bob, then Alice; done") << writtenText;
    EXPECT_EQ(values["DESCRIPTION"], note) << writtenText;
    EXPECT_EQ(describe(dates["DTSTART"]), describe(utcDate(2015, 1, 5, 9, 30)));
    EXPECT_FALSE(fullDays["DTSTART"]);
    // A date without a time is read as midnight in the current calendar, so the expected value is
    // a local date, whereas DTSTART is compared with a UTC moment.
    EXPECT_EQ(describe(dates["DUE"]), describe(localDate(2015, 1, 7)));
    EXPECT_TRUE(fullDays["DUE"]);
    Ref<NSDateComponents> before = JKWCalObject::icalDurationAsDateComponents(string(values["TRIGGER"]));
    ASSERT_TRUE(before) << values["TRIGGER"];
    // The leading minus is carried into the part itself: 15 minutes times -1.
    EXPECT_EQ(before->minute(), -15);
    Ref<JKWCalRepetition> rule = JKWCalRepetition::initWithRRule(string(values["RRULE"]));
    ASSERT_TRUE(rule) << values["RRULE"];
    // The rule is parsed and written out again, so this holds only if no part is lost and their
    // order matches the text libical was given.
    EXPECT_EQ(textOf(rule->rrule()), "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;WKST=SU");
}
