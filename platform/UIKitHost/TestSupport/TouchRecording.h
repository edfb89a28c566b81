#pragma once
// For replays: a bridge that hands everything to the application and keeps the touches it
// handed, with their times, and the headless script that plays recorded input again with the
// time between events kept.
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

// A script's quoted text: quotes and backslashes escaped.
inline std::string scriptQuoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The touches, keys, texts and marked texts as a headless script, the time between them kept;
// ends with the given seconds of quiet, for what the last input set moving to settle.
inline std::string inputReplayScript(const std::vector<HostEvent>& input, double settle) {
    static const char* const phases[] = {"began", "moved", "stationary", "ended", "cancelled"};
    std::ostringstream out;
    out.precision(17);
    for (size_t i = 0; i < input.size(); ++i) {
        const HostEvent& e = input[i];
        if (i > 0 && e.timestamp > input[i - 1].timestamp)
            out << "advance " << e.timestamp - input[i - 1].timestamp << '\n';
        switch (e.type) {
        case HostEventType::Touch:
            out << "touch " << e.touchID << ' ' << phases[e.phase] << ' ' << e.location.x << ' ' << e.location.y << '\n';
            break;
        case HostEventType::Key: out << "key " << scriptQuoted(e.key) << (e.keyDown ? " down" : " up") << '\n'; break;
        case HostEventType::Text: out << "text " << scriptQuoted(e.text->UTF8String()) << '\n'; break;
        case HostEventType::MarkedText:
            out << "marked " << scriptQuoted(e.text->UTF8String()) << ' ' << e.markedSelection.location << ' '
                << e.markedSelection.length << '\n';
            break;
        default: break;
        }
    }
    out << "advance " << settle << '\n';
    return out.str();
}

inline std::string touchReplayScript(const std::vector<HostEvent>& touches, double settle) {
    return inputReplayScript(touches, settle);
}

// xdotool words for a click at a point of the window.
inline std::string xdotoolClick(const std::string& window, double x, double y) {
    return " mousemove --window " + window + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) +
           " mousedown 1 sleep 0.1 mouseup 1 sleep 0.4";
}

}  // namespace vorn_test
