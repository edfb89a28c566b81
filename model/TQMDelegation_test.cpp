/*
 * Checks a delegation's stored form, the reading of to-do lines into an action, and the rule that
 * publishing needs an open store. Input is built in the tests as property lists and iCalendar
 * text, so none of them waits for a server. The stored-form test needs no store, while the other
 * two run on the fixture's store and context. The last one replaces the application's store
 * provider, which is shared state, and sets it again before it publishes a second time.
 */
#include <gtest/gtest.h>

#include <string>

#include "calendar/JKWCalObject.h"
#include "calendar/JKWURLCalendar.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "model/TQMDelegation.h"
#include "model/TestSupport/TQMApplicationStoreTest.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

using namespace tqm_test;

namespace {

std::string delegationText(NSObject* value) {
    auto* string = cast<NSString>(value);
    return string ? string->UTF8String() : std::string("<none>");
}

Ref<JKWCalObject> reader(const std::string& ics) {
    return make<JKWCalObject>(NSData::dataWithBytes_length(ics.data(), NSUIntegerFromSize(ics.size())));
}

Ref<NSDate> ics(const char* date) {
    return NSDate_TQExtensions::initWithICSDateString(NSString::stringWithUTF8String(date));
}

using TQMDelegationTest = TQMApplicationStoreTest;

}  // namespace

TEST(TQMDelegation, EntriesOfTheWrongTypeReadAsMissing) {
    vorn_test::TemporaryFolder folder;
    // The first entry is good except for the integer UID of t2. The second is no dictionary at
    // all. The third is a dictionary whose values have the wrong type, apart from lastSync, which
    // is a string that does not read as a date.
    const char* file = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>from</key><array>
  <dict><key>url</key><string>http://127.0.0.1/one.ics</string><key>title</key><string>One</string>
    <key>uids</key><dict><key>t1</key><string>u1</string><key>t2</key><integer>7</integer></dict>
    <key>version</key><dict><key>t1</key><string>20250101T000000Z</string></dict>
    <key>lastSync</key><string>2025-01-02T03:04:05Z</string><key>etag</key><string>"v3"</string></dict>
  <string>not a delegation</string>
  <dict><key>url</key><integer>5</integer><key>title</key><array/><key>uids</key><string>t1</string>
    <key>version</key><array/><key>lastSync</key><string>yesterday</string><key>etag</key><integer>1</integer></dict>
</array></dict></plist>)";
    Ref<NSData> bytes = NSData::dataWithBytes_length(file, NSUIntegerFromSize(strlen(file)));
    Ref<NSURL> url = folder.url("delegation.plist");
    ASSERT_TRUE(bytes->writeToFile_options_error(url->path(), 0, nullptr));

    Ref<NSMutableArray> delegations = TQMDelegation::delegationsWithContentsOfURL(url);
    // Three entries give two delegations: the plain string is skipped, but the dictionary full of
    // unusable values still counts, with its fields missing.
    ASSERT_EQ(delegations->count(), 2u);
    auto* good = cast<TQMDelegation>(delegations->objectAtIndex(0));
    EXPECT_EQ(delegationText(good->url()->absoluteString()), "http://127.0.0.1/one.ics");
    EXPECT_EQ(delegationText(good->title()), "One");
    EXPECT_EQ(delegationText(good->taskIdToCalUId()->objectForKey(NS("t1"))), "u1");
    EXPECT_FALSE(good->taskIdToCalUId()->objectForKey(NS("t2"))) << "a UID that is no string is skipped";
    // The file's time has no fraction; xmlString writes milliseconds, hence the added ".000".
    EXPECT_EQ(delegationText(xmlString(good->lastSyncTime())), "2025-01-02T03:04:05.000Z");

    // What is written reads back the same.
    Ref<NSDictionary> written = good->propertyList();
    // Compares with the written list and not with the file, since t2 was already dropped in
    // reading and cannot come back.
    Ref<TQMDelegation> again = make<TQMDelegation>();
    again->setPropertyList(written);
    EXPECT_TRUE(again->propertyList()->isEqual(written));
    // The quotes belong to the caching string itself and have to survive storing.
    EXPECT_EQ(delegationText(written->objectForKey(NS("etag"))), "\"v3\"");

    auto* bad = cast<TQMDelegation>(delegations->objectAtIndex(1));
    EXPECT_FALSE(bad->url());
    EXPECT_FALSE(bad->title());
    EXPECT_FALSE(bad->lastSyncTime());
    EXPECT_EQ(bad->taskIdToCalUId()->count(), 0u);
    EXPECT_EQ(bad->taskIdToCalVersion()->count(), 0u);
    EXPECT_FALSE(bad->calendar()) << "no URL, no calendar";
    // Missing values must leave their keys out of the written list, rather than store a
    // placeholder that the next read would have to reject.
    Ref<NSDictionary> badList = bad->propertyList();
    EXPECT_FALSE(badList->objectForKey(NS("etag")));
    EXPECT_FALSE(badList->objectForKey(NS("lastSync")));

    // A missing file gives an empty array, not null, so callers can use the result unchecked.
    EXPECT_EQ(TQMDelegation::delegationsWithContentsOfURL(folder.url("missing.plist"))->count(), 0u);
}

