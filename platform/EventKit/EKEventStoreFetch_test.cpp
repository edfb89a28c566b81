// Reminder fetches on the global queue, their cancellation, and the replaceable cancel.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/EventKit/EKEventStore.h"
#include "platform/EventKit/TestSupport/CalendarStoreFixture.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSThread.h"

using namespace vorn_eventkit;

namespace {

Ref<NSDictionary> listWithOneReminder() {
    return NSDictionary::dictionaryWithPairs(
        {{CalendarIdentifierKey, NS("list")},
         {CalendarEntityTypeKey, NSNumber::numberWithInt(EKEntityTypeReminder)},
         {CalendarItemsKey, NSArray::arrayWithObject(NSDictionary::dictionaryWithPairs(
                                {{ItemIdentifierKey, NS("r")}, {ItemTitleKey, NS("Call back")}})
                                                         .get())}});
}

class EKEventStoreFetchTest : public vorn_test::CalendarStoreFixture {
protected:
    // A calendar file that is a named pipe: the fetch's first read of the folder waits on it
    // until the test writes the list into the pipe.
    void makeListAPipe() { ASSERT_EQ(::mkfifo(storeFile("1-list.calendar").c_str(), 0600), 0); }
    void feedThePipe() {
        Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
            listWithOneReminder().get(), NSPropertyListXMLFormat_v1_0, 0, nullptr);
        int pipe = ::open(storeFile("1-list.calendar").c_str(), O_WRONLY);
        ASSERT_GE(pipe, 0);
        ASSERT_EQ(::write(pipe, data->bytes(), data->length()), static_cast<ssize_t>(data->length()));
        ::close(pipe);
        // The write is a change the store hears of and reads again for: from a file this time.
        writeStoreFile("1-list.calendar", listWithOneReminder());
    }
    // Fetches the one reminder and waits for it; answers the finished request. The fetch's
    // read of the folder waits for a read under way, so it also tells that an earlier fetch has
    // read what it answers.
    id fetchAndWait(EKEventStore* store) {
        std::atomic<bool> done{false};
        id request = store->fetchRemindersMatchingPredicate_completion(
            store->predicateForRemindersInCalendars(nullptr).get(), [&](NSArray* found) { done = found->count() == 1; });
        EXPECT_TRUE(runLoopUntil([&] { return done.load(); }));
        return request;
    }
};

TEST_F(EKEventStoreFetchTest, RemindersArriveOnAPlatformQueueWithTheirMembers) {
    writeStoreFile("1-list.calendar", listWithOneReminder());
    auto store = make<EKEventStore>();
    std::atomic<bool> done{false};
    bool onMainThread = true;
    std::string titles;
    store->fetchRemindersMatchingPredicate_completion(
        store->predicateForRemindersInCalendars(store->calendarsForEntityType(EKEntityTypeReminder).get()).get(),
        [&](NSArray* reminders) {
            for (NSObject* object : *reminders)
                titles += cast<EKReminder>(object)->title()->UTF8String() + ";";
            onMainThread = NSThread::isMainThread();
            done = true;
        });
    ASSERT_TRUE(runLoopUntil([&] { return done.load(); }));
    EXPECT_EQ(titles, "Call back;");
    EXPECT_FALSE(onMainThread);
}

TEST_F(EKEventStoreFetchTest, ACancelledFetchNeverCompletesAndALateCancelDoesNothing) {
    makeListAPipe();
    auto store = make<EKEventStore>();
    std::atomic<int> completions{0};
    id request = store->fetchRemindersMatchingPredicate_completion(
        store->predicateForRemindersInCalendars(nullptr).get(), [&](NSArray*) { ++completions; });
    sendMessage<void>(store.get(), "cancelFetchRequest:", request.get());
    feedThePipe();
    id late = fetchAndWait(store.get());
    sendMessage<void>(store.get(), "cancelFetchRequest:", late.get());
    sendMessage<void>(store.get(), "cancelFetchRequest:", store.get());
    EXPECT_EQ(completions, 0);
}

IMP platformCancel = nullptr;
std::atomic<int> replacementCalls{0};

void replacementCancel(EKEventStore* self, NSObject* request) {
    ++replacementCalls;
    callReplacedImplementation<void>(platformCancel, self, request);
}

// A replacement installed in the class's method table takes every cancel sent by name, and the
// platform's cancel it calls still stops the fetch.
TEST_F(EKEventStoreFetchTest, AReplacementOfCancelReachesEveryStore) {
    Method* method = EKEventStore::classObject()->ownInstanceMethod("cancelFetchRequest:");
    ASSERT_NE(method, nullptr);
    ASSERT_TRUE(registerMethod<&replacementCancel>(EKEventStore::classObject(), "test_cancelFetchRequest:"));
    platformCancel = method->implementation();
    method->setImplementation(EKEventStore::classObject()->ownInstanceMethod("test_cancelFetchRequest:")->implementation());

    makeListAPipe();
    auto store = make<EKEventStore>();
    std::atomic<int> completions{0};
    id request = store->fetchRemindersMatchingPredicate_completion(
        store->predicateForRemindersInCalendars(nullptr).get(), [&](NSArray*) { ++completions; });
    sendMessage<void>(store.get(), "cancelFetchRequest:", request.get());
    method->setImplementation(platformCancel);
    feedThePipe();
    fetchAndWait(store.get());
    EXPECT_EQ(replacementCalls, 1);
    EXPECT_EQ(completions, 0);
}

}  // namespace
