#pragma once
// The line format of host scripts: words separated by spaces, a word in double quotes may hold
// spaces and the escapes \" and \\; a line whose first word starts with "#" is a comment.
#include <optional>
#include <string>
#include <vector>

#include "platform/Foundation/NSTypes.h"
#include "platform/UIKitHost/HostEvent.h"

namespace vorn_host {

// The words of a line; nothing for an unterminated quote.
std::optional<std::vector<std::string>> scriptWords(const std::string& line);
// A number written in full (no trailing characters), or nothing.
std::optional<double> scriptNumber(const std::string& word);
std::optional<UITouchPhase> touchPhaseNamed(const std::string& word);
std::optional<UIInterfaceOrientation> orientationNamed(const std::string& word);

}  // namespace vorn_host
