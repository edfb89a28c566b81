/*
 * Each controller writes its callbacks as lines of text into a vector it only points to, so the
 * notes of several controllers interleave in the order they were made. The fixture holds that
 * vector, the clock, the application, the window and the controllers; a test drives them, moves
 * time with advance() and compares what taken() hands back and empties. The setup puts only the
 * root controller in the window.
 */
#pragma once
// Controllers that note each callback they hear in a shared trace, and a window that shows them
// on a virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Foundation/VirtualClock.h"
#include "platform/QuartzCore/QuartzCore.h"
#include "platform/UIKit/UIKit.h"

// Notes what it hears as "NAME operation detail".
class ObservedController : public UIViewController {
public:
    ObservedController(std::string name, std::vector<std::string>* trace) : _name(std::move(name)), _trace(trace) {}
    void viewWillAppear(bool animated) override {
        // Noted before the base call, so that anything the base call causes to be noted comes
        // after this line.
        note("willAppear", animated);
        UIViewController::viewWillAppear(animated);
    }
    void viewDidAppear(bool animated) override {
        note("didAppear", animated);
        UIViewController::viewDidAppear(animated);
    }
    void viewWillDisappear(bool animated) override {
        note("willDisappear", animated);
        UIViewController::viewWillDisappear(animated);
    }
    void viewDidDisappear(bool animated) override {
        note("didDisappear", animated);
        UIViewController::viewDidDisappear(animated);
    }
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override {
        return orientation != refused;
    }
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation, NSTimeInterval duration) override {
        // to_string writes six decimals and the first three characters are kept: 0.4 gives "0.4",
        // while 0.35 is cut to "0.3", not rounded.
        note("willRotate " + std::to_string(orientation) + " " + std::to_string(duration).substr(0, 3));
    }
    void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                            NSTimeInterval duration) override {
        note("willAnimateRotation " + std::to_string(orientation) + " " + std::to_string(duration).substr(0, 3));
    }
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation from) override {
        note("didRotate from " + std::to_string(from));
    }
    void willMoveToParentViewController(UIViewController* parent) override {
        note(std::string("willMoveTo ") + (parent ? "parent" : "none"));
    }
    void didMoveToParentViewController(UIViewController* parent) override {
        note(std::string("didMoveTo ") + (parent ? "parent" : "none"));
    }
    void didReceiveMemoryWarning() override {
        note("memoryWarning");
        UIViewController::didReceiveMemoryWarning();
    }
    void viewDidUnload() override { note("didUnload"); }
    UIInterfaceOrientation refused = UIInterfaceOrientationPortraitUpsideDown;

private:
    void note(const std::string& what, bool animated) { note(what + (animated ? " animated" : "")); }
    void note(const std::string& what) { _trace->push_back(_name + " " + what); }
    std::string _name;
    std::vector<std::string>* _trace;
};

struct ControllersInAWindow : testing::Test {
    void SetUp() override {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        window->setRootViewController(root.get());
    }
    // Runs before the fixture's members are destroyed, so the application stops being the shared
    // one while it still exists.
    void TearDown() override { UIApplication::setSharedApplication(nullptr); }
    void advance(NSTimeInterval seconds) {
        clock.advance(seconds);
        // Layers tick once, at the new time: advance(1) on the fresh clock ticks them at 101, with
        // no frames in between.
        CALayer::tickAnimations(clock.now());
    }
    bool inWindow(UIViewController* controller) const {
        // Whether the view is loaded is asked first, because view() in UIKit loads a missing view,
        // which a mere check must not cause.
        return controller->isViewLoaded() && controller->view()->window() == window.get();
    }
    std::vector<std::string> taken() { return std::exchange(trace, {}); }

    VirtualClock clock{100};
    // Declared ahead of the controllers that point to it: members are destroyed in reverse order,
    // so it outlives the fixture's references to them.
    std::vector<std::string> trace;
    Ref<UIApplication> application = make<UIApplication>();
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<ObservedController> root = make<ObservedController>("root", &trace);
    Ref<ObservedController> sheet = make<ObservedController>("sheet", &trace);
    Ref<ObservedController> other = make<ObservedController>("other", &trace);
};

