#pragma once
// For replays: a bridge that hands everything to the application and keeps the touches it
// handed, with their times, and the headless script that plays those touches again with the
// time between them kept.
#include <sstream>
#include <string>
#include <vector>

#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HostEvent.h"

namespace vorn_test {

class TouchRecordingBridge : public ApplicationHostBridge {
public:
    using ApplicationHostBridge::ApplicationHostBridge;
    std::vector<HostEvent> touches;
    void hostDidReceiveEvent(const HostEvent& event) override {
        if (event.type == HostEventType::Touch)
            touches.push_back(event);
        ApplicationHostBridge::hostDidReceiveEvent(event);
    }
};

// Ends with the given seconds of quiet, for what the last touch set moving to settle.
inline std::string touchReplayScript(const std::vector<HostEvent>& touches, double settle) {
    static const char* const phases[] = {"began", "moved", "stationary", "ended", "cancelled"};
    std::ostringstream out;
    out.precision(17);
    for (size_t i = 0; i < touches.size(); ++i) {
        const HostEvent& e = touches[i];
        if (i > 0 && e.timestamp > touches[i - 1].timestamp)
            out << "advance " << e.timestamp - touches[i - 1].timestamp << '\n';
        out << "touch " << e.touchID << ' ' << phases[e.phase] << ' ' << e.location.x << ' ' << e.location.y << '\n';
    }
    out << "advance " << settle << '\n';
    return out.str();
}

// xdotool words for a click at a point of the window.
inline std::string xdotoolClick(const std::string& window, double x, double y) {
    return " mousemove --window " + window + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) +
           " mousedown 1 sleep 0.1 mouseup 1 sleep 0.4";
}

}  // namespace vorn_test
