#pragma once
// The connection to the mDNS daemon that a thread's net services and browsers share: one client
// of the daemon on the thread's run loop, made on first use and closed when the last user lets
// go. Everything made with it calls back on that thread.
#include <avahi-client/client.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Foundation/AvahiRunLoopPoll.h"
#include "platform/Foundation/NSString.h"

class NetServiceConnection {
public:
    // The current thread's connection; a failed one is replaced by a fresh attempt.
    static std::shared_ptr<NetServiceConnection> forCurrentThread();

    explicit NetServiceConnection(NSRunLoop* runLoop);
    ~NetServiceConnection();
    NetServiceConnection(const NetServiceConnection&) = delete;
    NetServiceConnection& operator=(const NetServiceConnection&) = delete;

    // Null when the daemon could not be reached or the connection broke; see error().
    NSRunLoop* runLoop() const { return _poll.runLoop(); }
    AvahiClient* client() const { return _failed ? nullptr : _client; }
    // The library's error number of the failure, or of the last call made through client().
    int error() const;
    // Runs the action once the daemon has registered its host name and serves published records
    // (at once when it does); with an error number, or 0, when it never will or does. Answers a
    // number that cancels a waiting action, 0 when the action has run.
    uint64_t whenRunning(std::function<void(int error)> action);
    void cancelWaiting(uint64_t waiting);

    // Types and domains as the daemon writes them, without the final dot; an empty domain stays
    // empty, which the daemon reads as the default one.
    static std::string daemonName(NSString* dottedName);
    // And back, with the final dot.
    static Ref<NSString> dottedName(const char* daemonName);

private:
    static void stateChanged(AvahiClient* client, AvahiClientState state, void* userdata);
    void runWaiting(int error);

    AvahiRunLoopPoll _poll;
    AvahiClient* _client = nullptr;
    int _error = 0;
    bool _failed = false;
    uint64_t _lastWaiting = 0;
    std::vector<std::pair<uint64_t, std::function<void(int error)>>> _waiting;
};
