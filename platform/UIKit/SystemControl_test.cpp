/*
 * Checks the model query through a full read, a length-only query, a short buffer, two refusals
 * and the phone's answer. The first expectations rely on the shared device profile starting out as
 * a pad.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/UIKit/SystemControl.h"
#include "platform/UIKit/UIDeviceProfile.h"

TEST(SystemControl, AnswersTheDevicesModelAsTheSystemCallDoes) {
    char buffer[32];
    size_t length = sizeof buffer;
    ASSERT_EQ(sysctlbyname("hw.machine", buffer, &length, nullptr, 0), 0);
    EXPECT_EQ(std::string(buffer), "iPad3,4");
    EXPECT_EQ(length, 8u);

    // Asking for the length first, then with too small a buffer.
    size_t needed = 0;
    ASSERT_EQ(sysctlbyname("hw.machine", nullptr, &needed, nullptr, 0), 0);
    EXPECT_EQ(needed, 8u);
    // Filled with a known letter to show that a failed call leaves the buffer untouched.
    char small[4] = {'x', 'x', 'x', 'x'};
    size_t smallLength = sizeof small;
    EXPECT_EQ(sysctlbyname("hw.machine", small, &smallLength, nullptr, 0), -1);
    EXPECT_EQ(errno, ENOMEM);
    EXPECT_EQ(small[0], 'x');

    const struct {
        const char* name;
        const void* newValue;
        int error;
    } refused[] = {{"hw.model", nullptr, ENOENT}, {"hw.machine", "iPad9,9", EPERM}};
    for (const auto& c : refused) {
        length = sizeof buffer;
        EXPECT_EQ(sysctlbyname(c.name, buffer, &length, c.newValue, c.newValue ? 8 : 0), -1) << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
    }

    UIDeviceProfile::shared().setIdiom(UIUserInterfaceIdiomPhone);
    length = sizeof buffer;
    sysctlbyname("hw.machine", buffer, &length, nullptr, 0);
    // The query reads this same shared profile, so the phone idiom would otherwise carry over into
    // later tests.
    UIDeviceProfile::shared().reset();
    EXPECT_EQ(std::string(buffer), "iPhone5,2");
}
