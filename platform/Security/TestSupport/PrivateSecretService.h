#pragma once
// A Secret Service for the integration tests of one process: a session message bus of its own
// and a keyring daemon on it whose login collection is unlocked with a test password, started on
// first use and stopped when the process ends. From then on DBUS_SESSION_BUS_ADDRESS names the
// private bus (GLib keeps its first connection to the session bus for the life of the process,
// so the bus is not replaced between tests).
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/Foundation/TestSupport/DaemonCommands.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace vorn_test {

class PrivateSecretService {
public:
    static constexpr const char* password = "keyring-test-password";
    static constexpr const char* collectionPath = "/org/freedesktop/secrets/collection/login";

    static PrivateSecretService& shared() {
        static PrivateSecretService service;
        return service;
    }

    PrivateSecretService() : _home("vornix-keyring") {
        // A bus of our own that can start nothing: a keyring the bus started by activation would
        // take the service's name with a collection nobody unlocked.
        std::string configuration = _home.path("bus.conf");
        std::string passwordFile = _home.path("password");
        if (!writeFile(configuration,
                       "<busconfig><type>session</type><listen>unix:tmpdir=" + _home.root() +
                           "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/></policy></busconfig>\n") ||
            !writeFile(passwordFile, password)) {
            _failure = "cannot write the test bus's configuration";
            return;
        }
        FILE* bus = popen(("dbus-daemon --config-file='" + configuration +
                           "' --fork --print-address=1 --print-pid=1 2>/dev/null").c_str(), "r");
        char address[512] = {};
        int pid = 0;
        if (!bus || !std::fgets(address, sizeof address, bus) || std::fscanf(bus, "%d", &pid) != 1) {
            if (bus)
                pclose(bus);
            _failure = "the session message bus did not start (dbus-daemon --fork)";
            return;
        }
        pclose(bus);
        _busPid = pid;
        std::string text(address);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        _environment.set("DBUS_SESSION_BUS_ADDRESS", text.c_str());

        if (!startKeyring())
            return;
        _ready = true;
    }

    ~PrivateSecretService() {
        // The daemons are not children of this process: wait until each has gone before the
        // folder they write in is removed.
        stopDaemon(_keyringPid);
        stopDaemon(_busPid);
    }

    PrivateSecretService(const PrivateSecretService&) = delete;
    PrivateSecretService& operator=(const PrivateSecretService&) = delete;

    bool ready() const { return _ready; }
    const std::string& failure() const { return _failure; }

    // Locks the login collection over the bus, as the desktop does when the screen locks.
    static bool lockCollection() {
        return runQuietly(busCall(std::string("Lock array:objpath:") + collectionPath)) == 0;
    }

    // Unlocks the login collection for the tests that follow a locking one. Over the bus only a
    // prompt can unlock it, so the keyring starts anew on its stored file with the test password.
    bool unlockCollection() {
        stopDaemon(_keyringPid);
        _keyringPid = 0;
        return startKeyring();
    }

private:
    bool startKeyring() {
        int pid = 0;
        std::string command = "env XDG_RUNTIME_DIR='" + _home.root() + "' XDG_DATA_HOME='" + _home.root() +
                              "' HOME='" + _home.root() +
                              "' gnome-keyring-daemon --foreground --unlock --components=secrets <'" + _home.path("password") +
                              "' >/dev/null 2>&1 & echo $!";
        FILE* keyring = popen(command.c_str(), "r");
        if (!keyring || std::fscanf(keyring, "%d", &pid) != 1) {
            if (keyring)
                pclose(keyring);
            _failure = "gnome-keyring-daemon did not start (is it installed?)";
            return false;
        }
        pclose(keyring);
        _keyringPid = pid;
        if (!waitFor([] { return defaultCollectionExists(); })) {
            _failure = "gnome-keyring-daemon started but its default collection never answered";
            return false;
        }
        return true;
    }

    static void stopDaemon(pid_t pid) {
        if (pid > 0 && kill(pid, SIGTERM) == 0)
            waitFor([pid] { return kill(pid, 0) != 0; });
    }

    static std::string busCall(const std::string& methodAndArguments) {
        return "dbus-send --session --print-reply --reply-timeout=2000 --dest=org.freedesktop.secrets /org/freedesktop/secrets "
               "org.freedesktop.Secret.Service." +
               methodAndArguments;
    }

    static bool defaultCollectionExists() {
        FILE* reply = popen((busCall("ReadAlias string:default") + " 2>/dev/null").c_str(), "r");
        if (!reply)
            return false;
        std::string text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, reply))
            text += buffer;
        pclose(reply);
        return text.find(collectionPath) != std::string::npos;
    }

    static bool writeFile(const std::string& path, const std::string& text) {
        FILE* file = std::fopen(path.c_str(), "w");
        if (!file)
            return false;
        bool written = std::fputs(text.c_str(), file) >= 0;
        return std::fclose(file) == 0 && written;
    }

    TemporaryFolder _home;
    ScopedEnvironment _environment;
    pid_t _busPid = 0;
    pid_t _keyringPid = 0;
    bool _ready = false;
    std::string _failure;
};

// Locks the shared service's login collection until the end of the scope, so that the tests
// after a locking one find it unlocked.
class ScopedCollectionLock {
public:
    ScopedCollectionLock() : _locked(PrivateSecretService::lockCollection()) {}
    ~ScopedCollectionLock() {
        if (_locked && !PrivateSecretService::shared().unlockCollection())
            ADD_FAILURE() << "the login collection could not be unlocked again: "
                          << PrivateSecretService::shared().failure();
    }
    ScopedCollectionLock(const ScopedCollectionLock&) = delete;
    ScopedCollectionLock& operator=(const ScopedCollectionLock&) = delete;

    bool locked() const { return _locked; }

private:
    bool _locked;
};

}  // namespace vorn_test
