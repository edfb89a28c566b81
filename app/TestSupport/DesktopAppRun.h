#pragma once
// The application in the desktop window under a private X display, and the same input in the
// headless host: one application with its delegate per run, the package made once through the
// first-run screen, frames of the window taken by ImageMagick's import at marks the xdotool
// script leaves. Either the touches the desktop host handed over are replayed headless in the
// same pieces, or steps are played headless first, each press landing where its control lies
// then, and xdotool plays the same presses, turns and typing in the window; after each piece or
// step both runs must tell the same state and draw the same frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/TabbedItemEditor.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UITableView.h"
#include "app/Sync/FirstRunController.h"
#include "app/TestSupport/FirstRunRows.h"
#include "app/TestSupport/NavigationFixture.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/Foundation/NSURL.h"
#include "platform/ImageIO/CGImageDestination.h"
#include "platform/ImageIO/CGImageSource.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/CapturedPicture.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/PacedSignals.h"
#include "platform/UIKitHost/TestSupport/TouchRecording.h"

namespace vorn_test {

using Names = std::vector<std::string>;

inline void sendLaunch(HostDelegate* bridge) {
    HostEvent launch;
    launch.type = HostEventType::Launch;
    bridge->hostDidReceiveEvent(launch);
}

inline CGPoint centreInWindow(UIView* view) {
    const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
    return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
}

// The middle of the table's row, in the window; the origin without a table.
inline CGPoint rowCentreInWindow(UITableView* table, NSInteger section, NSInteger row) {
    if (!table)
        return CGPointZero;
    table->layoutIfNeeded();
    const CGRect rect =
        table->convertRect_toView(table->rectForRowAtIndexPath(indexPathForRow_inSection(row, section).get()), nullptr);
    return CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));
}

// The middle of the current tabbed editor's tab button with the tag; the origin when there is
// no such button.
inline CGPoint editorTabButtonCentre(NSInteger tag) {
    auto* editor = cast<TabbedItemEditor>(ItemEditor::currentItemEditor());
    if (!editor)
        return CGPointZero;
    for (const id& object : *editor->tabButtons())
        if (auto* button = cast<UIButton>(object.get()); button && button->tag() == tag)
            return centreInWindow(button);
    return CGPointZero;
}

// One application with its delegate as the shared one, for the length of a run; the touches
// the host hands it are kept.
struct DesktopAppRun {
    DesktopAppRun() {
        forgetEditorTabs();
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(controller.get());
    }
    ~DesktopAppRun() {
        // The shared action editor outlives the run: its popovers close and it goes back to its
        // first tab.
        if (ItemEditor* editor = ItemEditor::currentItemEditor()) {
            editor->hideNonmodalPopovers(0);
            if (auto* tabbed = cast<TabbedItemEditor>(editor))
                tabbed->selectEditorTabWithTag_animated(1, false);
            editor->dismissEditorAnimated(false);
        }
        forgetEditorTabs();
        if (controller->dataStore())
            controller->_closeDataStore();
        application->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
        // Each run starts on the inbox, as a first open does.
        NavigationFixture::clearPreferences();
    }
    DesktopAppRun(const DesktopAppRun&) = delete;
    // Every run opens the editors on their first tab.
    static void forgetEditorTabs() {
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        Ref<NSArray> keys = defaults->dictionaryRepresentation()->allKeys();
        for (const id& key : *keys)
            if (auto* name = cast<NSString>(key.get()); name && name->hasPrefix(NS("TabbedItemEditor Selected Tab: ")))
                defaults->removeObjectForKey(name);
    }
    DesktopAppRun& operator=(const DesktopAppRun&) = delete;

