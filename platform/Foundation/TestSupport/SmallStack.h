#pragma once
// Runs a test body on a thread with a small stack, so that a recursive implementation
// overflows at a modest depth and a test of deep structures stays quick.
#include <pthread.h>

#include <functional>
#include <stdexcept>

namespace vorn_test {

inline constexpr size_t smallStackSize = 256 * 1024;

inline void runOnSmallStack(const std::function<void()>& body) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, smallStackSize);
    pthread_t thread;
    auto start = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    int failed = pthread_create(&thread, &attributes, start, const_cast<std::function<void()>*>(&body));
    pthread_attr_destroy(&attributes);
    if (failed)
        throw std::runtime_error("cannot start a thread with a small stack");
    pthread_join(thread, nullptr);
}

}  // namespace vorn_test
