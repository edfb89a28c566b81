// Capture from the reminders store stand-in: what becomes an inbox action, what stays in the
// store, the choice of the list, and the paths that must neither lose nor double a reminder.
#include "app/Forecast/TQMEventKitToInbox.h"

#include <filesystem>
#include <thread>

#include "app/Forecast/TestSupport/RemindersStoreTest.h"
#include "app/TestSupport/RecordingImporterDelegate.h"
#include "model/TQMEditingContext.h"
#include "object-database/VYVPredicateBuilding.h"

using namespace vorn_eventkit;

namespace forecast_test {
namespace {

using Dictionary = Ref<NSDictionary>;

// 48.8566 N 2.3522 E, and a point 150 m north of it.
constexpr double OfficeLatitude = 48.8566, OfficeLongitude = 2.3522;
// A degree of latitude is about 111.2 km, so 150 m is roughly 0.00135 degrees. The point lies
// outside the office's own radius of 0.1 km but inside the 200 m region used for matching, so a
// capture there shows that the region decides.
constexpr double NearbyLatitude = OfficeLatitude + 150 / 111200.0;

// The identifier doubles as the title, so a captured task's name and an entry left in the store
// are checked against the same words. The given values are set last and can replace either.
Dictionary reminder(const char* identifier, std::initializer_list<NSDictionary::Pair> values = {}) {
    Ref<NSMutableDictionary> item = NSMutableDictionary::dictionary();
    item->setObject_forKey(NSString::stringWithUTF8String(identifier), ItemIdentifierKey);
    item->setObject_forKey(NSString::stringWithUTF8String(identifier), ItemTitleKey);
    for (const auto& [key, value] : values)
        item->setObject_forKey(value, key);
    return item;
}

Ref<NSArray> array(std::initializer_list<NSObject*> objects) {
    Ref<NSMutableArray> list = NSMutableArray::array();
    for (NSObject* object : objects)
        list->addObject(object);
    return list;
}

// The moment is stored as separate parts in March 2026: dueOn(12, 9) is March 12 at 09:00, two
// days and nine hours, or 57 hours, after March10.
Dictionary dueOn(int day, int hour) {
    return NSDictionary::dictionaryWithPairs({{DueYearKey, NSNumber::numberWithInt(2026)},
                                              {DueMonthKey, NSNumber::numberWithInt(3)},
                                              {DueDayKey, NSNumber::numberWithInt(day)},
                                              {DueHourKey, NSNumber::numberWithInt(hour)},
                                              {DueMinuteKey, NSNumber::numberWithInt(0)}});
}

Dictionary dateAlarm(NSTimeInterval moment) {
    return NSDictionary::dictionaryWithObject_forKey(NSDate::dateWithTimeIntervalSinceReferenceDate(moment),
                                                     AlarmAbsoluteDateKey);
}

// Proximity is the store's number for the direction: 0 for none, 1 for arriving, 2 for leaving.
Dictionary placeAlarm(double latitude, double longitude, NSInteger proximity) {
    return NSDictionary::dictionaryWithPairs(
        {{AlarmProximityKey, NSNumber::numberWithInt(proximity)},
         {AlarmStructuredLocationKey,
          NSDictionary::dictionaryWithPairs({{LocationTitleKey, NS("Somewhere")},
                                             {LocationLatitudeKey, NSNumber::numberWithDouble(latitude)},
                                             {LocationLongitudeKey, NSNumber::numberWithDouble(longitude)}})}});
}

// A count of 0 leaves the key out, so the rule carries no number of occurrences.
Dictionary rule(NSInteger frequency, NSInteger interval, NSInteger count = 0) {
    Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
    values->setObject_forKey(NSNumber::numberWithInt(frequency), RecurrenceFrequencyKey);
    values->setObject_forKey(NSNumber::numberWithInt(interval), RecurrenceIntervalKey);
    if (count)
        values->setObject_forKey(NSNumber::numberWithInt(count), RecurrenceOccurrenceCountKey);
    return values;
}

// Runs the shared importer against reminder lists kept as files: a test writes a list, fetches,
// and compares the tasks in the editing context with what the list's file still holds. A reminder
// has to end up on just one of the two sides.
class TQMEventKitToInboxTest : public RemindersStoreTest {
protected:
    void SetUp() override {
        RemindersStoreTest::SetUp();
        setPreference(NS("EnableNearbyAlerts"), tqm_test::yes());
        writeList("inbox-list", "Reminders", {});
        // The office alerts on arrival (flag 1) within 0.1 km. It is saved here so that later
        // checks of hasChanges see what the import did and not the office.
        office = contextObject("office", {{TQMLatitudeKey, NSNumber::numberWithDouble(OfficeLatitude)},
                                          {TQMLongitudeKey, NSNumber::numberWithDouble(OfficeLongitude)},
                                          {TQMRadiusKey, NSNumber::numberWithDouble(0.1)},
                                          {TQMNotificationFlagsKey, NSNumber::numberWithInt(1)}});
        ASSERT_TRUE(save());
    }