    bool opened() { return !controller->hasRunningWorkers() && controller->_mainThreadCanUseDatabase(); }
    // The sidebar's stack, then the content's; a run that fell short of opening has neither, which
    // its state tells rather than the test ending on it.
    Names stacks() {
        auto* sidebar = controller->_sidebarContainerViewController();
        UINavigationController* interior = sidebar ? sidebar->interiorNavigationController() : nullptr;
        Names names = interior ? describeStack(interior->viewControllers().get()) : Names{"no sidebar"};
        auto* content = controller->contentViewController();
        for (const std::string& name : content ? describeStack(content->viewControllers().get()) : Names{"none"})
            names.push_back("content " + name);
        return names;
    }
    void waitForWorkers(HeadlessHost& host) {
        while (controller->hasRunningWorkers()) {
            host.advance(0.01);
            std::this_thread::yield();
        }
        host.advance(1);
    }
    // Launched and opened in the headless host, turned on its side when asked.
    void openHeadless(HeadlessHost& host, bool landscape) {
        sendLaunch(&bridge);
        waitForWorkers(host);
        ASSERT_TRUE(opened());
        if (landscape)
            ASSERT_TRUE(host.runScript_baseFolder_error(NS("rotate landscape-left\nadvance 1"), NS("/"), nullptr));
    }

    Ref<UIApplication> application = make<UIApplication>();
    Ref<AppController> controller = make<AppController>();
    PacedRecordingBridge bridge{application.get()};
};

// The package of the container that VORNIX_HOME names, made by "Start without sync" on the
// first-run screen. The preferences these screens keep are cleared first.
inline void makePackageThroughFirstRun() {
    NavigationFixture::clearPreferences();
    DesktopAppRun run;
    HeadlessHost host(&run.bridge, 1000);
    sendLaunch(&run.bridge);
    host.advance(1);
    ASSERT_TRUE(host.runScript_baseFolder_error(
        NSString::stringWithUTF8String(FirstRunRowTapScript(FirstRunController::StartWithoutSyncSection)).get(), NS("/"),
        nullptr));
    run.waitForWorkers(host);
    ASSERT_TRUE(run.opened());
}

// The container's files (the package, its cache, the preferences) copied whole, so that a second
// run starts where the first one did; restoring replaces what the first run left.
inline void copyContainer(const std::string& from, const std::string& to) {
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(to))
        std::filesystem::remove_all(entry.path());
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

// Turns the desktop window on its side (F6) and moves it to the display's corner, where it
// lies whole.
inline std::string landscapeWindowScript(const std::string& window) {
    return "xdotool key --window " + window + " F6 && sleep 1 && xdotool windowmove " + window + " 0 0 && sleep 1";
}

// How long a script waits for one of the program's signals before it goes on without it (the
// run then falls short of its states rather than hanging): a saturated machine runs the program
// several times slower than a quiet one.
constexpr double DesktopSignalLimit = 60;

// Frames of the desktop window: the script takes frame N with import, leaves mark N and waits
// for its answer; a timer of the run loop notices the mark, hands it to the test (which notes the
// state) and answers, so that the script's next input comes after the state was noted. A mark
// left unanswered for DesktopSignalLimit ends the script with a failure that names it: the
// program stopped answering, or the test stopped listening.
class DesktopFrames {
public:
    DesktopFrames(std::string folder, std::function<void(size_t frame)> atMark)
        : _folder(std::move(folder)), _atMark(std::move(atMark)) {
        _timer = NSTimer::timerWithTimeInterval_repeats_block(0.05, true, [this](NSTimer*) { look(); });
        NSRunLoop::currentRunLoop()->addTimer_forMode(_timer.get(), NSRunLoopCommonModes);
    }
    ~DesktopFrames() { _timer->invalidate(); }
    DesktopFrames(const DesktopFrames&) = delete;
    DesktopFrames& operator=(const DesktopFrames&) = delete;

