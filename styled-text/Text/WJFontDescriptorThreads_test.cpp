// Descriptors made and forgotten from several threads at once: the uniquing set must never hand
// out a descriptor whose teardown another thread has begun. Run under ThreadSanitizer (and
// AddressSanitizer in the ordinary build, which sees a use after free).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Foundation/NSNumber.h"
#include "styled-text/Text/WJFontDescriptor.h"

TEST(WJFontDescriptorThreads, CreatingAndForgettingOneDescriptionFromSeveralThreads) {
    constexpr int threads = 6;
    constexpr int rounds = 3000;
    std::vector<std::thread> workers;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t, &mismatches] {
            for (int i = 0; i < rounds; ++i) {
                Ref<WJFontDescriptor> descriptor = WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 12);
                auto* size = cast<NSNumber>(descriptor->fontAttributes()->objectForKey(kCTFontSizeAttribute));
                if (!size || size->floatValue() != 12)
                    ++mismatches;
                Ref<WJFontDescriptor> again = WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 12);
                if (!again->isEqual(descriptor))
                    ++mismatches;
                descriptor = nullptr;
                again = nullptr;
                if ((i + t) % 3 == 0)
                    WJFontDescriptor::forgetUnusedInstances();
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(mismatches.load(), 0);
    WJFontDescriptor::forgetUnusedInstances();
    Ref<WJFontDescriptor> first = WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 12);
    EXPECT_EQ(WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 12).get(), first.get());
}
