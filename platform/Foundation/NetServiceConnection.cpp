/*
 * Shares one Avahi client per thread and holds back work until the daemon is ready. Callers queue
 * actions through whenRunning; the client's state callback later empties the queue with 0 or an
 * error number. Failure is final for a connection: the next forCurrentThread makes a new one,
 * while holders of the old one see a null client().
 */
#include "platform/Foundation/NetServiceConnection.h"

#include <avahi-common/error.h>

#include "platform/Foundation/NSRunLoop.h"

std::shared_ptr<NetServiceConnection> NetServiceConnection::forCurrentThread() {
    // Weak, so the thread's slot does not keep the connection alive once its users let go.
    thread_local std::weak_ptr<NetServiceConnection> threadConnection;
    std::shared_ptr<NetServiceConnection> connection = threadConnection.lock();
    if (!connection || !connection->client()) {
        connection = std::make_shared<NetServiceConnection>(NSRunLoop::currentRunLoop());
        threadConnection = connection;
    }
    return connection;
}

NetServiceConnection::NetServiceConnection(NSRunLoop* runLoop) : _poll(runLoop) {
    // The state callback runs during the call, before the client is handed back.
    _client = avahi_client_new(_poll.api(), static_cast<AvahiClientFlags>(0), &stateChanged, this, &_error);
    _failed = !_client;
}

// The client is freed in the body because it still uses _poll, which is destroyed only after the
// body ends.
NetServiceConnection::~NetServiceConnection() {
    if (_client)
        avahi_client_free(_client);
}

int NetServiceConnection::error() const {
    // A failure must not answer 0 here, since whenRunning passes this on and 0 tells the action
    // that the daemon is running.
    if (_failed || !_client)
        return _error ? _error : AVAHI_ERR_DISCONNECTED;
    return avahi_client_errno(_client);
}

uint64_t NetServiceConnection::whenRunning(std::function<void(int error)> action) {
    if (_failed) {
        action(error());
        return 0;
    }
    if (avahi_client_get_state(_client) == AVAHI_CLIENT_S_RUNNING) {
        action(0);
        return 0;
    }
    // Numbers start at 1, leaving 0 to mean that the action has already run.
    _waiting.emplace_back(++_lastWaiting, std::move(action));
    return _lastWaiting;
}

void NetServiceConnection::cancelWaiting(uint64_t waiting) {
    std::erase_if(_waiting, [waiting](const auto& entry) { return entry.first == waiting; });
}

void NetServiceConnection::stateChanged(AvahiClient* client, AvahiClientState state, void* userdata) {
    auto* connection = static_cast<NetServiceConnection*>(userdata);
    if (state == AVAHI_CLIENT_FAILURE) {
        connection->_failed = true;
        connection->_error = avahi_client_errno(client);
        connection->runWaiting(connection->_error);
    } else if (state == AVAHI_CLIENT_S_RUNNING) {
        connection->runWaiting(0);
    }
}

void NetServiceConnection::runWaiting(int error) {
    // One at a time: an action may cancel the ones after it.
    while (!_waiting.empty()) {
        // Moved out and erased before the call, so the action can add or cancel entries without
        // touching the one that is running.
        std::function<void(int error)> action = std::move(_waiting.front().second);
        _waiting.erase(_waiting.begin());
        action(error);
    }
}

std::string NetServiceConnection::daemonName(NSString* dottedName) {
    std::string name = dottedName ? dottedName->UTF8String() : std::string();
    // Drops one dot at most: "local." becomes "local", and a lone dot becomes empty.
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    return name;
}

Ref<NSString> NetServiceConnection::dottedName(const char* daemonName) {
    std::string name = daemonName ? daemonName : "";
    if (name.empty() || name.back() != '.')
        name += '.';
    return NSString::stringWithUTF8String(name);
}