    std::string framePath(size_t frame) const { return _folder + "/frame-" + std::to_string(frame) + ".png"; }
    // Shell words that take the next frame and leave its mark.
    std::string take() {
        const std::string picture = " && import -window $WINDOW png24:" + framePath(_requested);
        return picture + mark();
    }
    // Shell words that leave the next mark without a frame: the test looks at the state (and may
    // leave words for the script to read) before the script goes on.
    std::string mark() {
        const size_t frame = _requested++;
        const std::string answer = answerPath(frame);
        return " && { touch " + markPath(frame) + " && for n in $(seq " + std::to_string(int(DesktopSignalLimit / Poll)) +
               "); do [ -e " + answer + " ] && break; sleep " + std::to_string(Poll) + "; done; [ -e " + answer +
               " ] || { echo 'mark " + std::to_string(frame) + " had no answer within " +
               std::to_string(int(DesktopSignalLimit)) + " s' >&2; false; }; }";
    }
    size_t seen() const { return _seen; }

private:
    static constexpr double Poll = 0.05;
    std::string markPath(size_t frame) const { return _folder + "/mark-" + std::to_string(frame); }
    std::string answerPath(size_t frame) const { return _folder + "/answer-" + std::to_string(frame); }
    void look() {
        while (_seen < _requested && std::filesystem::exists(markPath(_seen))) {
            _atMark(_seen);
            std::ofstream(answerPath(_seen++)).put('\n');
        }
    }

    std::string _folder;
    std::function<void(size_t)> _atMark;
    Ref<NSTimer> _timer;
    size_t _requested = 0;
    size_t _seen = 0;
};

inline Ref<CGImage> readPicture(const std::string& path) { return readCapturedPicture(path); }

// The folder of the temporary folder's "vornix-desktop-frames" that keeps the running test's
// pictures: a folder a test, as tests that run side by side name their steps alike.
inline std::filesystem::path keptFramesFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("outside-a-test");
    return std::filesystem::temp_directory_path() / "vornix-desktop-frames" / name;
}

// The desktop frame against the headless picture of the same moment. On a mismatch the frame,
// the headless picture and their difference are kept in the test's keptFramesFolder(), for a
// look after the test.
inline void expectSameFrame(const std::string& framePath, CGImage* headless, const std::string& what,
                            const vorn_host::GoldenTolerance& tolerance = {}) {
    Ref<CGImage> frame = readPicture(framePath);
    ASSERT_TRUE(frame) << "no capture of the window for " << what;
    const std::filesystem::path kept = keptFramesFolder();
    std::string name = what;
    std::replace(name.begin(), name.end(), ' ', '-');
    std::filesystem::create_directories(kept);
    vorn_host::GoldenResult result =
        vorn_host::comparePictures(frame.get(), headless, "the headless picture", (kept / (name + "-diff.png")).string(),
                                   tolerance);
    if (result.matches)
        return;
    std::filesystem::copy_file(framePath, kept / (name + "-window.png"), std::filesystem::copy_options::overwrite_existing);
    Ref<CGImageDestination> picture = CGImageDestinationCreateWithURL(
        NSURL::fileURLWithPath(NSString::stringWithUTF8String((kept / (name + "-headless.png")).string()).get()).get(),
        NS("public.png"), 1, nullptr);
    CGImageDestinationAddImage(picture.get(), headless, nullptr);
    EXPECT_TRUE(CGImageDestinationFinalize(picture.get()));
    ADD_FAILURE() << what << ": " << result.message << " (the window's and the headless pictures are in " << kept.string()
                  << ")";
}

// The recorded touches played by the headless host in the pieces the desktop frames cut them
// into: after each piece the given quiet, then atFrame with the piece's number.
inline void replayInPieces(HeadlessHost& host, const std::vector<HostEvent>& touches,
                           const std::vector<size_t>& touchesAtFrames, double settle,
                           const std::function<void(size_t frame)>& atFrame) {
    size_t start = 0;
    for (size_t frame = 0; frame < touchesAtFrames.size(); ++frame) {
        const size_t end = std::min(touchesAtFrames[frame], touches.size());
        std::vector<HostEvent> piece(touches.begin() + long(start), touches.begin() + long(end));
        Ref<NSError> error;
        ASSERT_TRUE(host.runScript_baseFolder_error(
            NSString::stringWithUTF8String(touchReplayScript(piece, settle)).get(), nullptr, &error))
            << error->description()->UTF8String();
        atFrame(frame);
        start = end;
    }
}