TEST_F(TQMDelegationTest, ToDoLinesFillTheAction) {
    // A null date means the action must have none afterwards, and an empty note stands for no note
    // or an empty one.
    struct Case {
        const char* name;
        std::string lines;
        Ref<NSDate> start, due, completed;
        const char* summary;
        const char* note;
    };
    // With a start of 09:00, PT1H30M makes the action due at 10:30; without a start there is
    // nothing to add it to, so no due date is set. Unreadable dates are skipped without losing the
    // summary after them. In the last case reading stops at END:VTODO, so "Inside" stays and the
    // later DUE is ignored.
    const Case cases[] = {
        {"all fields", "DTSTART:20250301T090000Z\r\nDUE:20250302T170000Z\r\nSUMMARY:Call Bob\r\n"
                       "DESCRIPTION:about the roof\\nand the door\r\nCOMPLETED:20250303T100000Z\r\n",
         ics("20250301T090000Z"), ics("20250302T170000Z"), ics("20250303T100000Z"), "Call Bob",
         "about the roof\nand the door"},
        {"duration after start", "DTSTART:20250301T090000Z\r\nDURATION:PT1H30M\r\nSUMMARY:Meet\r\n",
         ics("20250301T090000Z"), ics("20250301T103000Z"), nullptr, "Meet", ""},
        {"duration without start", "DURATION:PT1H\r\nSUMMARY:Loose\r\n", nullptr, nullptr, nullptr, "Loose", ""},
        {"unreadable dates", "DTSTART:soon\r\nDUE:20250231X\r\nCOMPLETED:never\r\nDURATION:forever\r\nSUMMARY:Odd\r\n",
         nullptr, nullptr, nullptr, "Odd", ""},
        {"lines after the end", "SUMMARY:Inside\r\nEND:VTODO\r\nSUMMARY:Outside\r\nDUE:20250302T170000Z\r\n",
         nullptr, nullptr, nullptr, "Inside", ""},
    };
    for (const Case& c : cases) {
        // Each case gets a new action, so a field left unset cannot show a value from the case
        // before.
        Ref<TQMTask> task = TQMTask::createInboxInEditingContext(context);
        // Only the last case has an END line; in the others the text simply runs out, which must
        // end the reading just as well.
        TQMDelegation::_setTask_fromCalObject(task, reader("BEGIN:VTODO\r\nUID:x\r\n" + c.lines));
        // When no date is expected the value must be null; otherwise both must be equal by value,
        // as they are different objects.
        auto same = [](NSObject* value, NSDate* expected) {
            return expected ? value && value->isEqual(expected) : !value;
        };
        EXPECT_TRUE(same(task->valueForKey(TQMDateToStartKey), c.start)) << c.name;
        EXPECT_TRUE(same(task->valueForKey(TQMDateDueKey), c.due)) << c.name;
        EXPECT_TRUE(same(task->valueForKey(TQMDateCompletedKey), c.completed)) << c.name;
        EXPECT_EQ(delegationText(task->valueForKey(TQMNameKey)), c.summary) << c.name;
        id note = task->plainTextNote();
        EXPECT_EQ(note ? delegationText(note) : "", c.note) << c.name;
    }
}

TEST_F(TQMDelegationTest, WithoutAnOpenStoreNothingIsPublishedOrForgotten) {
    Ref<TQMDelegation> shared = make<TQMDelegation>();
    // The remembered key "missing" belongs to no action in the store, which is how a deleted
    // action looks to a publish.
    shared->setPropertyList(NSDictionary::dictionaryWithPairs(
        {{NS("url"), NS("http://127.0.0.1:9/never.ics")},
         {NS("uids"), NSDictionary::dictionaryWithObject_forKey(NS("u1"), NS("missing"))}}));
    TQMSetApplicationDataStoreProvider(nullptr);
    shared->performPublish();
    // Without a store every action would seem to be gone. Recording deletions then would empty the
    // shared file, so nothing may be pending and the key has to stay.
    EXPECT_FALSE(shared->calendar()->hasPendingChanges());
    EXPECT_EQ(shared->taskIdToCalUId()->count(), 1u);

    // With the store open, the action that is gone is recorded for deletion.
    TQMSetApplicationDataStoreProvider([this] { return Ref<TQMDataStore>(store.get()); });
    shared->performPublish();
    // The write to the closed port is not waited for.
    shared->calendar()->cancel();
    // The set holds the to-do's UID "u1", not the action's key "missing". It may be null, so that
    // is tested first; the recorded deletion outlasts the cancelled save.
    EXPECT_TRUE(shared->calendar()->deleteSet() && shared->calendar()->deleteSet()->containsObject(NS("u1")));
}
