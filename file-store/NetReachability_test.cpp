/*
 * Checks that the factories return null for missing targets and otherwise build monitors of this
 * class with the expected description.
 */
#include "file-store/NetReachability.h"

#include <gtest/gtest.h>

#include <regex>

TEST(NetReachability, MakesMonitorsOfItsOwnClassAndRefusesMissingTargets) {
    EXPECT_FALSE(NetReachability::initWithHostName(NS("")));
    EXPECT_FALSE(NetReachability::initWithHostName(nullptr));
    EXPECT_FALSE(NetReachability::initWithAddress(nullptr));
    for (Ref<NetReachability> monitor : {NetReachability::initWithDefaultRoute(true),
                                         NetReachability::initWithDefaultRoute(false),
                                         NetReachability::initWithHostName(NS("example.org"))}) {
        ASSERT_TRUE(monitor);
        EXPECT_TRUE(monitor->isKindOfClass(NetReachability::classObject()));
        // Either digit passes, since the result depends on the network. The doubled 0x is the
        // format's literal followed by the prefix that %p prints itself.
        EXPECT_TRUE(std::regex_match(monitor->description()->UTF8String(),
                                     std::regex("<NetReachability = 0x0x[0-9a-f]+ \\| reachable = [01]>")))
            << monitor->description()->UTF8String();
    }
}
