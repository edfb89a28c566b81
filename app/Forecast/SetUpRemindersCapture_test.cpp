// The reminders capture settings screen over the reminders store stand-in: which rows and header
// texts it shows for the lists, the choice and the access the device's owner gave, the access
// request of the first switch-on, what leaving the screen and "Learn More" ask of the delegate,
// and the screen as the Settings screen pushes it.
#include "app/Forecast/SetUpRemindersCapture.h"

#include <algorithm>
#include <cstdlib>

#include "app/Forecast/TQMEventKitToInbox.h"
#include "app/Forecast/TestSupport/ForecastStoreTest.h"
#include "app/Sync/SetUpInformativeHeaderFooterView.h"
#include "app/TestSupport/AppFixture.h"
#include "app/TestSupport/SettingsFixture.h"
#include "platform/EventKit/EKEventStore.h"
#include "platform/EventKit/TestSupport/CalendarStoreFixture.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UISwitch.h"
#include "platform/UIKit/UITableViewCell.h"

using namespace vorn_eventkit;

namespace {

using Lines = std::vector<std::string>;

std::string stringText(NSString* string) { return string ? string->UTF8String() : ""; }

// The reminders store's settings and lists, written as the device's owner and other programs do.
struct RemindersStore {
    explicit RemindersStore(vorn_test::CalendarStoreFolder& folder) : folder(folder) {}

    // status: the access given to reminders, -1 for none asked yet; answer: the owner's answer
    // when asked.
    void settings(int status, bool answer = true) {
        // A status below 0 leaves the authorization key out altogether, which is how the file says
        // that access was never asked for; the answer and the default list are written in either
        // case.
        Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
        if (status >= 0)
            values->setObject_forKey(NSNumber::numberWithInt(status), ReminderAuthorizationKey);
        values->setObject_forKey(NSNumber::numberWithBool(answer), AccessRequestAnswerKey);
        // The default is named by identifier and need not exist: the case without lists still
        // points at "reminders".
        values->setObject_forKey(NS("reminders"), DefaultReminderCalendarKey);
        folder.writeStoreFile("Settings.plist", values);
    }
    void list(const char* identifier, const char* title) {
        // One file per list, named after the identifier, so the three lists of threeLists() stand
        // side by side.
        folder.writeStoreFile(std::string(identifier) + ".calendar",
                              NSDictionary::dictionaryWithPairs(
                                  {{CalendarIdentifierKey, NSString::stringWithUTF8String(identifier)},
                                   {CalendarTitleKey, NSString::stringWithUTF8String(title)},
                                   {CalendarEntityTypeKey, NSNumber::numberWithInt(EKEntityTypeReminder)},
                                   {CalendarItemsKey, NSArray::array()}}));
    }
    // Written as Reminders, Errands, Work but expected on the screen as Errands, Reminders, Work,
    // so the tests also prove that the rows do not simply follow this order.
    void threeLists() {
        list("reminders", "Reminders");
        list("errands", "Errands");
        list("work", "Work");
    }

    // Held by reference, so the folder must outlive this object; both fixtures declare the folder
    // first.
    vorn_test::CalendarStoreFolder& folder;
};

// Writes the preference directly, as if the choice had been made earlier, without going through a
// tap. The table test passes an empty title and still expects ‘Errands’ in the header, so the
// title shown has to come from the store.
void chooseList(const char* identifier, const char* title) {
    TQPreference::preferenceForKey(NS("SourceCalendar"))
        ->setObjectValue(NSDictionary::dictionaryWithPairs({{NS("CalendarIdentifier"), NSString::stringWithUTF8String(identifier)},
                                                            {NS("CalendarTitle"), NSString::stringWithUTF8String(title)}}));
}

// Preferences outlive a single test, so the fixtures restore them both before and after: a crashed
// or earlier test cannot decide what the next one sees.
void restoreCapturePreferences() {
    for (NSString* key : {NS("EventKitImportEnabled"), NS("SourceCalendar"), NS("CalDavEnabled"), NS("DebugEnableSiriOverride")})
        TQPreference::preferenceForKey(key)->restoreDefaultValue();
}

class SetUpRemindersCaptureTest : public vorn_test::AppFixture {
protected:
    SetUpRemindersCaptureTest() {
        restoreCapturePreferences();
        delegate.store = eventStore.get();
        ForecastAppDelegate::setCurrent(&delegate);
    }
    ~SetUpRemindersCaptureTest() override {
        // The delegate is a member and dies with the fixture, so the global pointer to it is
        // cleared first.
        ForecastAppDelegate::setCurrent(nullptr);
        restoreCapturePreferences();
    }

