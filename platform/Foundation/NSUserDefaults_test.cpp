/*
 * Exercises the defaults through their public interface, with a null path where the file does not
 * matter and a fresh temporary folder where it does. What reached the disk is checked by building
 * a second object over the same path, or by reading the raw bytes. Write failures are staged with
 * a path whose parent folder does not exist until the test creates it. Notifications are counted
 * by an observer tied to one defaults object.
 */
#include "platform/Foundation/NSUserDefaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/UserDefaultsWriteBatch.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

Ref<NSArray> arguments(std::initializer_list<const char*> texts) {
    Ref<NSMutableArray> array = NSMutableArray::array();
    for (const char* t : texts)
        array->addObject(NSString::stringWithUTF8String(t));
    return array;
}

// A file that cannot be opened gives an empty string, not an error.
std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Turns a missing value into "-", so presence and content can be compared in one expectation
// without touching a null pointer.
std::string text(NSObject* value) { return value ? value->description()->UTF8String() : "-"; }

// Counts the change notices of one defaults object.
class ChangeCounter : public NSObject {
public:
    explicit ChangeCounter(NSUserDefaults* defaults) {
        // Passing defaults as the sender filters out notifications from other instances. The block
        // captures this, so the destructor has to unregister before the counter goes away.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            this, [this](NSNotification*) { ++count; }, NSUserDefaultsDidChangeNotification, defaults);
    }
    ~ChangeCounter() override { NSNotificationCenter::defaultCenter()->removeObserver(this); }
    int count = 0;
};

}  // namespace

TEST(NSUserDefaults, SearchesArgumentsThenTheUsersValuesThenTheRegisteredDefaults) {
    // The pairs are Shown, Plain and Number. "--gtest_filter=x" is skipped alone because of its
    // second hyphen, which keeps "-Plain" aligned with "text", and "-Dangling" has nothing after
    // it.
    Ref<NSUserDefaults> defaults = make<NSUserDefaults>(
        nullptr, arguments({"-Shown", "(a, b)", "--gtest_filter=x", "-Plain", "text", "-Number", "-1", "-Dangling"}));
    defaults->registerDefaults(NSDictionary::dictionaryWithPairs(
        {{NS("Shown"), NS("registered")}, {NS("Level"), NS("registered")}, {NS("Plain"), NS("registered")}}));
    defaults->setObject_forKey(NS("user"), NS("Level"));
    defaults->setObject_forKey(NS("user"), NS("Plain"));

    // The several-line description shows that "(a, b)" was parsed into an array; text kept as
    // given would print on one line.
    EXPECT_EQ(text(defaults->objectForKey(NS("Shown"))), "(\n    a,\n    b\n)");
    EXPECT_EQ(text(defaults->objectForKey(NS("Plain"))), "text");
    EXPECT_EQ(text(defaults->objectForKey(NS("Number"))), "-1");
    EXPECT_EQ(text(defaults->objectForKey(NS("Level"))), "user");
    // This is the key that would exist if a single hyphen were stripped from the double-hyphen
    // option.
    EXPECT_EQ(text(defaults->objectForKey(NS("-gtest_filter=x"))), "-");
    EXPECT_EQ(text(defaults->objectForKey(NS("Dangling"))), "-");
    defaults->removeObjectForKey(NS("Level"));
    // Removing the stored value uncovers the registered one, which was hidden but never changed.
    EXPECT_EQ(text(defaults->objectForKey(NS("Level"))), "registered");

    EXPECT_EQ(defaults->volatileDomainForName(NSArgumentDomain)->count(), 3u);
    EXPECT_EQ(text(defaults->volatileDomainForName(NSRegistrationDomain)->objectForKey(NS("Shown"))), "registered");
    EXPECT_EQ(defaults->volatileDomainForName(NS("Elsewhere"))->count(), 0u);
    // A bare NSObject has no property-list form, so the call raises before it stores anything.
    EXPECT_THROW(defaults->setObject_forKey(make<NSObject>(), NS("Level")), NSException);
}

