#pragma once
// Tests of the shell's navigation: an AppController as the application's delegate with its split
// view, sidebar and content controllers made in the fixture's window (no launch, no database),
// and screens that record what they are told.
#include <memory>
#include <string>
#include <vector>

#include "app/Classes/AppController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornSidebarViewController.h"
#include "app/Classes/VornSplitViewController.h"
#include "app/Classes/VornViewController.h"
#include "app/TestSupport/AppFixture.h"
#include "platform/UIKit/UIToolbar.h"

namespace vorn_test {

using Trace = std::vector<std::string>;

// A screen that writes "NAME willAppear 1" and the like into a trace it shares with the test, so
// that what it hears while the fixture's window goes away is still written somewhere.
class TestTraceScreen : public VornViewController, public OutlineUpdating {
public:
    TestTraceScreen(std::string name, std::shared_ptr<Trace> trace) : _name(std::move(name)), _trace(std::move(trace)) {
        setTitle(NSString::stringWithUTF8String(_name).get());
    }
    void viewWillAppear(bool animated) override { record("willAppear", animated); }
    void viewDidAppear(bool animated) override { record("didAppear", animated); }
    void viewWillDisappear(bool animated) override { record("willDisappear", animated); }
    void viewDidDisappear(bool animated) override { record("didDisappear", animated); }
    void updateOutlineWithAnimation(bool animated) override { record("updateOutline", animated); }
    void setEditing_animated(bool editing, bool animated) override {
        VornViewController::setEditing_animated(editing, animated);
        record(editing ? "setEditing" : "endEditing", animated);
    }
    bool showsEditButton() override { return showsEdit; }
    UIToolbar* customToolbar() override { return toolbar.get(); }

    bool showsEdit = false;
    Ref<UIToolbar> toolbar;

private:
    void record(const char* what, bool animated) {
        if (_trace)
            _trace->push_back(_name + " " + what + " " + (animated ? "1" : "0"));
    }
    std::string _name;
    std::shared_ptr<Trace> _trace;
};

class ShellViewsFixture : public AppFixture {
protected:
    explicit ShellViewsFixture(CGFloat scale = 1) : AppFixture(scale) {
        application->setDelegate(app.get());
        app->setWindow(window.get());
        app->_createViewsIfNeeded();
        host.advance(0);
    }
    ~ShellViewsFixture() override { application->setDelegate(nullptr); }

    VornContentViewController* content() const { return app->contentViewController(); }
    VornSidebarViewController* sidebar() const { return app->sidebarViewController(); }
    Ref<TestTraceScreen> screen(const std::string& name) { return make<TestTraceScreen>(name, traceStore); }
    void rotate(const char* orientation) { run(std::string("rotate ") + orientation); }

    Ref<AppController> app = make<AppController>();
    std::shared_ptr<Trace> traceStore = std::make_shared<Trace>();
    Trace& trace = *traceStore;
};

}  // namespace vorn_test
