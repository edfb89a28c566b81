// Flicks, a drag past the edge, a swipe across a row and an Alt-drag pinch, played by xdotool into
// the desktop window on a private Xvfb display in real time. The events the window delivered are
// recorded with their times and played again by the headless host on its virtual clock: the
// delegates hear the same calls and the content comes to rest at the same offsets and scale.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/TestTableSource.h"

namespace {

using Trace = std::vector<std::string>;

// Notes a run of scrolls and zooms as one line, so that how many frames a motion took (which
// differs between a real display and a virtual clock) does not show.
void note(Trace* trace, const std::string& line) {
    const std::string who = line.substr(0, line.find(' ')), what = line.substr(line.find(' ') + 1);
    const bool motion = what == "scroll" || what == "zoom";
    if (motion && !trace->empty() && trace->back() == who + " moves")
        return;
    trace->push_back(motion ? who + " moves" : line);
}

class TracedTableSource : public vorn_test::TestTableSource {
public:
    Trace* out = nullptr;
    void scrollViewDidScroll(UIScrollView*) override { note(out, "table scroll"); }
    void scrollViewWillBeginDragging(UIScrollView*) override { note(out, "table will drag"); }
    void scrollViewDidEndDragging_willDecelerate(UIScrollView*, bool decelerate) override {
        note(out, decelerate ? "table end drag, decelerate" : "table end drag");
    }
    void scrollViewWillBeginDecelerating(UIScrollView*) override { note(out, "table will decelerate"); }
    void scrollViewDidEndDecelerating(UIScrollView*) override { note(out, "table end decelerating"); }
    void tableView_willBeginEditingRowAtIndexPath(UITableView*, NSIndexPath* path) override {
        note(out, "table swiped " + name(path));
    }
};

class TracedZoomDelegate : public UIScrollViewDelegate {
public:
    Trace* out = nullptr;
    UIView* content = nullptr;
    void scrollViewDidScroll(UIScrollView*) override { note(out, "zoomer scroll"); }
    UIView* viewForZoomingInScrollView(UIScrollView*) override { return content; }
    void scrollViewWillBeginZooming_withView(UIScrollView*, UIView*) override { note(out, "zoomer will zoom"); }
    void scrollViewDidZoom(UIScrollView*) override { note(out, "zoomer zoom"); }
    void scrollViewDidEndZooming_withView_atScale(UIScrollView*, UIView*, CGFloat scale) override {
        char line[64];
        std::snprintf(line, sizeof line, "zoomer end zoom %.2f", scale);
        note(out, line);
    }
};

// Hands everything on, keeping the events it was given.
class RecordingBridge : public ApplicationHostBridge {
public:
    using ApplicationHostBridge::ApplicationHostBridge;
    std::vector<HostEvent> events;
    void hostDidReceiveEvent(const HostEvent& event) override {
        events.push_back(event);
        ApplicationHostBridge::hostDidReceiveEvent(event);
    }
};

// A table of a hundred rows at the left, a zooming view at the right.
struct ScrollingApplication {
    ScrollingApplication() {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        source.out = &trace;
        source.commits = true;
        for (int row = 0; row < 100; ++row)
            source.sections.resize(1), source.sections[0].push_back("r" + std::to_string(row));
        table->setDataSource(&source);
        table->setDelegate(&source);
        window->addSubview(table.get());
        zoom.out = &trace;
        zoom.content = content.get();
        content->setBackgroundColor(UIColor::blueColor().get());
        zoomer->addSubview(content.get());
        zoomer->setContentSize(CGSizeMake(368, 500));
        zoomer->setMaximumZoomScale(3);
        zoomer->setDelegate(&zoom);
        window->addSubview(zoomer.get());
    }
    ~ScrollingApplication() {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
        zoomer->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
    }
    std::string finalState() {
        char line[160];
        std::snprintf(line, sizeof line, "table at %.3f, zoomer at %.3f,%.3f scale %.3f, confirmation %s",
                      table->contentOffset().y, zoomer->contentOffset().x, zoomer->contentOffset().y,
                      zoomer->zoomScale(), vorn_test::TestTableSource::name(table->rowShowingDeleteConfirmation()).c_str());
        return line;
    }