TEST(NSUserDefaults, KeepsTheUsersValuesInTheirFileAcrossLaunches) {
    vorn_test::TemporaryFolder folder;
    Ref<NSString> path = NSString::stringWithUTF8String(folder.path("prefs.plist"));
    {
        // The inner scope destroys this object before the next one opens the file, as a restart of
        // the program would.
        Ref<NSUserDefaults> defaults = make<NSUserDefaults>(path, nullptr);
        defaults->setObject_forKey(NSNumber::numberWithInt(7), NS("Kept"));
        defaults->setBool_forKey(true, NS("Flag"));
        defaults->setObject_forKey(NS("gone"), NS("Removed"));
        defaults->removeObjectForKey(NS("Removed"));
        defaults->registerDefaults(NSDictionary::dictionaryWithObject_forKey(NS("not kept"), NS("Registered")));
    }
    Ref<NSUserDefaults> relaunched = make<NSUserDefaults>(path, nullptr);
    EXPECT_EQ(text(relaunched->objectForKey(NS("Kept"))), "7");
    EXPECT_TRUE(relaunched->boolForKey(NS("Flag")));
    EXPECT_EQ(text(relaunched->objectForKey(NS("Removed"))), "-");
    EXPECT_EQ(text(relaunched->objectForKey(NS("Registered"))), "-");
    // Searches the raw bytes, so a registered value would be noticed under whatever key it had
    // been written.
    EXPECT_EQ(contentsOf(folder.path("prefs.plist")).find("not kept"), std::string::npos);
}

TEST(NSUserDefaults, RemovingTheApplicationDomainLeavesTheOtherDomainsAndEmptiesTheFileOnce) {
    vorn_test::TemporaryFolder folder;
    Ref<NSString> path = NSString::stringWithUTF8String(folder.path("prefs.plist"));
    Ref<NSUserDefaults> defaults = make<NSUserDefaults>(path, arguments({"-Given", "argument"}));
    defaults->registerDefaults(NSDictionary::dictionaryWithPairs({{NS("Level"), NS("registered")}, {NS("Given"), NS("registered")}}));
    defaults->setObject_forKey(NS("user"), NS("Level"));
    defaults->setObject_forKey(NS("user"), NS("Own"));
    // Each key shows one layer winning: Level is stored over registered, Given is argument over
    // registered, and Own exists only as a stored value.
    EXPECT_EQ(text(defaults->dictionaryRepresentation()),
              text(NSDictionary::dictionaryWithPairs({{NS("Level"), NS("user")}, {NS("Given"), NS("argument")}, {NS("Own"), NS("user")}})));

    // Created after the setup, so the registration and the two stored values are not counted.
    ChangeCounter changes(defaults);
    defaults->removeApplicationDomain();
    // The second call finds the domain already empty and returns before writing or announcing,
    // which is why the count stays at 1.
    defaults->removeApplicationDomain();
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(text(defaults->objectForKey(NS("Level"))), "registered");
    EXPECT_EQ(text(defaults->objectForKey(NS("Own"))), "-");
    EXPECT_EQ(text(defaults->objectForKey(NS("Given"))), "argument");
    EXPECT_EQ(text(make<NSUserDefaults>(path, nullptr)->objectForKey(NS("Own"))), "-");
}

TEST(NSUserDefaults, AWriteBatchHoldsTheFileBackUntilItEndsAndThenWritesEveryChangeAtOnce) {
    vorn_test::TemporaryFolder folder;
    Ref<NSString> path = NSString::stringWithUTF8String(folder.path("prefs.plist"));
    Ref<NSUserDefaults> defaults = make<NSUserDefaults>(path, nullptr);
    for (NSString* key : {NS("First"), NS("Second"), NS("Kept")})
        defaults->setObject_forKey(NS("before"), key);
    // Reads the file through a new object with no arguments or registered defaults, so the answer
    // can come only from the disk.
    auto onDisk = [&](NSString* key) { return text(make<NSUserDefaults>(path, nullptr)->objectForKey(key)); };

    ChangeCounter changes(defaults);
    {
        UserDefaultsWriteBatch batch(defaults);
        defaults->removeObjectForKey(NS("First"));
        {
            // When this batch ends, commit() finds the outer batch over the same defaults and
            // returns true without writing.
            UserDefaultsWriteBatch inner(defaults);
            defaults->setObject_forKey(NS("after"), NS("Second"));
        }
        defaults->setObject_forKey(NS("after"), NS("Added"));
        EXPECT_EQ(text(defaults->objectForKey(NS("First"))), "-") << "seen at once";
        // The three are the removal of First and the settings of Second and Added. A batch delays
        // the file, not the notifications.
        EXPECT_EQ(changes.count, 3) << "announced at once";
        EXPECT_EQ(onDisk(NS("First")), "before") << "the inner batch's end wrote nothing";
        EXPECT_EQ(onDisk(NS("Added")), "-");
    }
    EXPECT_EQ(onDisk(NS("First")), "-");
    EXPECT_EQ(onDisk(NS("Second")), "after");
    EXPECT_EQ(onDisk(NS("Added")), "after");
    // The batch never touched Kept. It is still there because each write replaces the file with
    // the whole set of stored values.
    EXPECT_EQ(onDisk(NS("Kept")), "before");
    // The outer batch has restored the null pointer it found, so persist() no longer holds this
    // thread's changes back.
    defaults->setObject_forKey(NS("later"), NS("Kept"));
    EXPECT_EQ(onDisk(NS("Kept")), "later") << "written through again after the batch";
}

