/*
 * Decides by scheme alone whether a URL can be opened, and records those that can. Schemes are
 * lower-cased both when the table is set and when a URL is looked up, so the search compares plain
 * strings: "HTTPS" in a URL finds "https".
 */
#include "platform/UIKit/UIOtherApplications.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowercased(std::string text) {
    // The unsigned char matters: std::tolower is undefined for negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string lowercaseScheme(NSURL* url) {
    // A null URL or one without a scheme gives an empty string, which canOpenURL refuses.
    return lowercased(url && url->scheme() ? url->scheme()->UTF8String() : std::string());
}

}  // namespace

UIOtherApplications::UIOtherApplications() { reset(); }

UIOtherApplications& UIOtherApplications::shared() {
    static UIOtherApplications* const applications = new UIOtherApplications();
    return *applications;
}

void UIOtherApplications::reset() {
    _schemes = {"http", "https", "mailto", "tel", "sms", "maps"};
    _journal.clear();
}

void UIOtherApplications::setSchemes(std::vector<std::string> schemes) {
    for (std::string& scheme : schemes)
        scheme = lowercased(scheme);
    _schemes = std::move(schemes);
}

bool UIOtherApplications::canOpenURL(NSURL* url) const {
    std::string scheme = lowercaseScheme(url);
    return !scheme.empty() && std::find(_schemes.begin(), _schemes.end(), scheme) != _schemes.end();
}

bool UIOtherApplications::openURL(NSURL* url) {
    if (!canOpenURL(url))
        return false;
    _journal.push_back(url);
    return true;
}
