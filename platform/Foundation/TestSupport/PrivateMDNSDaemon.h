#pragma once
// The mDNS daemon for one integration test. When none answers, it starts a system message bus
// (unless one answers) and the daemon, and stops what it started when it goes away. Test
// processes take turns through a lock file, so that one never stops a daemon another uses.
// Starting needs root, as the daemon serves the whole machine.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/Foundation/TestSupport/DaemonCommands.h"

namespace vorn_test {

class PrivateMDNSDaemon {
public:
    PrivateMDNSDaemon() {
        _lock = open("/tmp/vornix-mdns-daemon.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (_lock < 0 || flock(_lock, LOCK_EX) != 0) {
            _failure = "cannot take the lock file /tmp/vornix-mdns-daemon.lock";
            return;
        }
        if (daemonAnswers()) {
            _ready = true;
            return;
        }
        if (!busAnswers() && !startBus())
            return;
        if (runQuietly("avahi-daemon --no-drop-root --no-chroot -D") != 0) {
            _failure = "avahi-daemon did not start (is it installed, and does the test run as root?)";
            return;
        }
        _startedDaemon = true;
        if (!waitFor([] { return daemonAnswers(); })) {
            _failure = "avahi-daemon started but never answered avahi-daemon --check";
            return;
        }
        _ready = true;
    }

    ~PrivateMDNSDaemon() {
        if (_startedDaemon) {
            runQuietly("avahi-daemon -k");
            waitFor([] { return !daemonAnswers(); });
        }
        if (_busPid > 0)
            kill(_busPid, SIGTERM);
        if (_lock >= 0)
            close(_lock);
    }

    PrivateMDNSDaemon(const PrivateMDNSDaemon&) = delete;
    PrivateMDNSDaemon& operator=(const PrivateMDNSDaemon&) = delete;

    bool ready() const { return _ready; }
    const std::string& failure() const { return _failure; }

private:
    static bool daemonAnswers() { return runQuietly("avahi-daemon --check") == 0; }

    static bool busAnswers() {
        return runQuietly("dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                          "org.freedesktop.DBus.GetId") == 0;
    }

    bool startBus() {
        mkdir("/run/dbus", 0755);
        // A bus that died leaves its pid file behind, and a new bus refuses to start over it.
        unlink("/run/dbus/pid");
        FILE* output = popen("dbus-daemon --system --fork --print-pid 2>/dev/null", "r");
        if (!output) {
            _failure = "cannot run dbus-daemon";
            return false;
        }
        int pid = 0;
        if (std::fscanf(output, "%d", &pid) != 1)
            pid = 0;
        pclose(output);
        if (pid <= 0 || !waitFor([] { return busAnswers(); })) {
            _failure = "the system message bus did not start (dbus-daemon --system --fork --print-pid)";
            return false;
        }
        _busPid = pid;
        return true;
    }

    int _lock = -1;
    bool _ready = false;
    bool _startedDaemon = false;
    pid_t _busPid = 0;
    std::string _failure;
};

// One daemon for the rest of the test program, for suites that keep a connection to it or objects
// that live for the process: two daemons of one program would wait for each other's lock.
inline PrivateMDNSDaemon& sharedMDNSDaemon() {
    static PrivateMDNSDaemon running;
    return running;
}

}  // namespace vorn_test