TEST(NSUserDefaults, AWriteBatchThatCannotWriteSaysSoAndKeepsItsChangesForLater) {
    vorn_test::TemporaryFolder folder;
    // The folder "later" does not exist yet. Reading gives ENOENT, which counts as no file, while
    // writing fails.
    Ref<NSString> path = NSString::stringWithUTF8String(folder.path("later/prefs.plist"));
    Ref<NSUserDefaults> defaults = make<NSUserDefaults>(path, nullptr);
    UserDefaultsWriteBatch batch(defaults);
    defaults->setObject_forKey(NS("value"), NS("Key"));
    // The failed write sets _unwritten again, and that is what lets synchronize() below succeed
    // without a new change. The batch is now ended, so its destructor does nothing.
    EXPECT_FALSE(batch.commit());
    ASSERT_EQ(mkdir(folder.path("later").c_str(), 0700), 0);
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(text(make<NSUserDefaults>(path, nullptr)->objectForKey(NS("Key"))), "value");
}

TEST(NSUserDefaults, MovesAnUnreadableFileAsideAndStartsFromTheRegisteredDefaults) {
    vorn_test::TemporaryFolder folder;
    std::string file = folder.path("prefs.plist");
    Ref<NSString> path = NSString::stringWithUTF8String(file);
    // The first text is cut off and does not parse. The second is well formed but holds an array,
    // so it takes the branch for content that is no dictionary.
    const char* damaged[] = {"<?xml version=\"1.0\"?><plist><dict><key>Cut", "<plist><array/></plist>"};
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the constructor reads it.
    std::ofstream(file) << damaged[0];
    Ref<NSUserDefaults> first = make<NSUserDefaults>(path, nullptr);
    // Creates a new file, because building the first object moved the earlier one away.
    std::ofstream(file) << damaged[1];
    Ref<NSUserDefaults> second = make<NSUserDefaults>(path, nullptr);

    EXPECT_EQ(contentsOf(file + ".corrupt"), damaged[0]) << "kept byte for byte";
    EXPECT_EQ(contentsOf(file + ".corrupt-2"), damaged[1]) << "an earlier copy is never replaced";
    second->registerDefaults(NSDictionary::dictionaryWithObject_forKey(NS("registered"), NS("Key")));
    EXPECT_EQ(text(second->objectForKey(NS("Key"))), "registered");
    second->setObject_forKey(NS("fresh"), NS("Key"));
    EXPECT_EQ(text(make<NSUserDefaults>(path, nullptr)->objectForKey(NS("Key"))), "fresh");
}

TEST(NSUserDefaults, KeepsAFailedWriteUntilTheFileCanBeWritten) {
    vorn_test::TemporaryFolder folder;
    std::string file = folder.path("later/prefs.plist");
    Ref<NSString> path = NSString::stringWithUTF8String(file);
    Ref<NSUserDefaults> defaults = make<NSUserDefaults>(path, nullptr);
    // The write attempted here fails, but the failure is only logged: the setter does not throw
    // and the value stays in memory.
    defaults->setObject_forKey(NS("value"), NS("Key"));
    EXPECT_FALSE(defaults->synchronize());
    ASSERT_EQ(mkdir(folder.path("later").c_str(), 0700), 0);
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(text(make<NSUserDefaults>(path, nullptr)->objectForKey(NS("Key"))), "value");
}

TEST(NSUserDefaults, AnnouncesEachChange) {
    Ref<NSUserDefaults> defaults = make<NSUserDefaults>();
    Ref<NSUserDefaults> other = make<NSUserDefaults>();
    Ref<ChangeCounter> counter = make<ChangeCounter>(defaults);
    defaults->setObject_forKey(NS("a"), NS("Key"));
    defaults->removeObjectForKey(NS("Key"));
    defaults->removeObjectForKey(NS("Key"));
    defaults->registerDefaults(NSDictionary::dictionaryWithObject_forKey(NS("b"), NS("Key")));
    defaults->setObject_forKey(nullptr, NS("Key"));
    other->setObject_forKey(NS("a"), NS("Key"));
    // Counted are the first set, the first removal and the registration. The second removal and
    // the null set, which becomes a removal, find no stored key, and the change to other has a
    // different sender.
    EXPECT_EQ(counter->count, 3);
}