// One step of a stepped run: a press at a point found in the headless run and held for a
// while, the window turned on its side (F6 in the desktop window), text typed, or a key (its
// name, the same for the desktop host and xdotool: "Return", "End") pressed and let go.
struct DesktopStep {
    enum Kind { Press, Turn, Type, Key };
    std::string name;
    Kind kind = Press;
    std::function<CGPoint(DesktopAppRun&)> where = nullptr;
    double hold = 0.1;
    std::string text = "";
    // The share of the frame's pixels that may differ: more where a caret blinks on the real
    // clock in the window and on the virtual one in the headless host.
    double mismatchedShare = vorn_host::GoldenTolerance().mismatchedShare;
};

inline std::string pointWords(CGPoint point) { return std::to_string(int(point.x)) + " " + std::to_string(int(point.y)); }

// The headless host's script lines of the step, a press landing on the point.
inline std::string headlessStepScript(const DesktopStep& step, CGPoint point) {
    switch (step.kind) {
    case DesktopStep::Turn: return "rotate landscape-left\n";
    case DesktopStep::Type: return "text \"" + step.text + "\"\n";
    case DesktopStep::Key: return "key \"" + step.text + "\" down\nkey \"" + step.text + "\" up\n";
    case DesktopStep::Press: break;
    }
    return "touch 1 began " + pointWords(point) + "\nadvance " + std::to_string(step.hold) + "\ntouch 1 ended " +
           pointWords(point) + "\n";
}

// The shell words that play the same step in the desktop window.
inline std::string windowStepScript(const DesktopStep& step, CGPoint point, const std::string& window) {
    switch (step.kind) {
    case DesktopStep::Turn: return landscapeWindowScript(window);
    case DesktopStep::Type: return "xdotool type --delay 80 '" + step.text + "'";
    case DesktopStep::Key: return "xdotool key " + step.text;
    case DesktopStep::Press: break;
    }
    return "xdotool mousemove --window " + window + " " + pointWords(point) + " mousedown 1 sleep " +
           std::to_string(step.hold) + " mouseup 1";
}

// The same step played in the window of the program of this process, ending once it has settled:
// the quiet that follows it in the headless run, counted on the program's clock from the moment
// the program handled the step's last input. The window turned on its side is moved to the
// display's corner, where it lies whole, once the program has turned it. A press keeps its hold
// on the display's side: a release that waited for the program could come late enough to make
// a tap a long press.
inline std::string pacedWindowStepScript(const DesktopStep& step, CGPoint point, const std::string& window,
                                         double settle, const DesktopSession& session, PacedSignals& pace,
                                         const std::string& id) {
    auto await = [&](const std::string& name) { return " && " + session.awaitSignal(name, DesktopSignalLimit); };
    std::string words = windowStepScript(step, point, window);
    switch (step.kind) {
    case DesktopStep::Turn:
        pace.raiseAfter("turned-" + id, PacedSignals::rotations(), 1, 0);
        pace.raiseAlsoAfter("settled-" + id, settle);
        words = "xdotool key --window " + window + " F6" + await("turned-" + id) + " && xdotool windowmove " + window +
                " 0 0";
        break;
    case DesktopStep::Type:
        pace.raiseAfter("settled-" + id, PacedSignals::typedUnits(),
                        size_t(NSString::stringWithUTF8String(step.text)->length()), settle);
        break;
    case DesktopStep::Key:
        pace.raiseAfter("settled-" + id, PacedSignals::keyReleases(step.text), 1, settle);
        break;
    case DesktopStep::Press:
        pace.raiseAfter("settled-" + id, PacedSignals::touches(UITouchPhaseEnded), 1, settle);
        break;
    }
    return words + await("settled-" + id);
}

