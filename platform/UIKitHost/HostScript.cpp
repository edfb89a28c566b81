/*
 * Turns the text of a host script into values: a line into words, and a word into a number, a
 * touch phase or an orientation. The functions keep no state between calls, and each answers
 * nothing for input it cannot read, leaving the error message to its caller.
 */
#include "platform/UIKitHost/HostScript.h"

#include <cmath>
#include <cstdlib>

namespace vorn_host {

// A blank or comment line gives an empty list, which differs from the nothing of an unclosed
// quote. Quotes count only at the start of a word: a"b stays one word, while "a"b gives a and b. A
// pair of quotes with nothing between them gives an empty word.
std::optional<std::vector<std::string>> scriptWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // Only before the first word, so that a colour such as #ff0000 can follow a command.
        if (line[i] == '#' && words.empty())
            break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Takes the next character as it stands, so an escaped quote does not close the
                // word.
                if (c == '\\' && i < line.size())
                    c = line[i++];
                word += c;
            }
            if (!closed)
                return std::nullopt;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

std::optional<double> scriptNumber(const std::string& word) {
    // For an empty word the end check below would hold, and it would pass as 0.
    if (word.empty())
        return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    // Refuses "10px", where parsing stops early, and also "inf", "nan" and values too large for a
    // double.
    if (end != word.c_str() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<UITouchPhase> touchPhaseNamed(const std::string& word) {
    static const std::pair<const char*, UITouchPhase> Names[] = {{"began", UITouchPhaseBegan},
                                                                 {"moved", UITouchPhaseMoved},
                                                                 {"stationary", UITouchPhaseStationary},
                                                                 {"ended", UITouchPhaseEnded},
                                                                 {"cancelled", UITouchPhaseCancelled}};
    // The match is exact, capitals included.
    for (const auto& [name, phase] : Names)
        if (word == name)
            return phase;
    return std::nullopt;
}

std::optional<UIInterfaceOrientation> orientationNamed(const std::string& word) {
    static const std::pair<const char*, UIInterfaceOrientation> Names[] = {
        {"portrait", UIInterfaceOrientationPortrait},
        {"portrait-upside-down", UIInterfaceOrientationPortraitUpsideDown},
        {"landscape-left", UIInterfaceOrientationLandscapeLeft},
        {"landscape-right", UIInterfaceOrientationLandscapeRight}};
    for (const auto& [name, orientation] : Names)
        if (word == name)
            return orientation;
    return std::nullopt;
}

}  // namespace vorn_host