    // A new store reads the files as they are now.
    void show() {
        eventStore = make<EKEventStore>();
        // The delegate gets the new store before the screen is made, so that a screen asking the
        // delegate while it loads does not meet the earlier store.
        delegate.store = eventStore.get();
        screen = make<SetUpRemindersCapture>();
        navigation = make<UINavigationController>(screen.get());
        window->setRootViewController(navigation.get());
        // Gives the screen time to load and settle before a test reads its rows.
        host.advance(0.5);
    }
    NSInteger rows(NSInteger section) { return screen->tableView()->numberOfRowsInSection(section); }
    UITableViewCell* cell(NSInteger section, NSInteger row) {
        // A table view returns a cell only for a row it has laid out, so layout is forced before
        // the lookup.
        screen->tableView()->layoutIfNeeded();
        return screen->tableView()->cellForRowAtIndexPath(indexPathForRow_inSection(row, section));
    }
    // Each list row's text, with "*" after the checked one.
    Lines listRows() {
        Lines lines;
        for (NSInteger row = 0; row < rows(SetUpRemindersCapture::CalendarsSection); ++row) {
            UITableViewCell* listCell = cell(SetUpRemindersCapture::CalendarsSection, row);
            lines.push_back(stringText(listCell->textLabel()->text()) +
                            (listCell->accessoryType() == UITableViewCellAccessoryCheckmark ? "*" : ""));
        }
        return lines;
    }
    // Calls the delegate method directly; no touch is simulated, so whether the row may be
    // highlighted plays no part.
    void tap(NSInteger section, NSInteger row) {
        screen->tableView_didSelectRowAtIndexPath(screen->tableView(), indexPathForRow_inSection(row, section));
    }
    UISwitch* captureSwitch() { return cast<UISwitch>(cell(SetUpRemindersCapture::EnabledSection, 0)->accessoryView()); }
    // Setting a switch in code does not send its action, so the action is called by hand after the
    // new state is in place.
    void flipSwitch(bool on) {
        captureSwitch()->setOn(on);
        screen->enablednessChange(captureSwitch());
    }