// What a stepped run told: a state after each step, the headless pictures.
struct SteppedRun {
    std::vector<Names> states;
    std::vector<Ref<CGImage>> frames;
};

// Plays the steps in the headless host and then in the desktop window, each on the package
// as the first-run screen made it, each followed by the given quiet; compares the states and the
// frames. Answers the headless run's, for the test's own expectations of them.
inline SteppedRun playStepsHeadlessAndInTheWindow(const char* name, const std::vector<DesktopStep>& steps,
                                                 const std::function<Names(DesktopAppRun&)>& stateOf, double settle) {
    SteppedRun headless;
    TemporaryFolder container(std::string(name) + "-home");
    ScopedEnvironment environment;
    environment.set("VORNIX_HOME", container.root().c_str());
    makePackageThroughFirstRun();
    if (::testing::Test::HasFatalFailure())
        return headless;
    TemporaryFolder kept(std::string(name) + "-kept");
    copyContainer(container.root(), kept.root());

    std::vector<CGPoint> points(steps.size());
    {
        DesktopAppRun run;
        HeadlessHost host(&run.bridge, NSDate::date()->timeIntervalSinceReferenceDate());
        run.openHeadless(host, false);
        for (size_t index = 0; index < steps.size(); ++index) {
            const DesktopStep& step = steps[index];
            if (step.kind == DesktopStep::Press)
                points[index] = step.where(run);
            const std::string script = headlessStepScript(step, points[index]);
            Ref<NSError> error;
            EXPECT_TRUE(host.runScript_baseFolder_error(
                NSString::stringWithUTF8String(script + "advance " + std::to_string(settle)).get(), nullptr, &error))
                << step.name << ": " << (error ? error->description()->UTF8String() : "");
            Names state = stateOf(run);
            state.insert(state.begin(), step.name);
            headless.states.push_back(state);
            headless.frames.push_back(host.renderWindow());
        }
    }

    copyContainer(kept.root(), container.root());
    TemporaryFolder frameFolder(std::string(name) + "-frames");
    std::vector<Names> desktopStates;
    {
        DesktopAppRun run;
        DesktopFrames marks(frameFolder.root(), [&](size_t frame) {
            Names state = stateOf(run);
            state.insert(state.begin(), steps[frame].name);
            desktopStates.push_back(state);
        });
        DesktopSession session(name);
        EXPECT_TRUE(session.started()) << session.problem();
        if (!session.started())
            return headless;
        PacedSignals pace(session);
        run.bridge.pace = &pace;
        sendLaunch(&run.bridge);
        session.playShell(
            &run.bridge,
            [&](const std::string& window) {
                std::string script = "WINDOW=" + window + "; xdotool windowfocus --sync " + window;
                for (size_t index = 0; index < steps.size(); ++index)
                    script += " && " +
                              pacedWindowStepScript(steps[index], points[index], window, settle, session, pace,
                                                    std::to_string(index)) +
                              marks.take();
                return script;
            },
            [&] { DesktopSession::runFor(&run.bridge, 30, [&] { return run.opened(); }); },
            double(steps.size()) * DesktopSignalLimit);
        run.bridge.pace = nullptr;
        EXPECT_EQ(marks.seen(), steps.size()) << "every frame was taken";
    }
    EXPECT_EQ(desktopStates, headless.states);
    for (size_t index = 0; index < steps.size() && index < headless.frames.size(); ++index)
        expectSameFrame(frameFolder.path("frame-" + std::to_string(index) + ".png"), headless.frames[index].get(),
                        steps[index].name, {.mismatchedShare = steps[index].mismatchedShare});
    return headless;
}

}  // namespace vorn_test