    // The file is named after the identifier, so writing "inbox-list" again replaces the empty
    // list from SetUp. The order of the items matters, because remindersLeftIn reports them in the
    // file's order.
    void writeList(const char* identifier, const char* title, std::initializer_list<NSObject*> items) {
        writeStoreFile(std::string(identifier) + ".calendar",
                       NSDictionary::dictionaryWithPairs(
                           {{CalendarIdentifierKey, NSString::stringWithUTF8String(identifier)},
                            {CalendarTitleKey, NSString::stringWithUTF8String(title)},
                            {CalendarEntityTypeKey, NSNumber::numberWithInt(EKEntityTypeReminder)},
                            {CalendarItemsKey, array(items)}}));
    }

    // The identifiers of the reminders the list's file still holds.
    std::vector<std::string> remindersLeftIn(const char* identifier) {
        // Reads the file and not the store object, so it shows what a commit has written and not
        // removals that are merely staged.
        std::vector<std::string> left;
        Ref<NSDictionary> list = readStoreFile(std::string(identifier) + ".calendar");
        auto* items = cast<NSArray>(list->objectForKey(CalendarItemsKey));
        for (const id& item : *items)
            left.push_back(cast<NSString>(cast<NSDictionary>(item.get())->objectForKey(ItemIdentifierKey))->UTF8String());
        return left;
    }

