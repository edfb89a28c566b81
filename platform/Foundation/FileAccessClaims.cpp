/*
 * Keeps one process-wide list of claims in order of arrival and makes each new claim wait until no
 * conflicting claim stands before it. A claim is listed before it starts to wait, so those that
 * come later already yield to it. Its destructor takes the entry off the list and wakes all
 * waiters, and each of them looks through the list again.
 */
#include "platform/Foundation/FileAccessClaims.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>

#include "platform/Foundation/FilePresenterRegistry.h"

namespace FileAccessClaims {

namespace {

struct Entry {
    unsigned long long serial;
    const void* owner;
    std::vector<Item> items;
};

struct Table {
    std::mutex lock;
    std::condition_variable changed;
    std::list<Entry> claims;
    unsigned long long nextSerial = 1;
};

Table& table() {
    // Never destroyed, so a claim released while the process exits still finds the lock and the
    // list.
    static auto* shared = new Table();
    return *shared;
}

bool related(const std::string& a, const std::string& b) {
    return FileCoordinationPathContains(a, b) || FileCoordinationPathContains(b, a);
}

bool conflicts(const Entry& earlier, const Entry& later) {
    if (earlier.owner == later.owner)
        return false;
    for (const Item& a : earlier.items) {
        for (const Item& b : later.items) {
            if ((a.writing || b.writing) && related(a.path, b.path))
                return true;
        }
    }
    return false;
}

}  // namespace

Claim::Claim(const void* owner, std::vector<Item> items) {
    Table& shared = table();
    std::unique_lock guard(shared.lock);
    _serial = shared.nextSerial++;
    shared.claims.push_back({_serial, owner, std::move(items)});
    // A list keeps this reference valid while other claims come and go during the wait.
    const Entry& mine = shared.claims.back();
    shared.changed.wait(guard, [&] {
        for (const Entry& earlier : shared.claims) {
            if (earlier.serial == _serial)
                return true;
            if (conflicts(earlier, mine))
                return false;
        }
        return true;
    });
}

Claim::~Claim() {
    Table& shared = table();
    std::lock_guard guard(shared.lock);
    shared.claims.remove_if([this](const Entry& entry) { return entry.serial == _serial; });
    shared.changed.notify_all();
}

}  // namespace FileAccessClaims
