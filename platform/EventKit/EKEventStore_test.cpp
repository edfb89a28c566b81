/*
 * Checks the store against real files: each test writes property lists into the fixture's folder,
 * makes a store on it and compares its answers, or the files it wrote, with what is expected. The
 * helpers build calendars, events and reminders as the dictionaries a file holds, and turn the
 * store's arrays into lists of identifiers, so that order and content are compared at once.
 * Fetches and access requests answer on another thread, and change notifications arrive through
 * the run loop, so those tests wait in runLoopUntil before they look at the result. Files that a
 * store should see from the start are written before its first question.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/EventKit/EKEventStore.h"
#include "platform/EventKit/TestSupport/CalendarStoreFixture.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"

using namespace vorn_eventkit;

namespace {

// Null becomes a readable text, so a missing string fails a comparison with a clear message and
// does not crash the test.
std::string text(NSString* string) {
    return string ? string->UTF8String() : std::string("(null)");
}

// Hours keep the test data short: at(10) is 36000 seconds after the reference date.
Ref<NSDate> at(double hoursFromReference) {
    return NSDate::dateWithTimeIntervalSinceReferenceDate(hoursFromReference * 3600);
}

// The identifier doubles as the title. The end may lie before the start, which one test uses on
// purpose.
Ref<NSDictionary> event(const char* identifier, double startHour, double endHour) {
    return NSDictionary::dictionaryWithPairs({{ItemIdentifierKey, NSString::stringWithUTF8String(identifier)},
                                              {ItemTitleKey, NSString::stringWithUTF8String(identifier)},
                                              {EventStartDateKey, at(startHour)},
                                              {EventEndDateKey, at(endHour)}});
}

// Builds the contents of a calendar file. The pairs in more are set last, so they can add keys or
// replace one of the four standard ones.
Ref<NSDictionary> calendar(const char* identifier, EKEntityType entityType, std::initializer_list<id> items,
                           std::initializer_list<NSDictionary::Pair> more = {}) {
    auto contents = NSMutableDictionary::dictionaryWithDictionary(NSDictionary::dictionaryWithPairs(
        {{CalendarIdentifierKey, NSString::stringWithUTF8String(identifier)},
         {CalendarTitleKey, NSString::stringWithUTF8String(std::string("Title of ") + identifier)},
         {CalendarEntityTypeKey, NSNumber::numberWithInteger(entityType)},
         {CalendarItemsKey, NSArray::arrayWithObjects(items)}})
                                                                .get());
    for (const auto& [key, value] : more)
        contents->setObject_forKey(value.get(), key.get());
    return contents;
}

Ref<NSDictionary> reminder(const char* identifier) {
    return NSDictionary::dictionaryWithPairs({{ItemIdentifierKey, NSString::stringWithUTF8String(identifier)},
                                              {ItemTitleKey, NSString::stringWithUTF8String(identifier)}});
}

// Takes calendars as well as events and reminders, and keeps the array's order, so one comparison
// covers both which objects came and in what sequence.
std::vector<std::string> identifiers(NSArray* items) {
    std::vector<std::string> names;
    for (NSObject* object : *items) {
        if (auto* calendar = cast<EKCalendar>(object))
            names.push_back(text(calendar->calendarIdentifier()));
        else
            names.push_back(text(cast<EKCalendarItem>(object)->calendarItemIdentifier()));
    }
    return names;
}

class EKEventStoreTest : public vorn_test::CalendarStoreFixture {};

TEST_F(EKEventStoreTest, CalendarsComeByEntityTypeInTheOrderOfTheirFiles) {
    // Written before "1-work.calendar", so the order expected below can come only from the file
    // names. The colour mixes upper and lower case digits on purpose.
    writeStoreFile("2-home.calendar", calendar("home", EKEntityTypeEvent, {}, {{CalendarColorKey, NS("#3366fF")}}));
    writeStoreFile("1-work.calendar",
                   calendar("work", EKEntityTypeEvent, {},
                            {{CalendarTypeKey, NSNumber::numberWithInt(EKCalendarTypeBirthday)},
                             {CalendarAllowsContentModificationsKey, NSNumber::numberWithBool(false)}}));
    writeStoreFile("3-errands.calendar",
                   calendar("errands", EKEntityTypeReminder, {},
                            {{CalendarSubscribedKey, NSNumber::numberWithBool(true)}}));
    // Two files that must not appear: this one lacks the .calendar extension, and the next has no
    // calendar identifier.
    writeStoreFile("notes.txt", calendar("ignored", EKEntityTypeEvent, {}));
    writeStoreFile("4-nameless.calendar", NSDictionary::dictionaryWithPairs({{CalendarTitleKey, NS("No identifier")}}));

    auto store = make<EKEventStore>();
    EXPECT_EQ(identifiers(store->calendars().get()), (std::vector<std::string>{"work", "home"}));
    EXPECT_EQ(identifiers(store->calendarsForEntityType(EKEntityTypeReminder).get()),
              std::vector<std::string>{"errands"});

    // The calendar of "1-work.calendar", which sets a type and forbids changes but gives neither a
    // colour nor a subscription, so those two show the defaults.
    auto* work = cast<EKCalendar>(store->calendars()->objectAtIndex(0));
    EXPECT_EQ(text(work->title()), "Title of work");
    EXPECT_EQ(work->type(), EKCalendarTypeBirthday);
    EXPECT_FALSE(work->allowsContentModifications());
    EXPECT_FALSE(work->isSubscribed());
    EXPECT_EQ(work->CGColor(), nullptr);
    // Key-value access gives the type as a plain number, 4 for a birthday calendar.
    EXPECT_TRUE(work->valueForKey(NS("type"))->isEqual(NSNumber::numberWithInt(4)));
    EXPECT_TRUE(cast<EKCalendar>(store->calendarsForEntityType(EKEntityTypeReminder)->objectAtIndex(0))->isSubscribed());
    const CGFloat* blue = CGColorGetComponents(cast<EKCalendar>(store->calendars()->objectAtIndex(1))->CGColor());
    // Components run from 0 to 1: the digits 33 are 51, stored as 51/255, so multiplying by 255
    // gives the written value back.
    EXPECT_EQ(blue[0] * 255, 0x33);
    EXPECT_EQ(blue[1] * 255, 0x66);
    EXPECT_EQ(blue[2] * 255, 0xff);
}

TEST_F(EKEventStoreTest, TheDefaultListForNewRemindersIsTheSettingsChoiceWhenItCanTakeThem) {
    // First in order but read-only, so a fallback that merely took the first list would be caught.
    writeStoreFile("1-fixed.calendar",
                   calendar("fixed", EKEntityTypeReminder, {},
                            {{CalendarAllowsContentModificationsKey, NSNumber::numberWithBool(false)}}));
    writeStoreFile("2-inbox.calendar", calendar("inbox", EKEntityTypeReminder, {}));
    writeStoreFile("3-chosen.calendar", calendar("chosen", EKEntityTypeReminder, {}));
    // With no choice, a read-only choice or a choice that names no list, the answer is "inbox",
    // the first list that can be modified. Only "chosen" is both present and writable, and it wins
    // although it comes later.
    const struct {
        const char* choice;
        const char* expected;
    } cases[] = {{nullptr, "inbox"}, {"chosen", "chosen"}, {"fixed", "inbox"}, {"gone", "inbox"}};
    for (const auto& c : cases) {
        writeStoreFile("Settings.plist",
                       c.choice ? NSDictionary::dictionaryWithObject_forKey(NSString::stringWithUTF8String(c.choice).get(),
                                                                            DefaultReminderCalendarKey)
                                : NSDictionary::dictionary());
        // A new store for each case reads the settings just written, so the test does not depend
        // on a change being noticed.
        Ref<EKCalendar> chosen = make<EKEventStore>()->defaultCalendarForNewReminders();
        EXPECT_EQ(text(chosen ? chosen->calendarIdentifier() : nullptr), c.expected) << (c.choice ? c.choice : "none");
    }
}

// Hours from the reference date; the search covers [10, 20).
TEST_F(EKEventStoreTest, EventsOverlappingTheRangeComeSortedByStartThenEnd) {
    // The end of the range is exclusive: an event from 20 to 21 is out, and so is the instant at
    // 20. One from 8 to 10 is over when the range begins and is out too, but the instant at 10
    // lies inside and counts. An event whose end precedes its start, 14 to 13, is not found.
    writeStoreFile("1-work.calendar", calendar("work", EKEntityTypeEvent,
                                               {event("ends-at-start", 8, 10), event("starts-at-end", 20, 21),
                                                event("straddles-start", 9, 11), event("inside-long", 12, 15),
                                                event("inside-short", 12, 13), event("straddles-end", 19, 22),
                                                event("instant-at-start", 10, 10), event("instant-at-end", 20, 20),
                                                event("covers-all", 0, 40), event("backwards", 14, 13)}));
    writeStoreFile("2-home.calendar", calendar("home", EKEntityTypeEvent, {event("home", 11, 12)}));
    // Its item has dates inside the range, yet it must stay out because the calendar holds
    // reminders.
    writeStoreFile("3-list.calendar", calendar("list", EKEntityTypeReminder, {event("reminder-list", 11, 12)}));

    auto store = make<EKEventStore>();
    Ref<NSArray> all = store->eventsMatchingPredicate(
        store->predicateForEventsWithStartDate_endDate_calendars(at(10), at(20), nullptr).get());
    // The starts are 0, 9, 10, 11, 12, 12 and 19. The two events at 12 are ordered by their ends,
    // 13 before 15, although the file lists the longer one first; "home" falls between the events
    // of the other calendar.
    EXPECT_EQ(identifiers(all.get()),
              (std::vector<std::string>{"covers-all", "straddles-start", "instant-at-start", "home", "inside-short",
                                        "inside-long", "straddles-end"}));

    // Index 1 is "home", since calendars follow their file names.
    Ref<NSArray> homeOnly = NSArray::arrayWithObject(store->calendars()->objectAtIndex(1));
    Ref<NSPredicate> predicate = store->predicateForEventsWithStartDate_endDate_calendars(at(10), at(20), homeOnly.get());
    EXPECT_EQ(identifiers(store->eventsMatchingPredicate(predicate.get()).get()), std::vector<std::string>{"home"});
    // Filtering the answer by its own predicate keeps it, as the forecast filters its events again.
    for (NSObject* found : *all)
        EXPECT_TRUE(store->predicateForEventsWithStartDate_endDate_calendars(at(10), at(20), nullptr)
                        ->evaluateWithObject(found));
    // A predicate for reminders is answered with an empty array, not null.
    EXPECT_EQ(store->eventsMatchingPredicate(store->predicateForRemindersInCalendars(nullptr).get())->count(), 0u);
}

TEST_F(EKEventStoreTest, ARangeLongerThanFourYearsIsCutToItsFirstFourYears) {
    // A mean year of 8766 hours. The search asks for ten of them but is cut after about 35064
    // hours: the event at hour 21915 is found, the one at 39447 is not. Both lie half a year or
    // more from the cut, so the exact length of four calendar years does not matter.
    const double year = 365.25 * 24;
    writeStoreFile("1-work.calendar", calendar("work", EKEntityTypeEvent,
                                               {event("third-year", 2.5 * year, 2.5 * year + 1),
                                                event("fifth-year", 4.5 * year, 4.5 * year + 1)}));
    auto store = make<EKEventStore>();
    Ref<NSArray> found = store->eventsMatchingPredicate(
        store->predicateForEventsWithStartDate_endDate_calendars(at(0), at(10 * year), nullptr).get());
    EXPECT_EQ(identifiers(found.get()), std::vector<std::string>{"third-year"});
}

TEST_F(EKEventStoreTest, AnUnreadableCalendarFileIsMovedAsideAndTheOthersStillRead) {
    writeStoreFile("1-work.calendar", calendar("work", EKEntityTypeEvent, {event("kept", 1, 2)}));
    // XML that breaks off in the middle, so it cannot be parsed.
    const std::string garbage = "<?xml version=\"1.0\"?><plist><dict><key>Identifier</key>";
    std::ofstream(storeFile("2-broken.calendar")) << garbage;
    // An array in the old property-list notation: the top level is not the dictionary a calendar
    // needs, which counts as unreadable too.
    std::ofstream(storeFile("3-array.calendar")) << "(1, 2)";

    auto store = make<EKEventStore>();
    // This question makes the store read the folder, and reading is what moves the bad files
    // aside, so it has to come before the checks on the disk.
    EXPECT_EQ(identifiers(store->calendars().get()), std::vector<std::string>{"work"});
    EXPECT_FALSE(std::filesystem::exists(storeFile("2-broken.calendar")));
    std::ifstream aside(storeFile("2-broken.calendar.corrupt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), garbage) << "kept as it was, for a person to read";
    // Moving aside adds ".corrupt" after the whole name, so the file no longer ends in .calendar.
    EXPECT_TRUE(std::filesystem::exists(storeFile("3-array.calendar.corrupt")));
}

TEST_F(EKEventStoreTest, RemovingRemindersRewritesOnlyTheirListAndKeepsWhatTheStoreDoesNotKnow) {
    // The plain string among the items and the foreign key are there to survive the rewrite;
    // neither means anything to the store.
    writeStoreFile("1-list.calendar",
                   calendar("list", EKEntityTypeReminder,
                            {reminder("a"), reminder("b"), NS("not an item"), reminder("c")},
                            {{NS("ColorOfAnotherProgram"), NS("#ff0000")}}));
    writeStoreFile("2-other.calendar", calendar("other", EKEntityTypeReminder, {reminder("d")}));
    // Taken before the store exists, to compare with the file after the commit.
    struct stat before;
    ASSERT_EQ(::stat(storeFile("2-other.calendar").c_str(), &before), 0);

    auto store = make<EKEventStore>();
    Ref<NSArray> reminders;
    store->fetchRemindersMatchingPredicate_completion(store->predicateForRemindersInCalendars(nullptr).get(),
                                                      [&](NSArray* found) { reminders = found; });
    ASSERT_TRUE(runLoopUntil([&] { return reminders != nullptr; }));
    // The string between "b" and "c" is not a reminder and is passed over, and "d" comes last
    // because its list is the second file.
    ASSERT_EQ(identifiers(reminders.get()), (std::vector<std::string>{"a", "b", "c", "d"}));

    Ref<NSError> error;
    // Indexes 0 and 2 are "a" and "c". Commit is false for both calls, so the removals only wait
    // in the store; the array fetched earlier does not change, and index 2 still means "c" after
    // the first call.
    ASSERT_TRUE(store->removeReminder_commit_error(cast<EKReminder>(reminders->objectAtIndex(0)), false, &error));
    ASSERT_TRUE(store->removeReminder_commit_error(cast<EKReminder>(reminders->objectAtIndex(2)), false, &error));
    EXPECT_TRUE(readStoreFile("1-list.calendar")
                    ->isEqual(calendar("list", EKEntityTypeReminder,
                                       {reminder("a"), reminder("b"), NS("not an item"), reminder("c")},
                                       {{NS("ColorOfAnotherProgram"), NS("#ff0000")}})
                                  .get()))
        << "nothing is written before the commit";
    ASSERT_TRUE(store->commit(&error)) << text(error ? error->description().get() : nullptr);

    Ref<NSDictionary> written = readStoreFile("1-list.calendar");
    // One commit takes out both reminders and leaves "b", the string and the foreign key as they
    // were.
    EXPECT_TRUE(written->isEqual(calendar("list", EKEntityTypeReminder, {reminder("b"), NS("not an item")},
                                          {{NS("ColorOfAnotherProgram"), NS("#ff0000")}})
                                     .get()))
        << text(written->description().get());
    struct stat after;
    ASSERT_EQ(::stat(storeFile("2-other.calendar").c_str(), &after), 0);
    // An equal inode shows that the other list was not replaced by a new file, which comparing the
    // contents alone would miss.
    EXPECT_EQ(after.st_ino, before.st_ino) << "a list without removals is left alone";
    EXPECT_TRUE(store->commit(&error)) << "nothing pending";
}

TEST_F(EKEventStoreTest, ARemovalFromAReadOnlyOrUnknownListIsRefused) {
    writeStoreFile("1-fixed.calendar",
                   calendar("fixed", EKEntityTypeReminder, {reminder("a")},
                            {{CalendarAllowsContentModificationsKey, NSNumber::numberWithBool(false)}}));
    auto store = make<EKEventStore>();
    // Built from a dictionary that was not written to the folder, so the store has no list with
    // this identifier.
    Ref<EKCalendar> stranger = EKCalendar::calendarWithStoreDictionary(calendar("stranger", EKEntityTypeReminder, {}).get());
    // The list as it was before another program made it read-only.
    Ref<EKCalendar> formerlyWritable =
        EKCalendar::calendarWithStoreDictionary(calendar("fixed", EKEntityTypeReminder, {}).get());
    // Guards the setup: the copy itself must allow changes, or the refusal below could come from
    // the copy and not from the list the store holds.
    ASSERT_TRUE(formerlyWritable->allowsContentModifications());
    // The first two cases share the identifier "fixed" and are refused as read-only, whatever the
    // passed copy says. The third is unknown to the store and gets the other code.
    const struct {
        Ref<EKCalendar> list;
        NSInteger code;
    } cases[] = {{cast<EKCalendar>(store->calendarsForEntityType(EKEntityTypeReminder)->objectAtIndex(0)),
                  EKErrorCalendarReadOnly},
                 {formerlyWritable, EKErrorCalendarReadOnly},
                 {stranger, EKErrorObjectBelongsToDifferentStore}};
    for (const auto& c : cases) {
        // The reminder is built directly on the list, so no fetch is needed and even an unknown
        // list can have one.
        Ref<EKReminder> item = EKReminder::reminderWithStoreDictionary(c.list.get(), reminder("a").get());
        Ref<NSError> error;
        // Commit is set, so a removal accepted by mistake would reach the file and show in the
        // last check.
        EXPECT_FALSE(store->removeReminder_commit_error(item.get(), true, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(text(error->domain()), "EKErrorDomain");
        EXPECT_EQ(error->code(), c.code);
    }
    EXPECT_TRUE(readStoreFile("1-fixed.calendar")
                    ->objectForKey(CalendarItemsKey)
                    ->isEqual(NSArray::arrayWithObject(reminder("a").get()).get()));
}

TEST_F(EKEventStoreTest, ReminderMembersComeFromTheirDictionary) {
    // Year, month and day without an hour, as for a reminder due on a day but at no set time.
    auto due = NSDictionary::dictionaryWithPairs({{DueYearKey, NSNumber::numberWithInt(2026)},
                                                  {DueMonthKey, NSNumber::numberWithInt(12)},
                                                  {DueDayKey, NSNumber::numberWithInt(24)}});
    // No store or file is involved: the calendar and the reminder are made straight from
    // dictionaries.
    Ref<EKCalendar> list = EKCalendar::calendarWithStoreDictionary(calendar("list", EKEntityTypeReminder, {}).get());
    Ref<EKReminder> item = EKReminder::reminderWithStoreDictionary(
        list.get(), NSDictionary::dictionaryWithPairs({{ItemIdentifierKey, NS("r")},
                                                       {ItemTitleKey, NS("Buy milk")},
                                                       {ItemNotesKey, NS("Two litres")},
                                                       {ReminderCompletedKey, NSNumber::numberWithBool(true)},
                                                       {ReminderDueDateKey, due}})
                        .get());
    ASSERT_TRUE(item);
    EXPECT_EQ(text(item->title()), "Buy milk");
    EXPECT_TRUE(item->hasNotes());
    EXPECT_EQ(text(item->notes()), "Two litres");
    EXPECT_TRUE(item->isCompleted());
    EXPECT_EQ(item->calendar(), list.get());
    EXPECT_EQ(item->dueDateComponents()->year(), 2026);
    EXPECT_EQ(item->dueDateComponents()->day(), 24);
    EXPECT_EQ(item->dueDateComponents()->hour(), NSDateComponentUndefined) << "a day without a time";
    // An item without an identifier gives no reminder at all.
    EXPECT_FALSE(EKReminder::reminderWithStoreDictionary(list.get(), NSDictionary::dictionary().get()));
}

TEST_F(EKEventStoreTest, AnotherProgramsWriteIsAnnouncedAndTheStoreReadsAgain) {
    writeStoreFile("1-list.calendar", calendar("list", EKEntityTypeReminder, {reminder("a"), reminder("b")}));
    auto store = make<EKEventStore>();
    // This first question makes the store read the folder, so the later answers can be right only
    // if it reads again.
    ASSERT_EQ(store->calendarsForEntityType(EKEntityTypeReminder)->count(), 1u);
    int announced = 0;
    auto observer = make<NSObject>();
    // Passing the store as the object limits the count to this store's notifications.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer.get(), [&](NSNotification*) { ++announced; }, EKEventStoreChangedNotification, store.get());

    // The test stands in for the other program: it writes the file directly, without going through
    // the store.
    writeStoreFile("2-home.calendar", calendar("home", EKEntityTypeEvent, {}));
    // The notification is posted by the run loop of the thread that made the store, which is this
    // one, so the wait has to run that loop.
    ASSERT_TRUE(runLoopUntil([&] { return announced > 0; }));
    EXPECT_EQ(identifiers(store->calendars().get()), std::vector<std::string>{"home"});

    // The store's own commit is no news to it.
    Ref<NSArray> reminders;
    store->fetchRemindersMatchingPredicate_completion(store->predicateForRemindersInCalendars(nullptr).get(),
                                                      [&](NSArray* found) { reminders = found; });
    ASSERT_TRUE(runLoopUntil([&] { return reminders != nullptr; }));
    // The earlier write has been counted, so the count starts again before the commit.
    announced = 0;
    ASSERT_TRUE(store->removeReminder_commit_error(cast<EKReminder>(reminders->objectAtIndex(0)), true, nullptr));
    // This outside change serves as a marker: by the time it is announced, an announcement of the
    // commit made before it would have been counted as well.
    std::filesystem::remove(storeFile("2-home.calendar"));
    ASSERT_TRUE(runLoopUntil([&] { return announced > 0; }));
    EXPECT_EQ(announced, 1) << "the removal of the other file alone";
    EXPECT_EQ(store->calendars()->count(), 0u);
    // The observer's block refers to a local count, so it is removed before the count goes out of
    // scope.
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
}

TEST_F(EKEventStoreTest, AuthorizationComesFromTheSettingsAndAFirstRequestKeepsTheAnswer) {
    // Each case gives one setting, the reminder status before the request, the answer passed on
    // and the status afterwards. An unrelated key leaves the answer to its default, yes. The
    // stored 1 and 3 are determined and stay; 9 is no known status, so it counts as not asked and
    // ends as authorized.
    const struct {
        NSDictionary::Pair setting;
        EKAuthorizationStatus before;
        bool granted;
        EKAuthorizationStatus after;
    } cases[] = {
        {{NS("nothing"), NS("set")}, EKAuthorizationStatusNotDetermined, true, EKAuthorizationStatusAuthorized},
        {{AccessRequestAnswerKey, NSNumber::numberWithBool(false)}, EKAuthorizationStatusNotDetermined, false,
         EKAuthorizationStatusDenied},
        {{ReminderAuthorizationKey, NSNumber::numberWithInt(1)}, EKAuthorizationStatusRestricted, false,
         EKAuthorizationStatusRestricted},
        {{ReminderAuthorizationKey, NSNumber::numberWithInt(3)}, EKAuthorizationStatusAuthorized, true,
         EKAuthorizationStatusAuthorized},
        {{ReminderAuthorizationKey, NSNumber::numberWithInt(9)}, EKAuthorizationStatusNotDetermined, true,
         EKAuthorizationStatusAuthorized},
    };
    for (const auto& c : cases) {
        // Replaces the settings file, so an answer kept by the case before does not carry over.
        writeStoreFile("Settings.plist", NSDictionary::dictionaryWithPairs({c.setting}));
        EXPECT_EQ(EKEventStore::authorizationStatusForEntityType(EKEntityTypeReminder), c.before);
        // A setting for reminders must not affect events, whose status is undetermined in all the
        // cases.
        EXPECT_EQ(EKEventStore::authorizationStatusForEntityType(EKEntityTypeEvent), EKAuthorizationStatusNotDetermined);
        auto store = make<EKEventStore>();
        std::atomic<int> answers{0};
        bool granted = false, onMainThread = true;
        store->requestAccessToEntityType_completion(EKEntityTypeReminder, [&](bool answer, NSError*) {
            granted = answer;
            onMainThread = NSThread::isMainThread();
            // Counted last: once the waiting thread sees 1, the two plain variables have been set.
            ++answers;
        });
        ASSERT_TRUE(runLoopUntil([&] { return answers == 1; }));
        EXPECT_EQ(granted, c.granted) << text(c.setting.first->description().get());
        EXPECT_FALSE(onMainThread);
        // The status is read from the file again, which shows that the answer was kept on disk and
        // not only in the store that asked.
        EXPECT_EQ(EKEventStore::authorizationStatusForEntityType(EKEntityTypeReminder), c.after);
    }
}

}  // namespace
