/*
 * Produces 64-bit pseudo-random numbers from a block of 624 words that is renewed in place
 * whenever it has been used up. Seeding spreads a key over the whole block, corrects its parity
 * and leaves the index at the end, so the first draw renews the block. A state created from a
 * chosen key has no lock of its own; the shared generator seeds itself on first use and draws
 * under a mutex.
 */
#include "foundation/Base/TQRandom.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <mutex>

#include "platform/Foundation/Clock.h"

namespace {

// The published parameter set for the exponent 19937.
constexpr uint32_t N32 = TQRandomState::wordCount;
constexpr uint32_t N = N32 / 4;
constexpr uint32_t POS1 = 122;
constexpr int SL1 = 18;
constexpr int SL2 = 1;
constexpr int SR1 = 11;
constexpr int SR2 = 1;
constexpr uint32_t MSK[4] = {0xdfffffefU, 0xddfecb7fU, 0xbffaffffU, 0xbffffff6U};
constexpr uint32_t PARITY[4] = {0x00000001U, 0x00000000U, 0x00000000U, 0x13c9e684U};

struct W128 {
    uint32_t u[4];
};

uint64_t high64(const uint32_t* in) { return (uint64_t(in[3]) << 32) | in[2]; }
uint64_t low64(const uint32_t* in) { return (uint64_t(in[1]) << 32) | in[0]; }

W128 split(uint64_t high, uint64_t low) {
    return W128{{uint32_t(low), uint32_t(low >> 32), uint32_t(high), uint32_t(high >> 32)}};
}

// Shifts of the 128-bit word by whole bytes, as the recursion's byte shifts do.
W128 shiftLeft128(const uint32_t* in, int bytes) {
    // bytes must lie between 1 and 7, since 0 would shift the other half by 64 bits, which is
    // undefined. With 1, the top byte of low moves into the bottom byte of high.
    uint64_t high = high64(in), low = low64(in);
    return split((high << (bytes * 8)) | (low >> (64 - bytes * 8)), low << (bytes * 8));
}

W128 shiftRight128(const uint32_t* in, int bytes) {
    uint64_t high = high64(in), low = low64(in);
    return split(high >> (bytes * 8), (low >> (bytes * 8)) | (high << (64 - bytes * 8)));
}

// r may be the same words as a: x is computed before the loop, and each a[i] is read before r[i]
// is written.
void recursion(uint32_t* r, const uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d) {
    W128 x = shiftLeft128(a, SL2);
    W128 y = shiftRight128(c, SR2);
    for (int i = 0; i < 4; ++i)
        r[i] = a[i] ^ x.u[i] ^ ((b[i] >> SR1) & MSK[i]) ^ y.u[i] ^ (d[i] << SL1);
}

void regenerate(TQRandomState* state) {
    uint32_t* words = state->words;
    // r1 and r2 trail the current word by two and by one, so the pass starts with words 154 and
    // 155.
    const uint32_t* r1 = &words[(N - 2) * 4];
    const uint32_t* r2 = &words[(N - 1) * 4];
    for (uint32_t i = 0; i < N; ++i) {
        uint32_t* current = &words[i * 4];
        // From i = 34 on (34 + 122 = 156) the partner wraps to words this pass has already
        // renewed, so the ascending, in-place order is part of the sequence.
        const uint32_t* partner = &words[((i + POS1) % N) * 4];
        recursion(current, current, partner, r1, r2);
        r1 = r2;
        r2 = current;
    }
}

uint32_t mix1(uint32_t x) { return (x ^ (x >> 27)) * 1664525U; }
uint32_t mix2(uint32_t x) { return (x ^ (x >> 27)) * 1566083941U; }

void initializeByArray(TQRandomState* state, const uint32_t* key, uint32_t keyLength) {
    uint32_t* w = state->words;
    constexpr uint32_t lag = 11;
    constexpr uint32_t mid = (N32 - lag) / 2;
    std::memset(w, 0x8b, sizeof(state->words));
    // Covers every word, or the whole key if that is longer. With 4 key words count is 624, less 1
    // for the round done before the loop; the 623 passes add the key in the first four and bring i
    // from 1 round to 0.
    uint32_t count = keyLength + 1 > N32 ? keyLength + 1 : N32;

    uint32_t r = mix1(w[0] ^ w[mid] ^ w[N32 - 1]);
    w[mid] += r;
    r += keyLength;
    w[mid + lag] += r;
    w[0] = r;
    --count;

    uint32_t i = 1;
    for (uint32_t j = 0; j < count; ++j) {
        r = mix1(w[i] ^ w[(i + mid) % N32] ^ w[(i + N32 - 1) % N32]);
        w[(i + mid) % N32] += r;
        r += (j < keyLength ? key[j] : 0) + i;
        w[(i + mid + lag) % N32] += r;
        w[i] = r;
        i = (i + 1) % N32;
    }
    for (uint32_t j = 0; j < N32; ++j) {
        r = mix2(w[i] + w[(i + mid) % N32] + w[(i + N32 - 1) % N32]);
        w[(i + mid) % N32] ^= r;
        r -= i;
        w[(i + mid + lag) % N32] ^= r;
        w[i] = r;
        i = (i + 1) % N32;
    }
    state->index = N32;
    TQRandomStateCertifyPeriod(state);
    state->initialized = true;
}

// Key words 0 and 1 come from the random device so that processes started in the same instant
// differ; if it cannot be read, the process id and a monotonic clock stand in for it.
void readDeviceKey(uint32_t* key) {
    uint8_t bytes[8];
    ssize_t got = -1;
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        got = ::read(fd, bytes, sizeof bytes);
        ::close(fd);
    }
    // A short read counts as a failure, so no unset byte of the buffer reaches the key.
    if (got == ssize_t(sizeof bytes)) {
        key[0] = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        key[1] = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24;
        return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    key[0] = uint32_t(::getpid());
    key[1] = uint32_t(now.tv_nsec) ^ uint32_t(now.tv_sec);
}

}  // namespace

