// Calendars picked in the chooser by xdotool in the desktop window on a private Xvfb display;
// the touches the desktop host handed over, played again by the headless host, give the same
// delegate calls and the same choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/EventKit/TestSupport/CalendarStoreFixture.h"
#include "platform/EventKitUI/EKCalendarChooser.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/TouchRecording.h"

using namespace vorn_eventkit;

namespace {

using Trace = std::vector<std::string>;

// Writes one line per delegate call, such as "chose Home Work", so that two runs can be compared
// as plain lists of strings. An empty selection gives just "chose".
struct ChoiceTrace : EKCalendarChooserDelegate {
    Trace trace;
    void calendarChooserSelectionDidChange(EKCalendarChooser* chooser) override {
        std::vector<std::string> titles;
        Ref<NSArray> chosen = chooser->selectedCalendars()->allObjects();
        for (NSObject* object : *chosen)
            titles.push_back(cast<EKCalendar>(object)->title()->UTF8String());
        // The selection is a set without a defined order; sorting makes equal choices give equal
        // lines.
        std::sort(titles.begin(), titles.end());
        std::string line = "chose";
        for (const std::string& title : titles)
            line += " " + title;
        trace.push_back(line);
    }
};

// One complete application showing the chooser, built the same way for the live run and the
// replay. Its members are constructed before the constructor's body runs, and the chooser loads
// its calendars while being constructed, so the store's files must be in place beforehand.
struct ChooserApplication {
    ChooserApplication() {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        chooser->setDelegate(&choices);
        window->setRootViewController(navigation.get());
    }
    // Runs before the members are destroyed, so the shared pointer is cleared while the
    // application still exists, and a second ChooserApplication can then take its place.
    ~ChooserApplication() { UIApplication::setSharedApplication(nullptr); }
    CGPoint centreOfRow(NSInteger index) {
        UITableView* table = chooser->tableView();
        // A null target view converts to the window's coordinates, which the click commands are
        // given in.
        const CGRect frame =
            table->convertRect_toView(table->rectForRowAtIndexPath(indexPathForRow_inSection(index, 0).get()), nullptr);
        return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    }

    // The order of these members matters: the bridge takes the application, the chooser takes the
    // store, and the navigation controller takes the chooser.
    Ref<UIApplication> application = make<UIApplication>();
    vorn_test::TouchRecordingBridge bridge{application.get()};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<EKEventStore> store = make<EKEventStore>();
    // Multiple selection makes a second tap on a row take its choice back, which the test relies
    // on.
    Ref<EKCalendarChooser> chooser = make<EKCalendarChooser>(EKCalendarChooserSelectionStyleMultiple,
                                                             EKCalendarChooserDisplayAllCalendars, store.get());
    Ref<UINavigationController> navigation = make<UINavigationController>(chooser.get());
    ChoiceTrace choices;
};

TEST(CalendarChooserReplay_Integration, CalendarsChosenInTheDesktopWindowAreChosenAgainByTheReplay) {
    // Declared before either application, so both read the same three files from the test's own
    // container.
    vorn_test::CalendarStoreFolder folder;
    for (const char* name : {"Work", "Home", "Sport"})
        folder.writeStoreFile(std::string(name) + ".calendar",
                              NSDictionary::dictionaryWithPairs({{CalendarIdentifierKey, NSString::stringWithUTF8String(name)},
                                                                 {CalendarTitleKey, NSString::stringWithUTF8String(name)}})
                                  .get());
    vorn_test::DesktopSession desktop("chooser-replay");
    ASSERT_TRUE(desktop.started()) << desktop.problem();

    std::vector<HostEvent> recorded;
    Trace live;
    {
        // The inner scope ends the live application before the replay builds its own, which
        // therefore starts with nothing chosen.
        ChooserApplication app;
        desktop.play(
            &app.bridge,
            [&](const std::string& window) {
                std::string commands = "windowfocus --sync " + window;
                // Rows 0, 2 and 0 are Home, Work and Home again: the first two taps add a calendar
                // each and the third removes Home, leaving Work.
                for (NSInteger row : {0, 2, 0}) {
                    const CGPoint centre = app.centreOfRow(row);
                    commands += vorn_test::xdotoolClick(window, centre.x, centre.y);
                }
                return commands;
            },
            [&] { app.bridge.touches.clear(); });
        // Copied out because the bridge and the trace end with this scope.
        recorded = app.bridge.touches;
        live = app.choices.trace;
    }
    // The files sort as Home, Sport, Work.
    EXPECT_EQ(live, (Trace{"chose Home", "chose Home Work", "chose Work"}));

    ChooserApplication app;
    HeadlessHost host(&app.bridge, 1000);
    Ref<NSError> error;
    // The replay gets only the recorded touches, not the row positions, so a lost or misplaced
    // touch shows up as a different trace.
    ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(vorn_test::touchReplayScript(recorded, 1.5)).get(),
                                                nullptr, &error))
        << error->description()->UTF8String();
    EXPECT_EQ(app.choices.trace, live);
}

}  // namespace
