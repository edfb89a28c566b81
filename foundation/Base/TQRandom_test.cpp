/*
 * Checks the generator against published output for two ways of seeding, then its renewal of the
 * block and its use from several threads. The first three tests own their states and are
 * repeatable, while the last draws from the self-seeded shared generator and so can test only for
 * distinct values.
 */
#include "foundation/Base/TQRandom.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

// The reference initialisation by a single seed, which the published 32-bit vector starts from.
std::unique_ptr<TQRandomState> stateSeededWith(uint32_t seed) {
    // Fills the words by hand because TQRandomStateCreate offers only seeding by array.
    // Certification has to follow the filling, as it may flip a bit of the result.
    auto state = std::make_unique<TQRandomState>();
    state->words[0] = seed;
    for (uint32_t i = 1; i < TQRandomState::wordCount; ++i)
        state->words[i] = 1812433253U * (state->words[i - 1] ^ (state->words[i - 1] >> 30)) + i;
    state->index = TQRandomState::wordCount;
    state->initialized = true;
    TQRandomStateCertifyPeriod(state.get());
    return state;
}

}  // namespace

TEST(TQRandom, MatchesThePublishedVectorOfTheSingleSeed) {
    auto state = stateSeededWith(1234);
    // The vector lists 32-bit outputs, so each 64-bit draw covers two, low half first. Five values
    // need three draws, and the high half of the third is left unchecked.
    const uint32_t expected[] = {3440181298U, 1564997079U, 1510669302U, 2930277156U, 1452439940U};
    uint64_t first = TQRandomStateNextUInt64(state.get());
    uint64_t second = TQRandomStateNextUInt64(state.get());
    uint64_t third = TQRandomStateNextUInt64(state.get());
    EXPECT_EQ(uint32_t(first), expected[0]);
    EXPECT_EQ(uint32_t(first >> 32), expected[1]);
    EXPECT_EQ(uint32_t(second), expected[2]);
    EXPECT_EQ(uint32_t(second >> 32), expected[3]);
    EXPECT_EQ(uint32_t(third), expected[4]);
}

// The published 64-bit vector of the initialisation by array starts from the key {5, 4, 3, 2, 1}.
TEST(TQRandom, MatchesThePublishedVectorOfTheArraySeed) {
    const uint32_t key[] = {5, 4, 3, 2, 1};
    auto state = TQRandomStateCreate(key, 5);
    EXPECT_EQ(TQRandomStateNextUInt64(state.get()), 2100341266307895239ULL);
    EXPECT_EQ(TQRandomStateNextUInt64(state.get()), 8344256300489757943ULL);
    EXPECT_EQ(TQRandomStateNextUInt64(state.get()), 15687933285484243894ULL);
}

TEST(TQRandom, RegeneratesTheStateAfter312Draws) {
    const uint32_t key[] = {7};
    auto state = TQRandomStateCreate(key, 1);
    EXPECT_EQ(state->index, TQRandomState::wordCount);  // the first draw regenerates
    std::set<uint64_t> seen;
    for (int i = 0; i < 312; ++i)
        seen.insert(TQRandomStateNextUInt64(state.get()));
    EXPECT_EQ(state->index, TQRandomState::wordCount);
    // Keeps the start of the used-up block, to show that draw 313 comes from renewed words and
    // does not read the old ones again.
    uint32_t lastWords[2] = {state->words[0], state->words[1]};
    uint64_t draw313 = TQRandomStateNextUInt64(state.get());
    EXPECT_EQ(state->index, 2u);
    EXPECT_EQ(draw313, uint64_t(state->words[0]) | uint64_t(state->words[1]) << 32);
    EXPECT_NE(draw313, uint64_t(lastWords[0]) | uint64_t(lastWords[1]) << 32);
    EXPECT_EQ(seen.count(draw313), 0u);
    EXPECT_EQ(seen.size(), 312u);
}

TEST(TQRandom, SharedGeneratorServesManyThreadsWithoutRepeats) {
    constexpr int threadCount = 4, drawsPerThread = 2000;
    // One list per thread, allocated before the threads start, so each thread appends only to its
    // own list and needs no lock.
    std::vector<std::vector<uint64_t>> draws(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&draws, t] {
            for (int i = 0; i < drawsPerThread; ++i)
                draws[t].push_back(TQRandomNextUInt64());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<uint64_t> all;
    for (auto& list : draws)
        all.insert(list.begin(), list.end());
    // 4 * 2000 = 8000 draws; a value handed to two threads would make the set smaller.
    EXPECT_EQ(all.size(), size_t(threadCount * drawsPerThread));
}
