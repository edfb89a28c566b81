#pragma once
// What a replay needs: a bridge that keeps the touches the desktop host handed over, with their
// times, and those touches written as a headless script.
#include <sstream>
#include <string>
#include <vector>

#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HostEvent.h"

namespace vorn_test {

// Hands everything to the application, keeping the touches with their times.
class RecordingBridge : public ApplicationHostBridge {
public:
    using ApplicationHostBridge::ApplicationHostBridge;
    std::vector<HostEvent> touches;
    void hostDidReceiveEvent(const HostEvent& event) override {
        if (event.type == HostEventType::Touch)
            touches.push_back(event);
        ApplicationHostBridge::hostDidReceiveEvent(event);
    }
};

// The recorded touches as a headless script, the time between them kept.
inline std::string replayScript(const std::vector<HostEvent>& touches) {
    static const char* const phases[] = {"began", "moved", "stationary", "ended", "cancelled"};
    std::ostringstream out;
    out.precision(17);
    for (size_t i = 0; i < touches.size(); ++i) {
        const HostEvent& e = touches[i];
        if (i > 0 && e.timestamp > touches[i - 1].timestamp)
            out << "advance " << e.timestamp - touches[i - 1].timestamp << '\n';
        out << "touch " << e.touchID << ' ' << phases[e.phase] << ' ' << e.location.x << ' ' << e.location.y << '\n';
    }
    out << "advance 1.5\n";
    return out.str();
}

// xdotool words for a click at a point of the window.
inline std::string xdotoolClick(const std::string& window, double x, double y) {
    return " mousemove --window " + window + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) +
           " mousedown 1 sleep 0.1 mouseup 1 sleep 0.4";
}

}  // namespace vorn_test
