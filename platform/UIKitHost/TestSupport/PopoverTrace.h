#pragma once
// What popover, alert and sheet tests share: a trace of what delegates and content hear, a
// recording delegate for popovers, and taps at window points.
#include <string>
#include <utility>
#include <vector>

#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

namespace vorn_test {

using Trace = std::vector<std::string>;

class RecordingPopoverDelegate : public UIPopoverControllerDelegate {
public:
    explicit RecordingPopoverDelegate(Trace* trace) : _trace(trace) {}
    bool popoverControllerShouldDismissPopover(UIPopoverController*) override {
        _trace->push_back("should dismiss");
        return allows;
    }
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override {
        _trace->push_back(std::string("did dismiss") + (popover->isPopoverVisible() ? " while visible" : ""));
    }
    bool allows = true;

private:
    Trace* _trace;
};

// A view that notes the touches that begin on it.
class TouchNotingView : public UIView {
public:
    TouchNotingView(CGRect frame, std::string name, Trace* trace) : UIView(frame), _name(std::move(name)), _trace(trace) {}
    void touchesBegan_withEvent(NSSet*, UIEvent*) override { _trace->push_back(_name + " touched"); }

private:
    std::string _name;
    Trace* _trace;
};

struct PopoverFixture : ApplicationFixture {
    explicit PopoverFixture(CGFloat scale = 1) : ApplicationFixture(scale) {}
    void tap(CGFloat x, CGFloat y) {
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        run("touch 1 began " + at + "\ntouch 1 ended " + at + "\nadvance 1\n");
    }
    static CGPoint centreInWindow(UIView* view) {
        const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
        return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    }
    Trace taken() { return std::exchange(trace, {}); }
    Trace trace;
};

}  // namespace vorn_test
