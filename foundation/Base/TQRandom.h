#pragma once
// The process-wide pseudo-random generator: SFMT-19937, the SIMD-oriented Fast Mersenne Twister
// with the Mersenne exponent 19937, computed here word by word as its reference implementation
// does without SIMD. Object identifiers draw from it, so two processes must never repeat each
// other's sequence: the shared state is seeded from the random device and the clock.
#include <cstdint>
#include <memory>

struct TQRandomState {
    static constexpr uint32_t wordCount = 624;  // 156 words of 128 bits

    uint32_t words[wordCount];
    // The next 32-bit word not yet returned; wordCount once the whole state has been returned.
    uint32_t index;
    bool initialized;
};

// A state seeded by the reference initialisation by array (with its period certification).
std::unique_ptr<TQRandomState> TQRandomStateCreate(const uint32_t* key, uint32_t keyLength);
// The next 64 bits: the word at the index is the low half, the one after it the high half.
uint64_t TQRandomStateNextUInt64(TQRandomState* state);
// The next 64 bits of the process-wide generator; safe to call from any thread.
uint64_t TQRandomNextUInt64();

// Makes sure the state's parity against the algorithm's parity vector is odd, as the reference
// seeding does, so that the generator has its full period.
void TQRandomStateCertifyPeriod(TQRandomState* state);