    // The order matters: store keeps a reference to folder, and members are destroyed in reverse,
    // so the folder goes after everything declared below it.
    vorn_test::CalendarStoreFolder folder;
    RemindersStore store{folder};
    Ref<EKEventStore> eventStore = make<EKEventStore>();
    forecast_test::RecordingAppDelegate delegate;
    Ref<SetUpRemindersCapture> screen;
    Ref<UINavigationController> navigation;
};

// Runs the whole screen once per case, each with its own store files, preferences and new screen.
// The statuses are 3 for access given, 2 for denied, 1 for restricted and -1 for not asked; an
// empty header stands for a section without one.
TEST_F(SetUpRemindersCaptureTest, RowsAndTheListHeaderFollowTheListsTheChoiceAndTheAccessGiven) {
    struct Case {
        const char* name;
        int status;
        bool enabled;
        bool threeLists;
        const char* chosen;
        bool switchShown;
        Lines lists;
        std::string header;
    } cases[] = {
        {"one list", 3, true, false, nullptr, true, {}, "Example: “Siri, remember to….”"},
        {"three lists, another than the default chosen", 3, true, true, "errands", true,
         {"Errands*", "Reminders (Default)", "Work"}, "Example: “Siri, add … to my ‘Errands’ list.”"},
        {"three lists, the default chosen", 3, true, true, "reminders", true,
         {"Errands", "Reminders (Default)*", "Work"}, "Example: “Siri, remember to….”"},
        {"capture off", 3, false, true, nullptr, true, {}, ""},
        {"access restricted", 1, true, false, nullptr, false, {},
         "Vornix does not have permission to access your Reminders."},
        {"access denied", 2, true, false, nullptr, false, {},
         "Vornix does not have permission to access your Reminders. Check your privacy settings in the Settings app."},
        {"not asked yet, no list", -1, true, false, nullptr, true, {},
         "You have no calendars available for Reminders Capture. Create a Reminders calendar in the Reminders app."},
    };
    for (const Case& c : cases) {
        // Without emptying the folder, the Errands and Work files of the three-list cases would
        // still be there for the later cases that expect no list.
        std::filesystem::remove_all(folder.storePath());
        std::filesystem::create_directories(folder.storePath());
        store.settings(c.status);
        // Three outcomes: three lists, the single default list when access is given, or no list at
        // all for the restricted, denied and unasked cases. The last of these is what brings up
        // the "no calendars available" header.
        if (c.threeLists)
            store.threeLists();
        else if (c.status == 3)
            store.list("reminders", "Reminders");
        TQMEventKitToInbox::setIsEnabled(c.enabled);
        // A case without a choice has to clear the one before it: "capture off" comes right after
        // a case that chose "reminders".
        if (c.chosen)
            chooseList(c.chosen, "");
        else
            TQPreference::preferenceForKey(NS("SourceCalendar"))->restoreDefaultValue();
        show();
        EXPECT_EQ(screen->tableView()->numberOfSections(), 4) << c.name;
        EXPECT_EQ(rows(0), 0) << c.name;
        EXPECT_EQ(rows(SetUpRemindersCapture::InformationSection), 1) << c.name;
        EXPECT_EQ(rows(SetUpRemindersCapture::EnabledSection), c.switchShown ? 1 : 0) << c.name;
        EXPECT_EQ(listRows(), c.lists) << c.name;
        EXPECT_EQ(stringText(screen->calendarSectionHeaderText()), c.header) << c.name;
        // The height must agree with the text: positive when there is a header, as in the cases
        // with access refused, and not positive for "capture off", whose header is empty.
        const CGFloat height =
            screen->tableView_heightForHeaderInSection(screen->tableView(), SetUpRemindersCapture::CalendarsSection);
        EXPECT_EQ(height > 0, !c.header.empty()) << c.name;
    }
}

TEST_F(SetUpRemindersCaptureTest, ChoosingTheDefaultListMovesTheCheckAndTheHeaderAfterAMoment) {
    store.settings(3);
    store.threeLists();
    TQMEventKitToInbox::setIsEnabled(true);
    chooseList("errands", "Errands");
    show();
    // Row 1 is Reminders, since the rows stand as Errands, Reminders, Work.
    tap(SetUpRemindersCapture::CalendarsSection, 1);
    // The choice itself is stored at once, before any time passes; only the check and the header
    // wait for the delay.
    EXPECT_EQ(stringText(TQMEventKitToInbox::sharedInstance()->selectedSourceCalendar()->title()), "Reminders");
    // 0.2 seconds of delay plus 0.5 of margin, so the reload has surely begun and had time to
    // finish.
    host.advance(SetUpRemindersCapture::SelectionReloadDelay + 0.5);
    EXPECT_EQ(listRows(), (Lines{"Errands", "Reminders (Default)*", "Work"}));
    EXPECT_EQ(stringText(screen->calendarSectionHeaderText()), "Example: “Siri, remember to….”");

    // Tapping the chosen list again changes nothing.
    tap(SetUpRemindersCapture::CalendarsSection, 1);
    host.advance(1);
    EXPECT_EQ(listRows(), (Lines{"Errands", "Reminders (Default)*", "Work"}));
}

TEST_F(SetUpRemindersCaptureTest, TheFirstSwitchOnAsksForAccessAndARefusalTurnsCaptureOffAgain) {
    // The refusal runs first and the grant last, because the steps after the loop need a screen
    // with capture on and its switch still shown.
    for (bool granted : {false, true}) {
        std::filesystem::remove_all(folder.storePath());
        std::filesystem::create_directories(folder.storePath());
        store.settings(-1, granted);
        store.threeLists();
        TQMEventKitToInbox::setIsEnabled(false);
        // Cleared before the screen is shown, so back() and the counts below speak of this round
        // only.
        delegate.eventStoreRegistrations.clear();
        show();
        ASSERT_NE(captureSwitch(), nullptr);
        EXPECT_FALSE(captureSwitch()->isOn());

        flipSwitch(true);
        EXPECT_TRUE(screen->waitingForEventStoreNotification()) << granted;
        EXPECT_EQ(rows(SetUpRemindersCapture::CalendarsSection), 0) << "no lists while the answer is awaited";
        EXPECT_EQ(stringText(screen->calendarSectionHeaderText()), "");
        // The answer arrives through the main operation queue, so the run loop has to turn until
        // the screen stops waiting; advancing the host afterwards lets the reloaded sections
        // settle.
        ASSERT_TRUE(folder.runLoopUntil([&] { return !screen->waitingForEventStoreNotification(); }));
        host.advance(0.5);
        EXPECT_EQ(TQMEventKitToInbox::isEnabled(), granted);
        // After a refusal the access counts as denied, so the switch itself disappears and not
        // just the lists.
        EXPECT_EQ(rows(SetUpRemindersCapture::EnabledSection), granted ? 1 : 0);
        EXPECT_EQ(rows(SetUpRemindersCapture::CalendarsSection), granted ? 3 : 0);
        // The store may tell of the answer before the completion runs: registering twice is harmless.
        ASSERT_FALSE(delegate.eventStoreRegistrations.empty());
        EXPECT_EQ(delegate.eventStoreRegistrations.back(), granted ? "register" : "unregister");
        // The opposite call must not occur even once: a refusal that registered briefly before
        // unregistering would fail here.
        EXPECT_EQ(std::count(delegate.eventStoreRegistrations.begin(), delegate.eventStoreRegistrations.end(),
                             granted ? "unregister" : "register"),
                  0);
        if (!granted)
            EXPECT_EQ(stringText(screen->calendarSectionHeaderText()),
                      "Vornix does not have permission to access your Reminders. Check your privacy settings in the "
                      "Settings app.");
    }
    // Switching off stops the watching of the store.
    flipSwitch(false);
    // The screen left by the last round had access and capture on, so this last entry comes from
    // the flip alone.
    EXPECT_EQ(delegate.eventStoreRegistrations.back(), "unregister");
    host.advance(1);
    EXPECT_EQ(rows(SetUpRemindersCapture::CalendarsSection), 0);
}

TEST_F(SetUpRemindersCaptureTest, LearnMoreOpensTheHelpPageAndLeavingTheScreenChecksForReminders) {
    store.settings(3);
    store.list("reminders", "Reminders");
    show();
    UITableViewCell* learnMore = cell(SetUpRemindersCapture::InformationSection, 0);
    EXPECT_EQ(stringText(learnMore->textLabel()->text()), "Learn More");
    // The switch's row does not highlight, as the switch and not the row takes the touch.
    EXPECT_FALSE(screen->tableView_shouldHighlightRowAtIndexPath(
        screen->tableView(), indexPathForRow_inSection(0, SetUpRemindersCapture::EnabledSection)));
    tap(SetUpRemindersCapture::InformationSection, 0);
    EXPECT_EQ(delegate.helpAnchors, Lines{"SiriIntegration"});
    // Opening the help page must not count as leaving the screen, so no check has been asked for
    // yet.
    EXPECT_EQ(delegate.reminderChecks, 0);

    // Pushing another screen on top makes this one disappear; the count going from 0 to exactly 1
    // shows that one departure asks for one check.
    navigation->pushViewController_animated(make<UIViewController>().get(), false);
    host.advance(0.5);
    EXPECT_EQ(delegate.reminderChecks, 1);
}

// The screen as the Settings screen's capture row pushes it, with the real application delegate.
class RemindersCaptureFromSettingsTest : public vorn_test::SettingsFixture {
protected:
    RemindersCaptureFromSettingsTest() { restoreCapturePreferences(); }
    ~RemindersCaptureFromSettingsTest() override {
        // A failed assertion can leave the settings presented, so they are taken down before the
        // preferences under them change.
        if (root->presentedViewController())
            root->dismissModalViewControllerAnimated(false);
        restoreCapturePreferences();
    }

    vorn_test::CalendarStoreFolder folder;
    RemindersStore store{folder};
};

TEST_F(RemindersCaptureFromSettingsTest, TheCaptureRowPushesTheScreen) {
    TQPreference::preferenceForKey(NS("DebugEnableSiriOverride"))->setBoolValue(true);
    store.settings(3);
    store.threeLists();
    TQMEventKitToInbox::setIsEnabled(true);
    chooseList("errands", "Errands");
    openDatabase();
    VornSettingsController* settings = presentSettings();
    ASSERT_NE(settings, nullptr);
    UITableView* table = settings->tableView();
    // Checking the row's text before selecting it tells a moved row apart from a row that pushes
    // the wrong screen.
    EXPECT_EQ(textOf(cellAt(table, 2, 0)->textLabel()), "Reminders Capture");
    settings->tableView_didSelectRowAtIndexPath(table, indexPathForRow_inSection(0, 2));
    host.advance(1);
    // The cast gives null for a screen of another class, so the assertion below checks what was
    // pushed as well as that something was.
    auto* screen = cast<SetUpRemindersCapture>(settings->navigationController()->topViewController());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(stringText(screen->title()), "Reminders");
    expectAppGolden("settings-reminders-capture");
}

}  // namespace
