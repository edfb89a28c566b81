/*
 * Takes one cache with a limit of two through eviction, replacement and emptying. The steps build
 * on the entries left by the ones before, so their order matters.
 */
#include "platform/Foundation/NSCache.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSString.h"

namespace {

TEST(NSCache, KeepsTheMostRecentlyUsedWithinItsLimitAndDropsAllOnRequest) {
    Ref<NSCache> cache = make<NSCache>();
    cache->setCountLimit(2);
    cache->setObject_forKey(NS("1"), NS("a"));
    cache->setObject_forKey(NS("2"), NS("b"));
    // Using "a" makes "b" the oldest, which the third entry pushes out.
    EXPECT_EQ(cache->objectForKey(NSString::stringWithUTF8String("a")), id(NS("1")));
    cache->setObject_forKey(NS("3"), NS("c"));
    EXPECT_FALSE(cache->objectForKey(NS("b")));
    EXPECT_TRUE(cache->objectForKey(NS("a")));
    EXPECT_TRUE(cache->objectForKey(NS("c")));

    // The key is already present, so its entry is replaced: the count stays at 2 and "c" is not
    // evicted.
    cache->setObject_forKey(NS("4"), NS("a"));
    EXPECT_EQ(cache->objectForKey(NS("a")), id(NS("4")));
    EXPECT_EQ(cache->count(), 2u);
    cache->removeAllObjects();
    EXPECT_FALSE(cache->objectForKey(NS("a")));
    EXPECT_EQ(cache->count(), 0u);
}

}  // namespace
