/*
 * Checks the iCalendar writer against exact expected text and against the reader that takes such
 * text apart. The tests append lines to an object, then look either at the data it writes or at
 * its lookup by key. The helpers split the data at its line ends, measure the pieces of a folded
 * value, or pass a lone line through the reader, so that escaping and folding are held to what
 * reading undoes.
 */
#include "calendar/JKWMutableCalObject.h"

#include <gtest/gtest.h>

#include "calendar/JKWCalObject.h"
#include "calendar/TestSupport/CalendarTestSupport.h"

using namespace vorn_test;

namespace {

// Splits at CRLF without keeping it. Text that ends in CRLF gives no empty last entry, because the
// loop stops once start reaches the size.
std::vector<std::string> linesOf(NSData* data) {
    std::vector<std::string> lines;
    std::string text = textOf(data);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        // Without a further CRLF, end is npos and the length is larger than what is left, so
        // substr takes the rest of the text.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// The UTF-16 lengths of the value's pieces: the first line after "KEY:", then each continuation
// without its leading space.
std::vector<size_t> pieceLengths(NSString* value) {
    // A null type leaves out the frame, so the first line of the data is the key's own line.
    Ref<JKWMutableCalObject> object = make<JKWMutableCalObject>(nullptr, false);
    object->appendKey_stringValue(NS("KEY"), value);
    std::vector<size_t> lengths;
    for (const std::string& line : linesOf(object->icsData())) {
        // Four characters are "KEY:" on the first line; one is the space that marks a
        // continuation.
        std::string piece = lengths.empty() ? line.substr(4) : line.substr(1);
        // Measured on the string object, since the limit is in UTF-16 units: an emoji is four
        // bytes in the data but two units here.
        lengths.push_back(string(piece)->length());
    }
    return lengths;
}

// The value read back by our reader from a lone line.
std::string readBack(NSData* data) {
    Ref<JKWCalObject> reader = make<JKWCalObject>(data);
    EXPECT_TRUE(reader->nextLine());
    return textOf(reader->value());
}

}  // namespace

TEST(JKWMutableCalObject, WritesAToDoInsideACalendar) {
    Ref<JKWMutableCalObject> todo = make<JKWMutableCalObject>(NS("VTODO"), true);
    todo->appendKey_datetimeValue(NS("DTSTART"), utcDate(2015, 1, 5, 9));
    // A date is written in local time, so the input is built as a local date too; a UTC midnight
    // would give the day before in a zone west of Greenwich.
    todo->appendKey_dateValue(NS("DUE"), localDate(2015, 1, 5));
    todo->appendKey_stringValue(NS("SUMMARY"), NS("Buy milk, eggs; bread"));
    todo->appendKey_stringValue(NS("DESCRIPTION"), NS("first line\nsecond line"));
    todo->appendKey_integerValue(NS("PRIORITY"), 5);
    todo->appendKey_doubleValue(NS("X-ESTIMATE"), 1.5);
    EXPECT_EQ(textOf(todo->icsData()), "BEGIN:VCALENDAR\r\n"
                                       "PRODID:-//The Tarvel Group//TarvelCalDav 0.1//EN\r\n"
                                       "VERSION:2.0\r\n"
                                       "CALSCALE:GREGORIAN\r\n"
                                       "BEGIN:VTODO\r\n"
                                       "DTSTART:20150105T090000Z\r\n"
                                       "DUE;VALUE=DATE:20150105\r\n"
                                       "SUMMARY:Buy milk\\, eggs\\; bread\r\n"
                                       "DESCRIPTION:first line\\nsecond line\r\n"
                                       "PRIORITY:5\r\n"
                                       "X-ESTIMATE:1.5\r\n"
                                       "END:VTODO\r\n"
                                       "END:VCALENDAR\r\n");
    // The frame is written once.
    EXPECT_EQ(linesOf(todo->icsData()).front(), "DTSTART:20150105T090000Z");
}

// Asking for the calendar wrapper has no effect without a component name, and both lines with the
// key UID are written, in the order they were added.
TEST(JKWMutableCalObject, WritesOnlyTheLinesWithoutAComponentName) {
    Ref<JKWMutableCalObject> lines = make<JKWMutableCalObject>(nullptr, true);
    lines->appendKey_stringValue(NS("UID"), NS("a"));
    lines->appendKey_stringValue(NS("UID"), NS("b"));
    EXPECT_EQ(textOf(lines->icsData()), "UID:a\r\nUID:b\r\n");
    EXPECT_EQ(textOf(make<JKWMutableCalObject>(NS("VEVENT"), false)->icsData()), "BEGIN:VEVENT\r\nEND:VEVENT\r\n");
}

TEST(JKWMutableCalObject, AnswersTheFirstLineOfAKey) {
    Ref<JKWMutableCalObject> todo = make<JKWMutableCalObject>(NS("VTODO"), false);
    todo->appendKey_stringValue(NS("SUMMARY"), NS("first"));
    todo->appendKey_stringValue(NS("SUMMARY"), NS("second"));
    todo->appendKey_dateValue(NS("DUE"), localDate(2015, 1, 5));
    // DTSTART is added first as a date-time and then as a date, so the later, all-day line must
    // not change the answer below.
    todo->appendKey_datetimeValue(NS("DTSTART"), localDate(2015, 1, 5, 9));
    todo->appendKey_dateValue(NS("DTSTART"), localDate(2015, 1, 6));
    EXPECT_EQ(textOf(cast<NSString>(todo->valueForKey(NS("SUMMARY")))), "first");
    EXPECT_EQ(todo->valueForKey(NS("LOCATION")), nullptr);
    EXPECT_TRUE(todo->valueForKeyIsAllDay(NS("DUE")));
    EXPECT_FALSE(todo->valueForKeyIsAllDay(NS("DTSTART")));
    // A text line and a missing key both answer false.
    EXPECT_FALSE(todo->valueForKeyIsAllDay(NS("SUMMARY")));
    EXPECT_FALSE(todo->valueForKeyIsAllDay(NS("LOCATION")));
}

TEST(JKWMutableCalObject, FoldsTheEscapedValueAtSixtyThenSeventyUnits) {
    struct Case {
        std::string value;
        std::vector<size_t> pieces;
    };
    // Each case gives a value and the piece lengths expected from it. With 59 letters and an
    // emoji, a cut at 60 would fall between the two halves of the surrogate pair, so the first
    // piece ends at 59 and the next holds the pair. In the case with 69 b's the same happens at
    // the limit of 70, leaving the pair and the c, three units. An empty value still gives one
    // piece, of length 0.
    const Case cases[] = {
        {std::string(60, 'a'), {60}},
        {std::string(61, 'a'), {60, 1}},
        {std::string(200, 'a'), {60, 70, 70}},
        {std::string(201, 'a'), {60, 70, 70, 1}},
        // The limit counts the escaped text: 30 commas are 60 units, 31 are 62.
        {std::string(30, ','), {60}},
        {std::string(31, ','), {60, 2}},
        // A character outside the Basic Multilingual Plane is never cut in two.
        {std::string(59, 'a') + "\xF0\x9F\x98\x80", {59, 2}},
        {std::string(58, 'a') + "\xF0\x9F\x98\x80", {60}},
        {std::string(60, 'a') + std::string(69, 'b') + "\xF0\x9F\x98\x80" + "c", {60, 69, 3}},
        {"", {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pieceLengths(string(c.value)), c.pieces) << c.value;

    // Whatever the cuts, the text stays UTF-8 and reads back whole.
    std::string emoji;
    // Each round is four units once escaped, two for the emoji and two for the comma with its
    // backslash. The 400 units fold into six pieces: 60, four of 70, and 60.
    for (int i = 0; i < 100; ++i)
        emoji += "\xF0\x9F\x98\x80,";
    Ref<JKWMutableCalObject> object = make<JKWMutableCalObject>(nullptr, false);
    object->appendKey_stringValue(NS("SUMMARY"), string(emoji));
    Ref<NSData> data = object->icsData();
    ASSERT_TRUE(string(textOf(data)));
    EXPECT_EQ(readBack(data), emoji);
}

// The value ends in a real backslash followed by the letter n. The backslash has to be doubled, or
// the reader would take the two characters for a newline.
TEST(JKWMutableCalObject, EscapesWhatTheReaderUnescapes) {
    std::string value = "back\\slash, semi; new\nline\ttab\rreturn \\n";
    Ref<JKWMutableCalObject> object = make<JKWMutableCalObject>(nullptr, false);
    object->appendKey_stringValue(NS("DESCRIPTION"), string(value));
    Ref<NSData> data = object->icsData();
    EXPECT_EQ(textOf(data), "DESCRIPTION:back\\\\slash\\, semi\\; new\\nline\\ttab\\rreturn \\\\n\r\n");
    EXPECT_EQ(readBack(data), value);
}
