#pragma once
// A calendar store of one test's own: the application's container moves to a fresh folder for
// the test's life, and files are written into the store's folder as another program would.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/EventKit/EventStoreKeys.h"
#include "platform/EventKit/StoreFolder.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace vorn_test {

// The store's folder in a container of its own, for one test's life.
class CalendarStoreFolder {
public:
    CalendarStoreFolder() {
        _environment.set("VORNIX_HOME", _home.root().c_str());
        std::filesystem::create_directories(storePath());
    }

    std::string storePath() const { return vorn_eventkit::StoreFolder::defaultPath(); }
    std::string storeFile(const std::string& name) const { return storePath() + "/" + name; }

    // Replaces the file whole, as another program writing the store does.
    void writeStoreFile(const std::string& name, NSDictionary* contents) {
        Ref<NSError> error;
        Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
            contents, NSPropertyListXMLFormat_v1_0, 0, &error);
        ASSERT_TRUE(data && data->writeToFile_options_error(NSString::stringWithUTF8String(storeFile(name)).get(),
                                                            NSDataWritingAtomic, &error));
    }

    Ref<NSDictionary> readStoreFile(const std::string& name) {
        Ref<NSData> data = NSData::dataWithContentsOfFile(NSString::stringWithUTF8String(storeFile(name)).get());
        return data ? cast<NSDictionary>(NSPropertyListSerialization::propertyListWithData_options_format_error(
                          data.get(), 0, nullptr, nullptr))
                    : nullptr;
    }

    // Runs passes of this thread's loop until the condition holds, for at most five seconds of
    // real time; workers and the file system report without waking the loop.
    static bool runLoopUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast().get());
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }

private:
    TemporaryFolder _home{"vornix-calendars"};
    ScopedEnvironment _environment;
};

class CalendarStoreFixture : public ::testing::Test, public CalendarStoreFolder {};

}  // namespace vorn_test
