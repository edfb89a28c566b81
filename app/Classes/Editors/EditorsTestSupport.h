#pragma once
// Tests of the editors' cells and controls: a recorder of the actions a target receives, and the
// window point of a view's centre for scripted touches.
#include <string>
#include <vector>

#include "app/TestSupport/AppFixture.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIView.h"

namespace vorn_test {

// Geometry as text, for comparisons that say what they saw: "100x30", "10,20 100x30".
inline std::string number(CGFloat value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}
inline std::string str(CGSize size) { return number(size.width) + "x" + number(size.height); }
inline std::string str(CGRect rect) {
    return number(rect.origin.x) + "," + number(rect.origin.y) + " " + str(rect.size);
}

// The device's idiom while it lives.
class ScopedIdiom {
public:
    explicit ScopedIdiom(UIUserInterfaceIdiom idiom) : _previous(UIDeviceProfile::shared().idiom()) {
        UIDeviceProfile::shared().setIdiom(idiom);
    }
    ~ScopedIdiom() { UIDeviceProfile::shared().setIdiom(_previous); }
    ScopedIdiom(const ScopedIdiom&) = delete;
    ScopedIdiom& operator=(const ScopedIdiom&) = delete;

private:
    UIUserInterfaceIdiom _previous;
};

class EditorsFixture : public AppFixture {
protected:
    // "x y" of the view's centre in the window, after a layout pass.
    std::string at(UIView* view) {
        window->layoutIfNeeded();
        const CGRect bounds = view->bounds();
        const CGPoint point = view->convertPoint_toView(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)),
                                                        window.get());
        return std::to_string(point.x) + " " + std::to_string(point.y);
    }
    void tap(UIView* view) {
        const std::string point = at(view);
        run("touch 1 began " + point + "\ntouch 1 ended " + point);
    }
};

// Records the actions it receives, by name, with their senders.
class ActionRecorder : public NSObject {
    VORN_DECLARE_CLASS(ActionRecorder)
public:
    struct Received {
        std::string action;
        NSObject* sender;
    };
    std::vector<Received> received;
    void first(NSObject* sender) { received.push_back({"first:", sender}); }
    void second(NSObject* sender) { received.push_back({"second:", sender}); }
    void third(NSObject* sender) { received.push_back({"third:", sender}); }
    void pasteActionCell(NSObject* sender) { received.push_back({"pasteActionCell:", sender}); }
    std::vector<std::string> actions() const {
        std::vector<std::string> names;
        for (const Received& r : received)
            names.push_back(r.action);
        return names;
    }
};

}  // namespace vorn_test
