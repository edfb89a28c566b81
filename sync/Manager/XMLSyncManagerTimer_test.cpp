// When the manager syncs on its own: the timer after the first unsynced edit, the sync when the
// application leaves the screen with one due soon, placeholder locations that never sync, and the
// client state of another device dropped at creation. Time is the virtual clock's.
#include <gtest/gtest.h>

#include "foundation/Preferences/TQPreference.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "sync/Manager/TestSupport/ScriptedSyncShell.h"
#include "sync/Manager/XMLSyncManager.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLSync/XMLSyncClient.h"

namespace {

class ChangeCounter : public NSObject {
public:
    void observeValueForKeyPath_ofObject_change_context(NSString*, NSObject*, NSDictionary*, void*) override {
        ++changes;
    }
    int changes = 0;
};

class XMLSyncManagerTimer : public ::testing::Test {
protected:
    void SetUp() override {
        TQMUseSourceTreeResources();
        setSeconds(XMLSyncTimeFromFirstEditToSyncPreference, 30);
        setSeconds(XMLSyncMaximumTimeBetweenSyncPreference, 3600);
        center()->addObserver_selector_name_object(
            observer, [this](NSNotification*) { ++started; }, XMLSyncManagerStartedSyncNotification, nullptr);
    }
    void TearDown() override {
        if (manager) {
            waitUntilIdle();
            manager->invalidate();
        }
        center()->removeObserver(observer);
        for (NSString* key : {XMLSyncTimeFromFirstEditToSyncPreference, XMLSyncMaximumTimeBetweenSyncPreference,
                              XMLSyncLastSyncClientStatePreference, XMLSyncLastSyncDatePreference,
                              XMLSyncLastSyncErrorPreference, XMLSyncClientIdentifierPreferenceKey})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
    }

    static NSNotificationCenter* center() { return NSNotificationCenter::defaultCenter(); }
    static void setSeconds(NSString* key, double seconds) {
        TQPreference::preferenceForKey(key)->setObjectValue(NSNumber::numberWithDouble(seconds));
    }
    // The remote folder is a local one: a sync there ends at once (neither side has a database).
    void makeManager(const char* remote = nullptr) {
        manager = make<XMLSyncManager>();
        Ref<NSURL> uri = remote ? NSURL::URLWithString(NSString::stringWithUTF8String(remote)) : folder.url("remote/");
        Ref<NSError> error;
        ASSERT_TRUE(manager->initWithLocalDatabaseURL_remoteDatabaseURI_configuration_error(
            folder.url("local/"), uri, XMLDataStore::createConfiguration(), &error))
            << error;
    }
    double queuedIn() const {
        Ref<NSDate> date = manager->nextQueuedSyncDate();
        return date ? date->timeIntervalSinceReferenceDate() - clock.now() : -1;
    }
    void pump() { NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast()); }
    void waitUntilIdle() {
        ASSERT_TRUE(sync_test::ScriptedSyncShell::runMainLoopUntil([this] { return !manager->isSyncingNow(); }));
    }

    VirtualClock clock{10000};
    vorn_test::TemporaryFolder folder{"vornix-sync-timer"};
    Ref<NSObject> observer = make<NSObject>();
    Ref<XMLSyncManager> manager;
    int started = 0;
};

}  // namespace

