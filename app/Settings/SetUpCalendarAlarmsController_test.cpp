// The calendar alarms set-up: the alarm section only while the feature is on, the check that
// moves a moment after a choice, and the header's button and indicator through a sync.
#include "app/Settings/SetUpCalendarAlarmsController.h"

#include <cmath>

#include "app/Forecast/TQMDueSoonICSExporter.h"
#include "app/TestSupport/SettingsFixture.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIActivityIndicatorView.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UISwitch.h"
#include "sync/Manager/XMLSyncManager.h"

namespace {

using Alarms = SetUpCalendarAlarmsController;

class SetUpCalendarAlarmsControllerTest : public vorn_test::SettingsFixture {
protected:
    // Returns null when the settings cannot be presented, so each test checks the result first.
    // The navigation controller holds the screen; the pointer returned does not.
    Alarms* showAlarms() {
        VornSettingsController* settings = presentSettings();
        if (!settings)
            return nullptr;
        UINavigationController* navigation = settings->navigationController();
        navigation->pushViewController_animated(make<Alarms>(UITableViewStyleGrouped).get(), false);
        host.advance(1);
        return cast<Alarms>(navigation->topViewController());
    }
    // The rows showing the check.
    static std::vector<NSInteger> checkedRows(UITableView* table) {
        std::vector<NSInteger> rows;
        // Any accessory view counts as the check, since the screen clears the accessory of the
        // other alarm rows.
        for (NSInteger row = 0; row < table->numberOfRowsInSection(1); ++row)
            if (cellAt(table, 1, row)->accessoryView())
                rows.push_back(row);
        return rows;
    }
    // Posts with a null sender, which the screen accepts because it observes any sender. No sync
    // has to run.
    static void post(NSString* name, NSDictionary* info = nullptr) {
        NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(name, nullptr, info);
    }
};

TEST_F(SetUpCalendarAlarmsControllerTest, TheAlarmsShowOnlyWhileTheFeatureIsOnWithTheStoredChoiceChecked) {
    openDatabase();
    storeSyncLocation("https://dav.example.test/dav/Vornix.vornx");
    // The choice is stored while the feature is still off, so the check on row 2 further down
    // shows that turning it on keeps the choice.
    TQMDueSoonICSExporter::setSelectedAlarmIndex_inEditingContext(2, controller->editingContext());
    Alarms* alarms = showAlarms();
    ASSERT_NE(alarms, nullptr);
    UITableView* table = alarms->tableView();
    // With the feature off the section itself remains but has no rows, no height and no header
    // view.
    EXPECT_EQ(table->numberOfRowsInSection(1), 0);
    EXPECT_EQ(alarms->tableView_heightForHeaderInSection(table, 1), 0);
    EXPECT_EQ(alarms->tableView_viewForHeaderInSection(table, 1), nullptr);
    EXPECT_GT(alarms->tableView_heightForHeaderInSection(table, 0), 0);

    auto* onOff = cast<UISwitch>(cellAt(table, 0, 0)->accessoryView());
    ASSERT_NE(onOff, nullptr);
    EXPECT_FALSE(onOff->isOn());
    // A null view converts to window coordinates. The tap at the switch's centre then goes through
    // the touch path and the registered action name, not straight to the method.
    const CGRect frame = onOff->convertRect_toView(onOff->bounds(), nullptr);
    tapAt(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
    EXPECT_TRUE(TQMDueSoonICSExporter::dueSoonEnabledInEditingContext(controller->editingContext()));
    ASSERT_EQ(table->numberOfRowsInSection(1), 5);
    EXPECT_EQ(textOf(cellAt(table, 1, 0)->textLabel()), "On date of event");
    EXPECT_EQ(checkedRows(table), std::vector<NSInteger>{2});
    EXPECT_EQ(alarms->tableView_viewForHeaderInSection(table, 1), alarms->calendarSetupHeaderView());
    // No sync has put the calendar file on the server, so the button offers to sync.
    EXPECT_EQ(textOf(alarms->calendarSetupButton()->titleLabel()), "Synchronize Now");
}

TEST_F(SetUpCalendarAlarmsControllerTest, AChoiceMovesTheCheckAMomentLater) {
    openDatabase();
    TQMDueSoonICSExporter::setDueSoonEnabled_inEditingContext(true, controller->editingContext());
    Alarms* alarms = showAlarms();
    ASSERT_NE(alarms, nullptr);
    UITableView* table = alarms->tableView();
    // No choice was stored here, and the first row carries the check.
    EXPECT_EQ(checkedRows(table), std::vector<NSInteger>{0});
    alarms->tableView_didSelectRowAtIndexPath(table, indexPathForRow_inSection(4, 1).get());
    EXPECT_EQ(TQMDueSoonICSExporter::selectedAlarmIndexInEditingContext(controller->editingContext()), 4);
    // The check moves after 0.2 seconds: at 0.1 it is still on the old row, and at 0.1 + 0.15 =
    // 0.25 the reload has run. The stored index, in contrast, changes at once.
    host.advance(0.1);
    EXPECT_EQ(checkedRows(table), std::vector<NSInteger>{0}) << "not yet";
    host.advance(0.15);
    EXPECT_EQ(checkedRows(table), std::vector<NSInteger>{4});
}

TEST_F(SetUpCalendarAlarmsControllerTest, TheIndicatorStandsInForTheButtonUntilTheSyncEnds) {
    openDatabase();
    storeSyncLocation("https://dav.example.test/dav/Vornix.vornx");
    TQMDueSoonICSExporter::setDueSoonEnabled_inEditingContext(true, controller->editingContext());
    // Held here because popping the screen makes the navigation controller let go of it, and its
    // flag is read after that.
    Ref<Alarms> alarms = showAlarms();
    ASSERT_NE(alarms, nullptr);
    UIButton* button = alarms->calendarSetupButton();
    UIActivityIndicatorView* indicator = alarms->calendarSetupActivityIndicator();
    Ref<NSDictionary> failure = NSDictionary::dictionaryWithObject_forKey(
        NSError::errorWithDomain_code_userInfo(NS("test"), 1, nullptr).get(), NS("error"));
    // Each way for a sync to end must bring the button back by itself. A start notice opens every
    // round, so no round profits from the one before.
    const struct {
        const char* end;
        NSString* notification;
        NSDictionary* info;
    } ends[] = {
        {"the export notice", TQMDueSoonICSExporterDidExportCalendarNotification, nullptr},
        {"a failed sync", XMLSyncManagerFinishedSyncNotification, failure.get()},
        {"a sync that ends well without an export", XMLSyncManagerFinishedSyncNotification, nullptr},
    };
    for (const auto& e : ends) {
        post(XMLSyncManagerStartedSyncNotification);
        EXPECT_TRUE(alarms->isSyncInProgres());
        EXPECT_TRUE(button->isHidden());
        EXPECT_TRUE(indicator->isAnimating());
        // A hidden button keeps its frame, so the indicator's place can be computed from it. The
        // halves are rounded down just as in the layout.
        const CGRect spot = button->frame(), spinner = indicator->frame();
        EXPECT_EQ(spinner.origin.x, spot.origin.x + std::floor(spot.size.width / 2 - spinner.size.width / 2));
        EXPECT_EQ(spinner.origin.y, spot.origin.y + std::floor(spot.size.height / 2 - spinner.size.height / 2));
        post(e.notification, e.info);
        EXPECT_FALSE(alarms->isSyncInProgres()) << e.end;
        EXPECT_FALSE(button->isHidden()) << e.end;
        EXPECT_FALSE(indicator->isAnimating()) << e.end;
        EXPECT_EQ(textOf(button->titleLabel()), "Synchronize Now") << "the file was never written";
    }

    // Gone from the screen, it no longer follows syncs.
    alarms->navigationController()->popViewControllerAnimated(false);
    // The passing time lets the screen disappear and drop its observers; the start notice must
    // then leave its flag alone.
    host.advance(1);
    post(XMLSyncManagerStartedSyncNotification);
    EXPECT_FALSE(alarms->isSyncInProgres());
}

// Checks the margins on both idioms, then centring, with a parent 300 wide.
TEST_F(SetUpCalendarAlarmsControllerTest, HeaderHelpersFollowTheIdiom) {
    Ref<UIView> parent = make<UIView>(CGRectMake(0, 0, 300, 100));
    Ref<UIView> child = make<UIView>(CGRectMake(5, 7, 50, 20));
    parent->addSubview(child.get());
    const struct {
        UIUserInterfaceIdiom idiom;
        CGFloat x;
    } cases[] = {{UIUserInterfaceIdiomPad, 30}, {UIUserInterfaceIdiomPhone, 9}};
    // The tablet's margin leaves 300 - 60 = 240 of width, the phone's 300 - 18 = 282. The y of 7
    // and the height of 20 must come through unchanged, as layoutHeader places the button's y
    // before insetting it.
    for (const auto& c : cases) {
        UIDeviceProfile::shared().setIdiom(c.idiom);
        InsetViewInSuperviewWidth(child.get());
        EXPECT_EQ(child->frame().origin.x, c.x);
        EXPECT_EQ(child->frame().size.width, 300 - 2 * c.x);
        EXPECT_EQ(child->frame().origin.y, 7);
        EXPECT_EQ(child->frame().size.height, 20);
    }
    UIDeviceProfile::shared().setIdiom(UIUserInterfaceIdiomPad);
    // An odd width makes the rounding visible: (300 - 51) / 2 is 124.5, which becomes 124.
    child->setFrame(CGRectMake(5, 7, 51, 20));
    CenterViewHorizontallyInSuperview(child.get());
    EXPECT_EQ(child->frame().origin.x, 124);
    EXPECT_EQ(child->frame().origin.y, 7);
}

}  // namespace
