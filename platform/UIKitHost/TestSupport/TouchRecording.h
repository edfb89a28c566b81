#pragma once
// For replays: a bridge that hands everything to the application and keeps the touches it
// handed, with their times, and the headless script that plays those touches again with the
// time between them kept.
#include <sstream>
#include <string>
#include <vector>

#include "platform/UIKitHost/ApplicationHostBridge.h"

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

}  // namespace vorn_test