TEST_F(XMLSyncManagerTimer, TenEditsArmTheTimerOnceAndItsFiringSyncs) {
    makeManager();
    EXPECT_DOUBLE_EQ(queuedIn(), 3600) << "no edit: the longest time between syncs";
    Ref<ChangeCounter> counter = make<ChangeCounter>();
    manager->addObserver_forKeyPath_options_context(counter, NS("nextQueuedSyncDate"), NSKeyValueObservingOptionNew, nullptr);
    for (int edit = 0; edit < 10; ++edit) {
        manager->localEditSaved();
        clock.advance(1);
    }
    manager->removeObserver_forKeyPath(counter, NS("nextQueuedSyncDate"));
    EXPECT_EQ(counter->changes, 1);
    EXPECT_DOUBLE_EQ(queuedIn(), 20) << "armed at the first edit";
    EXPECT_TRUE(manager->hasUnsynchedLocalEdit());

    clock.advance(19.9);
    pump();
    EXPECT_EQ(started, 0);
    clock.advance(0.1);
    pump();
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(manager->nextQueuedSyncDate()) << "no timer while a sync runs";
    waitUntilIdle();
    EXPECT_FALSE(manager->hasUnsynchedLocalEdit()) << "the edits before the sync count as synced";
    EXPECT_DOUBLE_EQ(queuedIn(), 3600) << "re-armed from the end of the sync";
}

TEST_F(XMLSyncManagerTimer, EnteringTheBackgroundSyncsOnlyWhenTheTimerIsDueSoon) {
    struct Case {
        double dueIn;
        bool syncs;
    };
    for (Case c : {Case{100, true}, Case{200, false}}) {
        setSeconds(XMLSyncMaximumTimeBetweenSyncPreference, c.dueIn);
        started = 0;
        makeManager();
        center()->postNotificationName_object(UIApplicationDidEnterBackgroundNotification, nullptr);
        EXPECT_EQ(started, c.syncs ? 1 : 0) << c.dueIn;
        EXPECT_EQ(manager->isSyncingNow(), c.syncs) << c.dueIn;
        if (c.syncs) {
            Ref<NSError> error;
            EXPECT_FALSE(manager->syncNowWithType_error(XMLSynchronizerTypeIntegrate, &error));
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), 17) << "one sync at a time";
            EXPECT_TRUE(manager->isSyncingNow());
        } else {
            EXPECT_DOUBLE_EQ(queuedIn(), c.dueIn) << "the timer is left as it was";
        }
        waitUntilIdle();
        manager->invalidate();
    }
}

TEST_F(XMLSyncManagerTimer, APlaceholderLocationNeverSyncsAndArmsNoTimer) {
    makeManager("https://dav.example.org/Vornix.vornx");
    EXPECT_FALSE(manager->nextQueuedSyncDate());
    manager->localEditSaved();
    EXPECT_FALSE(manager->nextQueuedSyncDate());
    Ref<NSError> error;
    EXPECT_FALSE(manager->syncNowWithType_error(XMLSynchronizerTypeIntegrate, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(NSCocoaErrorDomain));
    EXPECT_EQ(error->code(), NSUserCancelledError);
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(manager->isSyncingNow());
}

TEST_F(XMLSyncManagerTimer, AnotherDevicesClientStateIsDroppedAtCreation) {
    auto storeState = [](NSString* host) {
        Ref<NSMutableDictionary> state = NSMutableDictionary::dictionary();
        state->setObject_forKey(host, XMLSyncClientHostIDKey);
        state->setObject_forKey(NS("client-7"), XMLSyncClientIdentifierKey);
        TQPreference::preferenceForKey(XMLSyncLastSyncClientStatePreference)->setDictionaryValue(state);
        XMLSyncClientIdentifierPreference()->restoreDefaultValue();
    };
    storeState(XMLSyncClientHostIdentifier());
    makeManager();
    ASSERT_TRUE(manager->lastClientState());
    EXPECT_TRUE(XMLSyncClientIdentifierPreference()->stringValue()->isEqualToString(NS("client-7")))
        << "this device's state gives the client identifier";
    manager->invalidate();

    storeState(NS("another-device"));
    makeManager();
    EXPECT_FALSE(manager->lastClientState());
    EXPECT_FALSE(TQPreference::preferenceForKey(XMLSyncLastSyncClientStatePreference)->hasNonDefaultValue());
    EXPECT_FALSE(XMLSyncClientIdentifierPreference()->hasNonDefaultValue());
}
