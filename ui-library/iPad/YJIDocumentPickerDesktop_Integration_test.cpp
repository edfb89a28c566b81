// The document picker over 200 documents, walked as a person would in the desktop window under a
// private X display: a drag scrolls the grid, a tap on a document's name opens renaming, a new
// name typed and Return rename the file, and a finger held on a preview starts a drag that
// scrolls the grid near its bottom edge and flies back when dropped over nothing. The headless
// host plays the walk first; xdotool then plays it in the SDL window. Each input goes once the
// program has reached the state the input before led to and rested there on its own clock, so a
// loaded machine delays the walk instead of changing it. What the walk sees is noted as the
// program handles input and draws frames, never by sampling on a timer, and both runs must
// leave the same trace.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "platform/Foundation/Clock.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/TouchRecording.h"
#include "ui-library/iPad/TestSupport/PickerFixture.h"
#include "ui-library/iPad/YJIDocumentPickerDragSession.h"
#include "ui-library/iPad/YJIDocumentRenameViewController.h"

namespace fs = std::filesystem;
using Trace = std::vector<std::string>;

namespace vorn_test {
namespace {

constexpr int DocumentCount = 200;
constexpr const char* Suffix = " draft";
// The longest the walk waits for one state on a loaded machine.
constexpr double StateLimit = 60;

// Hands the application its events and tells the walk after each event and before each frame.
class WalkBridge : public TouchRecordingBridge {
public:
    using TouchRecordingBridge::TouchRecordingBridge;
    std::function<void()> handled;
    void hostDidReceiveEvent(const HostEvent& event) override {
        TouchRecordingBridge::hostDidReceiveEvent(event);
        if (handled)
            handled();
    }
    bool hostWillDrawFrame(NSTimeInterval timestamp) override {
        const bool draws = TouchRecordingBridge::hostWillDrawFrame(timestamp);
        if (handled)
            handled();
        return draws;
    }
};

std::string pointWords(CGPoint point) { return std::to_string(int(point.x)) + " " + std::to_string(int(point.y)); }

CGPoint centreInWindow(UIView* view) {
    const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
    return CGPointMake(std::floor(CGRectGetMidX(frame)), std::floor(CGRectGetMidY(frame)));
}

// The picker's application over a folder of 200 text documents, a minute apart, "Doc 1" the
// newest; and the states the walk goes through.
class PickerWalk {
public:
    PickerWalk() {
        YJIUseSourceTreeResources();
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(controller.get());
        window = make<UIWindow>(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        window->setRootViewController(controller->mainViewController.get());
        controller->mainViewController->view()->setFrame(UIScreen::mainScreen()->applicationFrame());
        for (int n = 1; n <= DocumentCount; ++n) {
            const std::string path = documents.path("Doc " + std::to_string(n) + ".txt");
            document_store_test::writeFile(path, "document " + std::to_string(n));
            document_store_test::setModificationTime(path, 1700000000 - 60 * n);
        }
        store = document_store_test::makeStore(documents.root(), &storeDelegate);
        bridge.handled = [this] { check(); };
    }
    ~PickerWalk() {
        bridge.handled = nullptr;
        if (picker) {
            picker->setDelegate(nullptr);
            controller->mainViewController->setInnerViewController(nullptr);
        }
        application->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
    }

    // Shows the picker once the host runs the program's clock.
    void show() {
        picker = make<YJIDocumentPicker>();
        picker->setDelegate(pickerDelegate.get());
        picker->setDocumentStore(store.get());
        controller->mainViewController->setInnerViewController(picker.get());
    }
    YJIDocumentPickerScrollView* grid() const { return picker->mainScrollView(); }
    TQSDocumentStoreFileItem* item(NSUInteger index) const {
        return cast<TQSDocumentStoreFileItem>(grid()->sortedItems()->objectAtIndex(index));
    }
    YJIDocumentPickerFileItemView* tile(NSUInteger index) const { return grid()->fileItemViewForFileItem(item(index)); }
    CGRect gridInWindow() const { return grid()->convertRect_toView(grid()->bounds(), nullptr); }
    // The first document whose whole cell shows.
    NSUInteger firstWholeItem() const {
        const CGRect visible = grid()->bounds();
        for (NSUInteger index = 0; index < grid()->sortedItems()->count(); ++index)
            if (CGRectContainsRect(visible, grid()->frameForItem(item(index))))
                return index;
        return 0;
    }

    // Waits, in the order declared, for a state to hold for the seconds given on the program's
    // clock; then notes what seen answers (when given) and raises the signal of the name.
    void await(std::string name, std::function<bool()> reached, double rest, std::function<std::string()> seen = {}) {
        _milestones.push_back({std::move(name), std::move(reached), rest, std::move(seen), std::nullopt});
    }
    bool met(const std::string& name) const { return _met.count(name) > 0; }
    std::function<void(const std::string&)> raise = [](const std::string&) {};

    // Whether the grid still shows the tiles it made for its first screen, and only those.
    bool tilesReused() const {
        std::set<NSObject*> pools;
        for (NSArray* pool : {grid()->fileItemViews(), grid()->groupItemViews()})
            for (NSObject* tile : *pool)
                pools.insert(tile);
        if (pools != _firstTiles)
            return false;
        // A drag's copies of its tiles ride over the grid.
        if (YJIDocumentPickerDragSession* session = picker->dragSession())
            for (const auto& copy : session->fileItemViews())
                pools.insert(copy.get());
        Ref<NSArray> subviews = grid()->subviews();
        for (NSObject* view : *subviews)
            if (cast<YJIDocumentPickerItemView>(view) && !pools.count(view))
                return false;
        return true;
    }
    void keepFirstTiles() {
        for (NSArray* pool : {grid()->fileItemViews(), grid()->groupItemViews()})
            for (NSObject* tile : *pool)
                _firstTiles.insert(tile);
    }

    // Where each press the program handled began, in whole points.
    std::vector<std::string> presses() const {
        std::vector<std::string> points;
        for (const HostEvent& touch : bridge.touches)
            if (touch.phase == UITouchPhaseBegan)
                points.push_back(pointWords(touch.location));
        return points;
    }

    // What the run leaves: the trace, and the folder's names as Python lists them.
    Trace outcome() {
        Trace all = trace;
        all.push_back("folder: " + commandOutput("python3 -c \"import os, sys; names = os.listdir(sys.argv[1]); "
                                                 "print(len(names), sorted(n for n in names if 'draft' in n))\" '" +
                                                 documents.root() + "' | tr -d '\\n'"));
        return all;
    }

    Ref<UIApplication> application = make<UIApplication>();
    WalkBridge bridge{application.get()};
    Ref<TestPickerAppController> controller = make<TestPickerAppController>();
    Ref<UIWindow> window;
    TemporaryFolder documents{"picker-walk-documents"};
    PickerStoreDelegate storeDelegate;
    Ref<TQSDocumentStore> store;
    Ref<YJIDocumentPicker> picker;
    Ref<TestPickerDelegate> pickerDelegate = make<TestPickerDelegate>();
    Trace trace;

private:
    struct Milestone {
        std::string name;
        std::function<bool()> reached;
        double rest;
        std::function<std::string()> seen;
        std::optional<NSTimeInterval> since;
    };

    // Renaming and dragging as the picker shows them; the name renamed is the one the screen
    // opened with.
    std::string shownState() {
        if (!picker)
            return "";
        std::string state = "browsing";
        if (YJIDocumentRenameViewController* rename = picker->renameController()) {
            if (_renaming.empty())
                _renaming = rename->fileItem()->name()->UTF8String();
            state = "renaming " + _renaming;
        } else {
            _renaming.clear();
        }
        if (YJIDocumentPickerDragSession* session = picker->dragSession()) {
            state = "dragging";
            for (NSObject* item : *session->fileItems())
                state += std::string(" ") + cast<TQSDocumentStoreItem>(item)->name()->UTF8String();
            if (session->isAutoscrolling())
                state += ", autoscrolling";
        }
        return state;
    }

    void check() {
        const std::string state = shownState();
        if (!state.empty() && state != _last) {
            trace.push_back(state);
            _last = state;
        }
        while (!_milestones.empty()) {
            Milestone& next = _milestones.front();
            if (!next.reached()) {
                next.since.reset();
                return;
            }
            if (!next.since)
                next.since = Clock::now();
            if (Clock::now() < *next.since + next.rest)
                return;
            if (next.seen)
                trace.push_back(next.seen());
            _met.insert(next.name);
            raise(next.name);
            _milestones.pop_front();
        }
    }

    std::deque<Milestone> _milestones;
    std::set<std::string> _met;
    std::set<NSObject*> _firstTiles;
    std::string _last;
    std::string _renaming;
};

// Where the walk presses, found in the headless run.
struct WalkPoints {
    CGPoint scrollFrom{}, scrollTo{};
    int scrollSteps = 10;
    CGPoint name{}, preview{}, nearBottom{}, besideTiles{};
    std::string renamed, typed;
    CGPoint scrollStep(int step) const {
        return CGPointMake(scrollFrom.x, scrollFrom.y + (scrollTo.y - scrollFrom.y) * step / scrollSteps);
    }
};

// The states each input leads to, the same in both runs.
void awaitTheWalk(PickerWalk& walk, const WalkPoints& points, const std::function<void()>& scrolled) {
    auto lastTouchIs = [&walk](UITouchPhase phase, CGPoint at) {
        const std::vector<HostEvent>& touches = walk.bridge.touches;
        return !touches.empty() && touches.back().phase == phase && int(touches.back().location.x) == int(at.x) &&
               int(touches.back().location.y) == int(at.y);
    };
    auto idle = [&walk] { return !walk.grid()->isDragging() && !walk.grid()->isDecelerating(); };
    walk.await(
        "shown",
        [&walk] {
            return walk.picker && walk.grid()->items()->count() == NSUInteger(DocumentCount) &&
                   walk.grid()->itemsBeingAdded()->count() == 0 && walk.tile(0) && !walk.tile(0)->isHidden();
        },
        1,
        [&walk] {
            walk.keepFirstTiles();
            return "the grid shows " + std::to_string(walk.grid()->items()->count()) + " documents from " +
                   walk.item(0)->name()->UTF8String() + " at " + std::to_string(int(walk.grid()->contentOffset().y));
        });
    // The finger rests before it lifts: the grid keeps the offset the drag left, without a throw.
    // A throw goes as far as the speed the program measures, and a busy program reads the moves
    // late; the desktop's grid would then come to rest elsewhere than the headless one, and the
    // name the walk taps next would not be under the pointer.
    walk.await("moved", [lastTouchIs, &points] { return lastTouchIs(UITouchPhaseMoved, points.scrollTo); }, 0.3);
    walk.await(
        "scrolled", [lastTouchIs, idle, &points] { return lastTouchIs(UITouchPhaseEnded, points.scrollTo) && idle(); },
        0.5, [&walk, scrolled] {
        scrolled();
        return "scrolled to " + std::to_string(int(walk.grid()->contentOffset().y)) + ", first whole document " +
               walk.item(walk.firstWholeItem())->name()->UTF8String() +
               (walk.tilesReused() ? ", on the first screen's tiles" : ", on new tiles");
    });
    walk.await(
        "renaming",
        [&walk] {
            YJIDocumentRenameViewController* rename = walk.picker->renameController();
            return rename && rename->nameTextField()->isEditing();
        },
        1,
        [&walk] {
            return std::string("the field holds ") + walk.picker->renameController()->nameTextField()->text()->UTF8String();
        });
    walk.await(
        "typed",
        [&walk, &points] {
            YJIDocumentRenameViewController* rename = walk.picker->renameController();
            Ref<NSString> typed = NSString::stringWithUTF8String(points.typed);
            return rename && rename->nameTextField()->text()->isEqualToString(typed.get());
        },
        0.2);
    walk.await(
        "renamed",
        [&walk, &points] {
            return !walk.picker->renameController() && fs::exists(walk.documents.path(points.typed + ".txt"));
        },
        1,
        [&walk, &points] {
            TQSDocumentStoreFileItem* renamed =
                document_store_test::itemAt(walk.store.get(), walk.documents.path(points.typed + ".txt"));
            YJIDocumentPickerFileItemView* tile = renamed ? walk.grid()->fileItemViewForFileItem(renamed) : nullptr;
            return std::string("its tile shows ") + (tile ? tile->nameAndDateView()->name()->UTF8String() : "nothing");
        });
    auto dragOffset = std::make_shared<CGFloat>(0);
    walk.await("dragging", [&walk] { return walk.picker->dragSession() != nullptr; }, 0.1, [&walk, dragOffset] {
        *dragOffset = walk.grid()->contentOffset().y;
        return "the drag began";
    });
    walk.await(
        "autoscrolled",
        [&walk, dragOffset] {
            YJIDocumentPickerDragSession* session = walk.picker->dragSession();
            return session && session->isAutoscrolling() && walk.grid()->contentOffset().y >= *dragOffset + 300;
        },
        0, [&walk] { return walk.tilesReused() ? "the grid scrolled on under the finger on the same tiles" : "new tiles"; });
    walk.await(
        "stopped",
        [&walk] { return walk.picker->dragSession() && !walk.picker->dragSession()->isAutoscrolling(); }, 0.3);
    walk.await("dropped", [&walk] { return !walk.picker->dragSession(); }, 0.5, [&walk] {
        return std::string("dropped over nothing") + (walk.picker->isEditing() ? ", editing" : "") +
               (walk.tilesReused() ? ", on the same tiles" : ", on new tiles");
    });
}

TEST(PickerDesktop_Integration, ScrollingRenamingAndDraggingInTheWindowLeaveTheHeadlessTrace) {
    WalkPoints points;
    Trace headless;
    std::vector<std::string> headlessPresses;
    {
        PickerWalk walk;
        HeadlessHost host(&walk.bridge, 1000);
        walk.show();
        auto play = [&](const std::string& script) {
            Ref<NSError> error;
            ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(), nullptr, &error))
                << error->description()->UTF8String();
        };
        // The store renames and scans on queues of its own: each frame waits a moment for them.
        auto until = [&](const std::string& milestone) {
            for (int frame = 0; frame < 60 * StateLimit && !walk.met(milestone); ++frame) {
                host.advance(1.0 / 60);
                spinRunLoopUntil([&] { return walk.met(milestone); }, 0.005);
            }
            return walk.met(milestone);
        };
        // Found once the grid shows: the scroll starts in the gap between the first two
        // columns, clear of every tile, and moves up 600 points.
        awaitTheWalk(walk, points, [&] {
            const NSUInteger renamed = walk.firstWholeItem();
            points.renamed = walk.item(renamed)->name()->UTF8String();
            points.typed = points.renamed + Suffix;
            points.name = centreInWindow(walk.tile(renamed)->nameAndDateView());
            points.preview = centreInWindow(walk.tile(renamed + 1)->previewView());
            const CGRect area = walk.gridInWindow();
            points.nearBottom = CGPointMake(points.preview.x, CGRectGetMaxY(area) - 20);
            points.besideTiles = CGPointMake(CGRectGetMinX(area) + 5, std::floor(CGRectGetMidY(area)));
        });
        ASSERT_TRUE(until("shown")) << ::testing::PrintToString(walk.trace);
        const CGRect area = walk.gridInWindow();
        const CGRect first = walk.grid()->convertRect_toView(walk.grid()->frameForItem(walk.item(0)), nullptr);
        const CGRect second = walk.grid()->convertRect_toView(walk.grid()->frameForItem(walk.item(1)), nullptr);
        points.scrollFrom = CGPointMake(std::floor((CGRectGetMaxX(first) + CGRectGetMinX(second)) / 2), CGRectGetMaxY(area) - 100);
        points.scrollTo = CGPointMake(points.scrollFrom.x, points.scrollFrom.y - 600);

