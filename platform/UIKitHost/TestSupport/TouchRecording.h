#pragma once
// For replays of what the desktop window received: a bridge that keeps the touches it hands to
// the application with their times, and a headless script that plays them again, the time
// between them kept.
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

inline std::string touchReplayScript(const std::vector<HostEvent>& touches) {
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

}  // namespace vorn_test