    // "name|due offset in hours from March 10|rule|context" of each inbox task, by name.
    std::vector<std::string> inbox() {
        std::vector<std::string> lines;
        Ref<NSMutableArray> tasks = fetch(TQMTaskEntityName);
        for (const id& object : *tasks) {
            auto* task = cast<TQMTask>(object.get());
            Ref<NSDate> due = cast<NSDate>(task->valueForKey(TQMDateDueKey));
            Ref<NSString> rule = cast<NSString>(task->valueForKey(TQMRepetitionRuleStringKey));
            Ref<TQMContext> context = cast<TQMContext>(task->valueForKey(TQMContextKey));
            std::string line = cast<NSString>(task->valueForKey(TQMNameKey))->UTF8String();
            line += "|" + (due ? std::to_string(int((due->timeIntervalSinceReferenceDate() - March10) / Hour)) : "");
            line += "|" + (rule ? rule->UTF8String() + " method " + std::to_string(task->repetitionMethod()) : "");
            line += "|" + (context ? tqm_test::keyOf(context) : "");
            // A task with a context is listed even when its inbox flag is off, so a captured
            // location reminder appears beside the tasks that have no context.
            if (task->valueForKey(TQMContextKey) || cast<NSNumber>(task->valueForKey(TQMInInboxKey))->boolValue())
                lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    void fetchAndWait(RecordingImporterDelegate& importerDelegate, size_t reports = 1) {
        TQMEventKitToInbox::sharedInstance()->fetchRemindersUsingEditingContext_delegate(context, &importerDelegate);
        // The store's answer comes through the main operation queue, so the run loop has to turn
        // before it can be reported.
        ASSERT_TRUE(runLoopUntil([&] { return importerDelegate.reports.size() >= reports; }));
    }

    TQMContext* office = nullptr;
};

TEST_F(TQMEventKitToInboxTest, CapturesWhatTheInboxCanHoldAndLeavesTheRestInTheStore) {
    // A task can hold the first seven reminders but not the last six. The due date at 57 hours has
    // to win over an alarm at 30 hours, while the lone alarm at 58 hours has to become the due
    // date itself. The last entry differs from the captured place alarm in its direction alone, 2
    // instead of 1.
    writeList("inbox-list", "Reminders",
              {reminder("title only"),
               reminder("due beats alarm", {{ReminderDueDateKey, dueOn(12, 9)},
                                            {ReminderAlarmsKey, array({dateAlarm(March10 + 30 * Hour)})}}),
               reminder("alarm only", {{ReminderAlarmsKey, array({dateAlarm(March10 + 58 * Hour)})}}),
               reminder("relative alarm",
                        {{ReminderAlarmsKey, array({NSDictionary::dictionaryWithObject_forKey(
                                                 NSNumber::numberWithDouble(-900), AlarmRelativeOffsetKey)})}}),
               reminder("every other week", {{ReminderRecurrenceRulesKey, array({rule(EKRecurrenceFrequencyWeekly, 2, 5)})}}),
               reminder("arriving nearby", {{ReminderAlarmsKey, array({placeAlarm(NearbyLatitude, OfficeLongitude, 1)})}}),
               reminder("with a note", {{ItemNotesKey, NS("  bring the keys ")}}),
               reminder("two rules", {{ReminderRecurrenceRulesKey, array({rule(0, 1), rule(1, 1)})}}),
               reminder("unreadable rule", {{ReminderRecurrenceRulesKey, array({rule(7, 1)})}}),
               reminder("completed", {{ReminderCompletedKey, tqm_test::yes()}}),
               reminder("shared", {{ReminderAttendeesKey, array({NS("bob@example.com")})}}),
               reminder("two dated alarms", {{ReminderAlarmsKey, array({dateAlarm(March10), dateAlarm(March10 + Hour)})}}),
               reminder("leaving nearby", {{ReminderAlarmsKey, array({placeAlarm(NearbyLatitude, OfficeLongitude, 2)})}})});
    RecordingImporterDelegate importerDelegate;
    fetchAndWait(importerDelegate);

    EXPECT_EQ(importerDelegate.reports, std::vector<std::string>{"incorporated"});
    EXPECT_EQ(delegate.saves, 1);
    // The reminder with the relative alarm has no date from which to count the 900 seconds back,
    // so its task gets no due date.
    EXPECT_EQ(inbox(), (std::vector<std::string>{"alarm only|58||", "arriving nearby|||office", "due beats alarm|57||",
                                                 "every other week||FREQ=WEEKLY;INTERVAL=2;COUNT=5 method 1|",
                                                 "relative alarm|||", "title only|||", "with a note|||"}));
    // A reminder that is refused does not hold back the others: the seven captured ones are gone
    // from the file, and these six keep their order.
    EXPECT_EQ(remindersLeftIn("inbox-list"), (std::vector<std::string>{"two rules", "unreadable rule", "completed", "shared",
                                                                       "two dated alarms", "leaving nearby"}));
    // The spaces around the stored note are trimmed on the way into the task.
    Ref<NSMutableArray> noted = fetch(TQMTaskEntityName, VYVKeyPathEqualToValue(TQMNameKey, NS("with a note")));
    EXPECT_EQ(cast<TQMTask>(noted->objectAtIndex(0))->plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(nullptr, nullptr)->UTF8String(),
              "bring the keys");
    EXPECT_FALSE(TQMEventKitToInbox::sharedInstance()->isFetchingReminders());
}

TEST_F(TQMEventKitToInboxTest, LocationRemindersGoOnlyToAContextThatWouldAlertForThem) {
    // Two conditions meet here. The context's radius may not exceed 200 m: 0.1 km passes and 0.5
    // km does not. The trigger must equal the reminder's proximity, so 1 with 1, 2 with 2 and even
    // 0 with 0 are captured, while 2 with 1 and 0 with 1 are not. The switched-off case would pass
    // both and fails through the preference alone.
    const struct {
        const char* name;
        double radiusKilometres;
        int trigger;
        int proximity;
        bool nearbyAlerts;
        bool captured;
    } cases[] = {
        {"arriving at a small circle", 0.1, 1, 1, true, true},
        {"circle larger than a region", 0.5, 1, 1, true, false},
        {"context alerts on leaving", 0.1, 2, 1, true, false},
        {"leaving a leaving context", 0.1, 2, 2, true, true},
        {"location alerts switched off", 0.1, 1, 1, false, false},
        {"context without trigger, reminder without direction", 0.1, 0, 0, true, true},
        {"context without trigger, reminder arriving", 0.1, 0, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        office->setValue_forKey(NSNumber::numberWithDouble(c.radiusKilometres), TQMRadiusKey);
        office->setValue_forKey(NSNumber::numberWithInt(c.trigger), TQMNotificationFlagsKey);
        setPreference(NS("EnableNearbyAlerts"), NSNumber::numberWithBool(c.nearbyAlerts));
        // The reminder is built without a store, so the case tests the conversion by itself, with
        // no fetch, save or removal.
        Ref<EKReminder> item = EKReminder::reminderWithStoreDictionary(
            nullptr, reminder("r", {{ReminderAlarmsKey, array({placeAlarm(NearbyLatitude, OfficeLongitude, c.proximity)})}}));
        Ref<TQMTask> task = TQMEventKitToInbox::sharedInstance()->createTaskFromReminder_inContext(item, context);
        EXPECT_EQ(task != nullptr, c.captured);
        if (task) {
            EXPECT_EQ(task->valueForKey(TQMContextKey).get(), office);
            // The new task is deleted because the next case changes the same office and has to
            // begin without it.
            ASSERT_TRUE(context->deleteObject_error(task, nullptr));
        }
    }
}

TEST_F(TQMEventKitToInboxTest, AFailedSaveDeletesTheNewTasksAndLeavesTheReminders) {
    writeList("inbox-list", "Reminders", {reminder("call back")});
    // The made-up domain and code have to reach the delegate unchanged, which the report "nothing
    // test 7" shows.
    delegate.saveError = NSError::errorWithDomain_code_userInfo(NS("test"), 7, nullptr);
    RecordingImporterDelegate importerDelegate;
    fetchAndWait(importerDelegate);
    EXPECT_EQ(importerDelegate.reports, std::vector<std::string>{"nothing test 7"});
    // The deletion of the new tasks may still be pending in the context, so it is processed before
    // the inbox is read.
    context->processPendingChanges();
    EXPECT_EQ(inbox(), std::vector<std::string>{});
    EXPECT_EQ(remindersLeftIn("inbox-list"), std::vector<std::string>{"call back"});
}

// The list turns read-only while the tasks are being saved, as when another program changes it:
// the reminders cannot be removed, so the saved tasks are deleted again and saved, leaving one
// copy of each reminder, in the store.
TEST_F(TQMEventKitToInboxTest, ARemovalTheStoreRefusesDeletesTheSavedTasksAndReportsOneFailure) {
    writeList("inbox-list", "Reminders", {reminder("call back"), reminder("buy milk")});
    delegate.beforeSave = [this] {
        // The hook also runs for the second save, the one that records the tasks' deletion; the
        // list is to change during the first alone.
        if (delegate.saves > 1)
            return;
        Ref<NSMutableDictionary> list = NSMutableDictionary::dictionaryWithDictionary(readStoreFile("inbox-list.calendar"));
        list->setObject_forKey(tqm_test::no(), CalendarAllowsContentModificationsKey);
        writeStoreFile("inbox-list.calendar", list);
        // Writing the file is not enough: the store has to have read the change before the save
        // goes on, or the removal would still meet a writable list.
        ASSERT_TRUE(runLoopUntil([&] {
            Ref<NSArray> lists = eventStore->calendarsForEntityType(EKEntityTypeReminder);
            return lists->count() == 1 && !cast<EKCalendar>(lists->objectAtIndex(0))->allowsContentModifications();
        }));
    };
    RecordingImporterDelegate importerDelegate;
    fetchAndWait(importerDelegate);
    // Code 6 is EventKit's error for a read-only calendar. Two reminders are concerned, yet the
    // delegate gets a single report.
    EXPECT_EQ(importerDelegate.reports, std::vector<std::string>{"nothing EKErrorDomain 6"});
    EXPECT_EQ(delegate.saves, 2) << "the tasks' deletion is saved too";
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(inbox(), std::vector<std::string>{});
    EXPECT_EQ(remindersLeftIn("inbox-list"), (std::vector<std::string>{"call back", "buy milk"}));
}

// The list's file name leaves no room for the temporary file the commit writes beside it, so the
// removals are staged but cannot be written: the tasks go, and the reminders must stay visible and
// stay out of any later commit.
TEST_F(TQMEventKitToInboxTest, AFailedCommitLeavesTheStoreAsItWas) {
    // The 246 letters and the 9 characters of ".calendar" make 255, the longest file name that
    // common file systems take. The list itself fits, but a longer name beside it does not.
    const std::string longName = std::string(246, 'l') + ".calendar";
    writeList("inbox-list", "Reminders", {reminder("call back"), reminder("buy milk")});
    std::filesystem::rename(storeFile("inbox-list.calendar"), storeFile(longName));
    RecordingImporterDelegate importerDelegate;
    fetchAndWait(importerDelegate);
    EXPECT_EQ(importerDelegate.reports, std::vector<std::string>{"nothing NSCocoaErrorDomain 512"});
    EXPECT_EQ(inbox(), std::vector<std::string>{});

    Ref<NSArray> fetched;
    // A null list of calendars asks for the reminders of all of them. This fetch goes to the store
    // directly, past the importer, to see whether a staged removal still hides a reminder.
    eventStore->fetchRemindersMatchingPredicate_completion(eventStore->predicateForRemindersInCalendars(nullptr).get(),
                                                           [&](NSArray* reminders) { fetched = reminders; });
    ASSERT_TRUE(runLoopUntil([&] { return fetched != nullptr; }));
    EXPECT_EQ(fetched->count(), 2u) << "no removal is left staged";
    Ref<NSError> error;
    // The long name is still in place, so a removal left staged would make this commit fail as the
    // first one did.
    EXPECT_TRUE(eventStore->commit(&error)) << "nothing is left to write";
    // remindersLeftIn finds the file by the list's identifier, so the old name has to be back
    // before it reads.
    std::filesystem::rename(storeFile(longName), storeFile("inbox-list.calendar"));
    EXPECT_EQ(remindersLeftIn("inbox-list"), (std::vector<std::string>{"call back", "buy milk"}));
}

TEST_F(TQMEventKitToInboxTest, WithoutAListOrOffTheMainThreadTheDelegateHearsWhyAndNothingIsMade) {
    RecordingImporterDelegate offMain;
    // The run loop does not turn between the join and the check, so the refusal has to be reported
    // within the call itself, on the calling thread.
    std::thread([&] {
        TQMEventKitToInbox::sharedInstance()->fetchRemindersUsingEditingContext_delegate(context, &offMain);
    }).join();
    const std::string domain = TQMEventKitToInboxErrorDomain->UTF8String();
    EXPECT_EQ(offMain.reports, std::vector<std::string>{"nothing " + domain + " 100"});

    std::filesystem::remove(storeFile("inbox-list.calendar"));
    // The store notices the removed file some time later; a fetch before that would still find the
    // list.
    ASSERT_TRUE(runLoopUntil([&] { return eventStore->calendarsForEntityType(EKEntityTypeReminder)->count() == 0; }));
    RecordingImporterDelegate noList;
    fetchAndWait(noList);
    EXPECT_EQ(noList.reports, std::vector<std::string>{"nothing " + domain + " 101"});
    EXPECT_EQ(delegate.saves, 0);
    EXPECT_FALSE(TQMEventKitToInbox::sharedInstance()->isFetchingReminders());
}

// The store's answer arrives when the context may not be used: nothing is made in it, the
// reminders stay, and the delegate hears of a cancel (the application checks again later).
TEST_F(TQMEventKitToInboxTest, AContextUnusableWhenTheStoreAnswersGetsNothingAndTheDelegateHearsOfACancel) {
    const struct {
        const char* when;
        std::function<void(RecordingAppDelegate&)> meanwhile;
    } cases[] = {
        {"the database closed", [](RecordingAppDelegate& app) { app.context = nullptr; }},
        {"a worker folds pulled transactions in", [](RecordingAppDelegate& app) { app.workerOwnsDatabase = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        writeList("inbox-list", "Reminders", {reminder("call back")});
        RecordingImporterDelegate importerDelegate;
        TQMEventKitToInbox::sharedInstance()->fetchRemindersUsingEditingContext_delegate(context, &importerDelegate);
        // The change comes after the fetch has begun and before the run loop turns, so the answer
        // cannot have been handed over yet. This is the gap in which the context can become
        // unusable.
        c.meanwhile(delegate);
        ASSERT_TRUE(runLoopUntil([&] { return !importerDelegate.reports.empty(); }));
        EXPECT_EQ(importerDelegate.reports, std::vector<std::string>{"nothing NSCocoaErrorDomain 3072"});
        EXPECT_FALSE(context->hasChanges());
        EXPECT_EQ(inbox(), std::vector<std::string>{});
        EXPECT_EQ(remindersLeftIn("inbox-list"), std::vector<std::string>{"call back"});
        // Both conditions are put back, whichever one the case changed, so that the next case
        // begins with a usable context.
        delegate.context = context;
        delegate.workerOwnsDatabase = false;
    }
}

TEST_F(TQMEventKitToInboxTest, AFetchForAnotherDelegateCancelsTheFirstOnesReport) {
    writeList("inbox-list", "Reminders", {reminder("call back")});
    RecordingImporterDelegate first, second;
    // Each store fetch holds the store until its worker is done and has handed it back to this
    // thread: the count coming back means both fetches have answered, or been dropped.
    const int32_t idle = eventStore->retainCount();
    TQMEventKitToInbox::sharedInstance()->fetchRemindersUsingEditingContext_delegate(context, &first);
    TQMEventKitToInbox::sharedInstance()->fetchRemindersUsingEditingContext_delegate(context, &second);
    // The first delegate hears of its cancellation during the second call, before the run loop
    // turns; 3072 is the code of NSUserCancelledError.
    EXPECT_EQ(first.reports, std::vector<std::string>{"nothing NSCocoaErrorDomain 3072"});
    ASSERT_TRUE(runLoopUntil([&] { return !second.reports.empty() && eventStore->retainCount() == idle; }));
    // The first store fetch would bring the same reminder; it is dropped rather than made twice.
    EXPECT_EQ(second.reports, std::vector<std::string>{"incorporated"});
    EXPECT_EQ(inbox(), std::vector<std::string>{"call back|||"});
}

TEST_F(TQMEventKitToInboxTest, TheSourceListFallsBackByIdentifierTitleAndDefaultAndIsRecorded) {
    writeList("vornix-list", "Vornix", {});
    writeList("errands", "Errands", {});
    TQMEventKitToInbox* importer = TQMEventKitToInbox::sharedInstance();
    // Stores a choice, asks for the list and reads the preference back, so one string shows both
    // the list found and the one recorded in place of the old choice.
    auto selectedFor = [&](NSDictionary* stored) {
        setPreference(NS("SourceCalendar"), stored);
        Ref<EKCalendar> calendar = importer->selectedSourceCalendar();
        Ref<NSDictionary> recorded = TQPreference::preferenceForKey(NS("SourceCalendar"))->dictionaryValue();
        return std::string(calendar->calendarIdentifier()->UTF8String()) + " recorded " +
               cast<NSString>(recorded->objectForKey(NS("CalendarIdentifier")))->UTF8String();
    };
    // With nothing recorded the list titled "Vornix" is taken. With an unknown identifier the
    // recorded title "Errands" decides. When neither matches, the store's default list is taken,
    // although a "Vornix" list exists.
    EXPECT_EQ(selectedFor(NSDictionary::dictionary()), "vornix-list recorded vornix-list");
    EXPECT_EQ(selectedFor(NSDictionary::dictionaryWithPairs({{NS("CalendarIdentifier"), NS("gone")},
                                                             {NS("CalendarTitle"), NS("Errands")}})),
              "errands recorded errands");
    EXPECT_EQ(selectedFor(NSDictionary::dictionaryWithPairs({{NS("CalendarIdentifier"), NS("gone")},
                                                             {NS("CalendarTitle"), NS("Gone too")}})),
              "inbox-list recorded inbox-list");
    // This still refers to the list recorded by the last call above, "inbox-list".
    EXPECT_TRUE(importer->isSelectedSourceCalendarSystemDefault());
}

// The rows sit on both sides of each limit: iPhone 3 and 4, the second number 4 and 5 within
// iPad2, and iPad 1 and 3. The same "iPad3,1" changes its answer with the system, and "iPhone"
// without a number is refused.
TEST(TQMRemindersImporter, TheDeviceTestFollowsTheHardwareModel) {
    const struct {
        const char* model;
        bool system60;
        bool expected;
    } cases[] = {
        {"iPhone3,1", true, false}, {"iPhone4,1", true, true},  {"iPad3,1", true, true},   {"iPad3,1", false, false},
        {"iPad2,5", true, true},    {"iPad2,4", true, false},   {"iPad1,1", true, false},  {"iPod5,1", true, false},
        {"x86_64", true, false},    {"iPhone", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TQMRemindersImporter::modelProbablyHasSiri(NSString::stringWithUTF8String(c.model), c.system60), c.expected)
            << c.model << (c.system60 ? " on 6.0" : " on 5.1");
}

}  // namespace
}  // namespace forecast_test