        std::string scroll = "touch 1 began " + pointWords(points.scrollFrom);
        for (int step = 1; step <= points.scrollSteps; ++step)
            scroll += "\nadvance 0.02\ntouch 1 moved " + pointWords(points.scrollStep(step));
        play(scroll);
        ASSERT_TRUE(until("moved"));
        play("touch 1 ended " + pointWords(points.scrollTo));
        ASSERT_TRUE(until("scrolled")) << ::testing::PrintToString(walk.trace);
        play("touch 1 began " + pointWords(points.name) + "\nadvance 0.1\ntouch 1 ended " + pointWords(points.name));
        ASSERT_TRUE(until("renaming")) << ::testing::PrintToString(walk.trace);
        play("text " + scriptQuoted(Suffix));
        ASSERT_TRUE(until("typed")) << ::testing::PrintToString(walk.trace);
        play("key Return down\nkey Return up");
        ASSERT_TRUE(until("renamed")) << ::testing::PrintToString(walk.trace);
        play("touch 1 began " + pointWords(points.preview));
        ASSERT_TRUE(until("dragging")) << ::testing::PrintToString(walk.trace);
        play("touch 1 moved " + pointWords(points.nearBottom));
        ASSERT_TRUE(until("autoscrolled")) << ::testing::PrintToString(walk.trace);
        play("touch 1 moved " + pointWords(points.besideTiles));
        ASSERT_TRUE(until("stopped")) << ::testing::PrintToString(walk.trace);
        play("touch 1 ended " + pointWords(points.besideTiles));
        ASSERT_TRUE(until("dropped")) << ::testing::PrintToString(walk.trace);
        headless = walk.outcome();
        headlessPresses = walk.presses();
    }
    EXPECT_EQ(headless, (Trace{"browsing", "the grid shows 200 documents from Doc 1 at 0",
                               "scrolled to 540, first whole document Doc 7, on the first screen's tiles", "renaming Doc 7",
                               "the field holds Doc 7", "browsing", "its tile shows Doc 7 draft", "dragging Doc 8",
                               "the drag began", "dragging Doc 8, autoscrolling",
                               "the grid scrolled on under the finger on the same tiles", "dragging Doc 8", "browsing",
                               "dropped over nothing, editing, on the same tiles", "folder: 200 ['Doc 7 draft.txt']"}));

