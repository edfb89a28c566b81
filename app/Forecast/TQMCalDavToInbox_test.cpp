// Reading one to-do into an inbox action: dates from DUE, DURATION and alarm triggers, the note
// outside alarms, repetition, and the place of a location alarm.
#include "app/Forecast/TQMCalDavToInbox.h"

#include "app/Forecast/TestSupport/ForecastStoreTest.h"
#include "calendar/JKWCalObject.h"
#include "model/TQMEditingContext.h"

namespace forecast_test {
namespace {

// A fixture that turns each to-do into one line of text, so a whole conversion can be checked with
// a single string comparison.
class TQMCalDavToInboxTest : public ForecastStoreTest {
protected:
    // "due offset in minutes from March 10|rule|note|context", or "stays".
    std::string read(const std::string& lines) {
        // The given lines are spliced in as they are, so each must carry its own CRLF; without it
        // the next property or END:VTODO would run on into the last one.
        std::string text = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:x\r\nSUMMARY:x\r\n" + lines + "END:VTODO\r\nEND:VCALENDAR\r\n";
        auto object = make<JKWCalObject>(NSData::dataWithBytes_length(text.data(), NSUIntegerFromSize(text.size())));
        Ref<TQMTask> task = TQMCalDavToInbox::sharedInstance()->createTaskFromCalObject_inContext(object, context);
        // A null task means the to-do was not converted, which differs from "|||", a task with no
        // date, rule, note or context.
        if (!task)
            return "stays";
        Ref<NSDate> due = cast<NSDate>(task->valueForKey(TQMDateDueKey));
        Ref<NSString> rule = cast<NSString>(task->valueForKey(TQMRepetitionRuleStringKey));
        Ref<NSString> note = task->plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(nullptr, nullptr);
        Ref<TQMContext> place = cast<TQMContext>(task->valueForKey(TQMContextKey));
        // Minutes are counted from March10: 09:00Z on March 11 is 24 h + 9 h = 33 h, so 1980. A
        // task without a date leaves the field empty rather than 0.
        std::string line = due ? std::to_string(int((due->timeIntervalSinceReferenceDate() - March10) / 60)) : "";
        line += "|" + (rule ? rule->UTF8String() : "") + "|" + (note ? note->UTF8String() : "") + "|" +
                (place ? tqm_test::keyOf(place) : "");
        // All cases share one editing context, so each task is deleted before the next case is
        // read.
        EXPECT_TRUE(context->deleteObject_error(task, nullptr));
        return line;
    }
};

TEST_F(TQMCalDavToInboxTest, ToDosBecomeActionsWithTheirDatesNotesRepetitionAndPlace) {
    // The radius is in kilometres, so 0.1 is 100 m, and flag 1 makes this an arriving context;
    // that is why the DEPART case expects "stays".
    contextObject("office", {{TQMLatitudeKey, NSNumber::numberWithDouble(48.8566)},
                             {TQMLongitudeKey, NSNumber::numberWithDouble(2.3522)},
                             {TQMRadiusKey, NSNumber::numberWithDouble(0.1)},
                             {TQMNotificationFlagsKey, NSNumber::numberWithInt(1)}});
    setPreference(NS("EnableNearbyAlerts"), tqm_test::yes());
    // This point lies 0.00135 degrees of latitude north of the office, about 150 m. That is beyond
    // the context's own 100 m radius, yet the arriving case still expects a match.
    const std::string nearby = "X-APPLE-STRUCTURED-LOCATION;VALUE=URI;X-TITLE=Office:\"geo:48.857950,2.352200\"\r\n";
    const struct {
        const char* name;
        std::string lines;
        const char* expected;
    } cases[] = {
        {"due", "DUE:20260311T090000Z\r\n", "1980|||"},
        {"whole-day due", "DUE;VALUE=DATE:20260312\r\n", "2880|||"},
        {"start and duration", "DTSTART:20260311T100000Z\r\nDURATION:PT2H\r\n", "2160|||"},
        {"duration without start gives no date", "DURATION:PT2H\r\n", "|||"},
        {"dated trigger wins over due", "DUE:20260311T090000Z\r\nBEGIN:VALARM\r\nTRIGGER;VALUE=DATE-TIME:20260311T080000Z\r\nEND:VALARM\r\n",
         "1920|||"},
        {"duration trigger after due", "DUE:20260311T090000Z\r\nBEGIN:VALARM\r\nTRIGGER;VALUE=DURATION:-PT15M\r\nEND:VALARM\r\n",
         "1965|||"},
        {"duration trigger before any due gives no date",
         "BEGIN:VALARM\r\nTRIGGER;VALUE=DURATION:-PT15M\r\nEND:VALARM\r\nDUE:20260311T090000Z\r\n", "stays"},
        {"trigger without a value type", "BEGIN:VALARM\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n", "stays"},
        {"note outside the alarm only",
         "DESCRIPTION:outside\r\nBEGIN:VALARM\r\nDESCRIPTION:inside\r\nTRIGGER;VALUE=DATE-TIME:20260311T080000Z\r\nEND:VALARM\r\n",
         "1920||outside|"},
        {"weekly repetition", "RRULE:FREQ=WEEKLY;INTERVAL=2\r\n", "|FREQ=WEEKLY;INTERVAL=2||"},
        {"repetition the tasks cannot hold", "RRULE:FREQ=MONTHLY;BYMONTHDAY=3\r\n", "stays"},
        {"arriving at the office", "BEGIN:VALARM\r\nX-APPLE-PROXIMITY:ARRIVE\r\n" + nearby + "END:VALARM\r\n", "|||office"},
        {"departing from an arriving context", "BEGIN:VALARM\r\nX-APPLE-PROXIMITY:DEPART\r\n" + nearby + "END:VALARM\r\n",
         "stays"},
        {"coordinates outside quotes", "BEGIN:VALARM\r\nX-APPLE-PROXIMITY:ARRIVE\r\nX-APPLE-STRUCTURED-LOCATION:geo:48.857950,2.352200\r\nEND:VALARM\r\n",
         "stays"},
    };
    // EXPECT_EQ lets the remaining cases run after a mismatch, and the name tells which one
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(read(c.lines), c.expected) << c.name;
}

}  // namespace
}  // namespace forecast_test
