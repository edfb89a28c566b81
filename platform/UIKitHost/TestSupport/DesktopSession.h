#pragma once
// Plays xdotool commands into the desktop host's window on a private Xvfb display, with the run
// loop running meanwhile in the mode the host asks for, as the application's main loop would.
// Tests that need it fail when the display cannot start; they never skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKitHost/SDLHost.h"
#include "platform/UIKitHost/TestSupport/BareDesktop.h"
#include "platform/UIKitHost/TestSupport/XvfbDisplay.h"

namespace vorn_test {

class DesktopSession {
public:
    explicit DesktopSession(const char* folderName) : _folder(folderName) {
        if (!_display.started())
            return;
        useBareDesktop(_environment, _display.name(), _folder.path("no-bus"));
    }

    bool started() const { return _display.started(); }
    std::string problem() const { return _display.problem(); }

    // Runs the loop until done answers true or the time is over; answers done's last answer.
    static bool runFor(HostDelegate* bridge, double seconds, const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        auto over = [&] { return done() || std::chrono::steady_clock::now() >= deadline; };
        while (!over()) {
            Ref<NSString> mode = bridge->hostRunLoopMode();
            NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
                mode.get(), [&] { return over() || !mode->isEqualToString(bridge->hostRunLoopMode()); },
                NSDate::dateWithTimeIntervalSinceNow(0.05).get());
        }
        return done();
    }

    // Opens the desktop window on the bridge, lets it settle, calls ready, then plays the
    // commands made for the window's number in the background and runs until they are done and
    // what the window system still holds has arrived.
    void play(HostDelegate* bridge, const std::function<std::string(const std::string& window)>& commands,
              const std::function<void()>& ready) {
        playShell(bridge, [&](const std::string& window) { return "xdotool " + commands(window); }, ready);
    }

    // The same with a shell script made for the window's number, run on the display: xdotool
    // and other X tools (xclip) one after the other, for at most the seconds given. The script's
    // last command's status counts; what it wrote on its error output comes with a failure.
    void playShell(HostDelegate* bridge, const std::function<std::string(const std::string& window)>& script,
                   const std::function<void()>& ready, double seconds = 60) {
        SDLHost host(bridge);
        Ref<NSError> error;
        EXPECT_TRUE(host.open_error(&error)) << (error ? error->description()->UTF8String() : "");
        if (!host.isOpen())
            return;
        runFor(bridge, 0.5, [] { return false; });
        ready();
        const std::string status = _folder.path("xdotool-status");
        const std::string errors = _folder.path("xdotool-errors");
        std::remove(status.c_str());
        commandOutput("(export DISPLAY=" + _display.name() + "; " + script(std::to_string(host.nativeWindow())) +
                      "; echo $? > " + status + ".part && mv " + status + ".part " + status + ") >/dev/null 2>" +
                      errors + " &");
        const bool finished = runFor(bridge, seconds, [&] { return std::ifstream(status).good(); });
        auto said = [&] {
            std::ostringstream text;
            text << std::ifstream(errors).rdbuf();
            return text.str();
        };
        EXPECT_TRUE(finished) << "xdotool did not finish: " << said();
        std::string exitStatus;
        std::ifstream(status) >> exitStatus;
        EXPECT_EQ(exitStatus, "0") << "the script on the display failed: " << said();
        runFor(bridge, 0.3, [] { return false; });
        host.close();
    }

    // Shell words that wait until the test has raised the signal of the name, for at most the
    // seconds given, then go on either way (a test that never raises it sees its trace fall
    // short rather than hang). A script waits on the program's state where what it sends next
    // means something else before the program has acted on what came before: a move sent
    // before the press it slides was recognised is a move of a press not yet begun.
    std::string awaitSignal(const std::string& name, double seconds = 10) const {
        const int tries = std::max(1, static_cast<int>(seconds / SignalPoll));
        return "for n in $(seq " + std::to_string(tries) + "); do [ -e " + signalPath(name) +
               " ] && break; sleep " + std::to_string(SignalPoll) + "; done";
    }
    void raiseSignal(const std::string& name) const { std::ofstream(signalPath(name)).put('\n'); }

    // Shell words that press and release the pointer at a point of a screen of the size given (in
    // points), scaled to the window's size in pixels as it is then, and pause for the seconds
    // given; to follow another command with "&&".
    static std::string pressAt(const std::string& window, CGPoint point, CGSize screen, double pause) {
        char words[400];
        std::snprintf(words, sizeof words,
                      " && eval $(xdotool getwindowgeometry --shell %s)"
                      " && xdotool mousemove --window %s $((%d * WIDTH / %d)) $((%d * HEIGHT / %d))"
                      " sleep 0.3 mousedown 1 sleep 0.1 mouseup 1 sleep %g",
                      window.c_str(), window.c_str(), int(point.x), int(screen.width), int(point.y),
                      int(screen.height), pause);
        return words;
    }

private:
    static constexpr double SignalPoll = 0.02;
    std::string signalPath(const std::string& name) const { return _folder.path("signal-" + name); }

    XvfbDisplay _display{1100, 1100};
    TemporaryFolder _folder;
    ScopedEnvironment _environment;
};

}  // namespace vorn_test
