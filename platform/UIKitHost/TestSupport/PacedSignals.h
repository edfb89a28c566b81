#pragma once
// Signals a desktop script waits on instead of sleeping, raised on the program's own clock: each
// once the program has handled the events it waits for and the given seconds have passed since
// it finished handling the last of them (what an input starts, a screen built, may take a loaded
// machine seconds), at the display frame after the one that reached that moment, so that a
// capture of the window taken on the signal shows what that frame drew. A loaded machine that
// reads input late, runs animations late or draws late then delays the script instead of
// letting it send the next input, or take a picture, too early.
#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/Foundation/Clock.h"
#include "platform/UIKitHost/HostEvent.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/TouchRecording.h"

namespace vorn_test {

class PacedSignals {
public:
    // How far an event takes a wait: 0 for events it does not wait for.
    using Counter = std::function<size_t(const HostEvent&)>;

    explicit PacedSignals(const DesktopSession& session) : _session(session) {}

    // Raises the signal of the name once events have counted to count and seconds have passed
    // since the program finished handling the event that reached it. Waits are met in the order they were asked for: an event
    // counts only for the first wait not yet met.
    void raiseAfter(std::string name, Counter counter, size_t count, double seconds) {
        _waits.push_back({std::move(name), std::move(counter), count, seconds, 0, std::nullopt, false});
    }
    // Raises the signal of the name the seconds after the event that met the wait asked for just
    // before was handled.
    void raiseAlsoAfter(std::string name, double seconds) {
        _waits.push_back({std::move(name), nullptr, 0, seconds, 0, std::nullopt, false});
    }

    // The event, once the program has handled it at the time given.
    void heard(const HostEvent& event, NSTimeInterval handled) {
        auto wait = std::find_if(_waits.begin(), _waits.end(), [](const Wait& each) { return !each.due; });
        if (wait == _waits.end() || !wait->counter || (wait->counted += wait->counter(event)) < wait->count)
            return;
        do
            wait->due = handled + wait->seconds;
        while (++wait != _waits.end() && !wait->counter);
    }

    // At each display frame, before it is drawn.
    void frame(NSTimeInterval now) {
        while (!_waits.empty() && _waits.front().due) {
            Wait& wait = _waits.front();
            if (!wait.drawn) {
                // This frame draws the moment; the next one finds it on the screen.
                wait.drawn = now >= *wait.due;
                return;
            }
            _session.raiseSignal(wait.name);
            _waits.pop_front();
        }
    }

    // Counters of the usual waits.
    static Counter touches(UITouchPhase phase) {
        return [phase](const HostEvent& event) { return event.type == HostEventType::Touch && event.phase == phase; };
    }
    static Counter rotations() {
        return [](const HostEvent& event) { return event.type == HostEventType::Rotate; };
    }
    // Text typed, by its UTF-16 units: a window system may hand several keys' text at once.
    static Counter typedUnits() {
        return [](const HostEvent& event) {
            return event.type == HostEventType::Text && event.text ? size_t(event.text->length()) : size_t(0);
        };
    }
    static Counter keyReleases(std::string key) {
        return [key](const HostEvent& event) {
            return event.type == HostEventType::Key && !event.keyDown && event.key == key;
        };
    }

private:
    struct Wait {
        std::string name;
        Counter counter;
        size_t count;
        double seconds;
        size_t counted = 0;
        std::optional<NSTimeInterval> due;
        bool drawn = false;
    };

    const DesktopSession& _session;
    std::deque<Wait> _waits;
};

// A recording bridge that tells the paced signals what the program handled and each frame.
class PacedRecordingBridge : public TouchRecordingBridge {
public:
    using TouchRecordingBridge::TouchRecordingBridge;
    PacedSignals* pace = nullptr;

    void hostDidReceiveEvent(const HostEvent& event) override {
        TouchRecordingBridge::hostDidReceiveEvent(event);
        if (pace)
            pace->heard(event, Clock::now());
    }
    bool hostWillDrawFrame(NSTimeInterval timestamp) override {
        const bool draws = TouchRecordingBridge::hostWillDrawFrame(timestamp);
        if (pace)
            pace->frame(timestamp);
        return draws;
    }
};

}  // namespace vorn_test