    Trace desktop;
    {
        DesktopSession session("picker-walk-desktop");
        ASSERT_TRUE(session.started()) << session.problem();
        PickerWalk walk;
        walk.raise = [&session](const std::string& name) { session.raiseSignal(name); };
        awaitTheWalk(walk, points, [] {});
        session.playShell(
            &walk.bridge,
            [&](const std::string& window) {
                auto await = [&](const std::string& name) { return " && " + session.awaitSignal(name, StateLimit); };
                auto move = [&](CGPoint at) { return " mousemove --window " + window + " " + pointWords(at); };
                std::string scroll = "xdotool" + move(points.scrollFrom) + " mousedown 1";
                for (int step = 1; step <= points.scrollSteps; ++step)
                    scroll += " sleep 0.02" + move(points.scrollStep(step));
                return "xdotool windowfocus --sync " + window + await("shown") + " && " + scroll + await("moved") +
                       " && xdotool mouseup 1" + await("scrolled") + " && xdotool" + move(points.name) +
                       " mousedown 1 sleep 0.1 mouseup 1" + await("renaming") + " && xdotool type --delay 40 '" + Suffix +
                       "'" + await("typed") + " && xdotool key Return" + await("renamed") + " && xdotool" +
                       move(points.preview) + " mousedown 1" + await("dragging") + " && xdotool" + move(points.nearBottom) +
                       await("autoscrolled") + " && xdotool" + move(points.besideTiles) + await("stopped") +
                       " && xdotool mouseup 1" + await("dropped");
            },
            [&] { walk.show(); }, 10 * StateLimit);
        desktop = walk.outcome();
        EXPECT_EQ(walk.presses(), headlessPresses) << "the window's presses land where the headless ones did";
    }
    EXPECT_EQ(desktop, headless);
}

}  // namespace
}  // namespace vorn_test
