#pragma once
// Helpers of the UI library's tests: a main bundle whose information a test writes, and the
// alerts the application shows.
#include <fstream>
#include <string>
#include <vector>

#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIWindow.h"

namespace vorn_test {

// A bundle in a temporary folder; use() makes it the main bundle with the information entries
// given as plist XML. The caller restores the main bundle it had.
class FixtureInformationBundle {
public:
    explicit FixtureInformationBundle(const char* name) : _folder(name) {}
    void use(const std::string& entries) {
        std::ofstream(_folder.path("Info.plist")) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                                                  << "<dict>" << entries << "</dict></plist>\n";
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NSString::stringWithUTF8String(_folder.root())));
    }
    TemporaryFolder& folder() { return _folder; }

private:
    TemporaryFolder _folder;
};

// The alerts that show, as "title: message", bottom first; dismissed as they are read.
inline std::vector<std::string> takeShownAlerts() {
    std::vector<std::string> shown;
    UIWindow* window = vorn_uikit::AlertPresenter::shared().window();
    if (!window)
        return shown;
    Ref<NSArray> subviews = window->subviews();
    for (NSObject* object : *subviews) {
        if (auto* alert = cast<UIAlertView>(object)) {
            shown.push_back(std::string(alert->title()->UTF8String()) + ": " +
                            (alert->message() ? alert->message()->UTF8String() : ""));
            alert->dismissWithClickedButtonIndex_animated(0, false);
        }
    }
    return shown;
}

}  // namespace vorn_test