// Works on the first four words, which must already be filled, and changes at most one bit. If the
// selected bits have even parity, flipping one of them makes it odd; the search meets bit 0 of
// PARITY[0] first, so the lowest bit of word 0 is flipped.
void TQRandomStateCertifyPeriod(TQRandomState* state) {
    uint32_t inner = 0;
    for (int i = 0; i < 4; ++i)
        inner ^= state->words[i] & PARITY[i];
    if (std::popcount(inner) % 2 == 1)
        return;
    for (int i = 0; i < 4; ++i) {
        for (uint32_t work = 1; work != 0; work <<= 1) {
            if (work & PARITY[i]) {
                state->words[i] ^= work;
                return;
            }
        }
    }
}

std::unique_ptr<TQRandomState> TQRandomStateCreate(const uint32_t* key, uint32_t keyLength) {
    auto state = std::make_unique<TQRandomState>();
    initializeByArray(state.get(), key, keyLength);
    return state;
}

uint64_t TQRandomStateNextUInt64(TQRandomState* state) {
    if (state->index >= N32) {
        regenerate(state);
        state->index = 0;
    }
    // The index is even throughout, so index + 1 is at most 623. One renewal serves 624 / 2 = 312
    // draws.
    uint64_t value = uint64_t(state->words[state->index]) | uint64_t(state->words[state->index + 1]) << 32;
    state->index += 2;
    return value;
}

uint64_t TQRandomNextUInt64() {
    static std::mutex lock;
    static TQRandomState* shared = nullptr;  // lives until the process ends
    // Held over both seeding and drawing, so two threads can neither seed twice nor take the same
    // words.
    std::lock_guard guard(lock);
    if (!shared) {
        uint32_t key[4];
        readDeviceKey(key);
        uint64_t clockBits = std::bit_cast<uint64_t>(Clock::now());
        key[2] = uint32_t(clockBits);
        key[3] = uint32_t(clockBits >> 32);
        shared = TQRandomStateCreate(key, 4).release();
    }
    return TQRandomStateNextUInt64(shared);
}