    Trace trace;
    Ref<UIApplication> application = make<UIApplication>();
    RecordingBridge bridge{application.get()};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    TracedTableSource source;
    Ref<UITableView> table = make<UITableView>(CGRectMake(0, 0, 384, 1024), UITableViewStylePlain);
    TracedZoomDelegate zoom;
    Ref<UIScrollView> zoomer = make<UIScrollView>(CGRectMake(400, 0, 368, 500));
    Ref<UIView> content = make<UIView>(CGRectMake(0, 0, 368, 500));
};

// xdotool words: a flick is quick moves and a release straight after the last.
std::string xdotoolScript(const std::string& window) {
    std::ostringstream out;
    auto move = [&](int x, int y) { out << " mousemove --window " << window << ' ' << x << ' ' << y; };
    out << "windowfocus --sync " << window;
    // A flick upwards: the content goes down and decelerates.
    move(200, 800);
    out << " mousedown 1";
    for (int y = 770; y >= 500; y -= 30) {
        out << " sleep 0.01";
        move(200, y);
    }
    out << " mouseup 1 sleep 3";
    // A flick downwards past the top: it reaches the top and bounces.
    move(200, 200);
    out << " mousedown 1";
    for (int y = 240; y <= 800; y += 40) {
        out << " sleep 0.01";
        move(200, y);
    }
    out << " mouseup 1 sleep 3";
    // A slow drag down past the top, resting before the release: it springs back.
    move(200, 300);
    out << " mousedown 1";
    for (int y = 320; y <= 420; y += 20) {
        out << " sleep 0.02";
        move(200, y);
    }
    out << " sleep 0.3 mouseup 1 sleep 1.5";
    // A swipe to the left across the second row.
    move(300, 66);
    out << " mousedown 1";
    for (int x = 285; x >= 225; x -= 15) {
        out << " sleep 0.01";
        move(x, 67);
    }
    out << " mouseup 1 sleep 0.5";
    // An Alt-drag on the zooming view: two fingers spreading about (584, 250).
    move(584, 250);
    out << " keydown alt mousedown 1";
    for (int y = 262; y <= 350; y += 8) {
        out << " sleep 0.02";
        move(584, y);
    }
    out << " mouseup 1 keyup alt sleep 1";
    return out.str();
}

class ScrollReplay_Integration : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_desktop.started()) << _desktop.problem(); }

    vorn_test::DesktopSession _desktop{"scroll-replay"};
};

TEST_F(ScrollReplay_Integration, TheDesktopRunAndItsHeadlessReplayHearAndRestAlike) {
    std::vector<HostEvent> recorded;
    Trace desktopTrace;
    std::string desktopState;
    {
        ScrollingApplication app;
        _desktop.play(&app.bridge, xdotoolScript, [&] {
            app.bridge.events.clear();
            app.trace.clear();
        });
        for (const HostEvent& event : app.bridge.events)
            if (event.type == HostEventType::Touch || event.type == HostEventType::Key)
                recorded.push_back(event);
        desktopTrace = app.trace;
        desktopState = app.finalState();
    }
    ASSERT_FALSE(recorded.empty());

    // Every kind of motion happened. Which row the swipe crosses depends on where the bounce before
    // it left the table when the window got it, which a loaded machine delays: any row will do,
    // as long as the replay swipes the same one.
    for (const char* line : {"table will decelerate", "table end decelerating", "table end drag, decelerate",
                             "table swiped ", "zoomer will zoom", "zoomer end zoom 3.00"})
        EXPECT_NE(std::find_if(desktopTrace.begin(), desktopTrace.end(),
                               [&](const std::string& heard) { return heard.starts_with(line); }),
                  desktopTrace.end())
            << line << " in " << testing::PrintToString(desktopTrace);

    ScrollingApplication app;
    HeadlessHost host(&app.bridge, recorded.front().timestamp - 0.5);
    host.advance(0.5);
    app.trace.clear();
    for (const HostEvent& event : recorded) {
        host.advance(event.timestamp - host.clock().now());
        host.send(event);
    }
    host.advance(4);
    EXPECT_EQ(app.trace, desktopTrace);
    EXPECT_EQ(app.finalState(), desktopState);
}

}  // namespace
