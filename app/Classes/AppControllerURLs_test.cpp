// URLs through the launch and the open-URL call of a launched application over a real store:
// what each returns, the alerts it shows, the actions it adds and the settings and preferences
// it changes; and the query parser and the conversions of texts that the commands share.
#include <gtest/gtest.h>

#include "app/Classes/AppAlertQuotedText.h"
#include "app/Classes/AppDatabaseKeys.h"
#include "app/Classes/Editors/ItemEditor.h"
#include "app/Forecast/DueSoonNotifier.h"
#include "app/Classes/ReplaceSyncSettingsAlertView.h"
#include "app/Classes/TQMURLParser.h"
#include "app/TestSupport/NavigationFixture.h"
#include "app/TestSupport/URLCommandFixture.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMPerspective.h"
#include "model/TQMSettingWrapper.h"
#include "model/TestSupport/TQMTestObjects.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UILocalNotification.h"
#include "platform/UIKit/UIOtherApplications.h"
#include "sync/Manager/XMLSyncManager.h"

namespace {

using vorn_test::describe;
using vorn_test::URLCommandFixture;

// Reads the inbox back through the controller that handled the URL, so the tests compare what the
// application would list and not what the command was asked to do.
class AppControllerURLsTest : public URLCommandFixture {
protected:
    TQMEditingContext* context() { return controller->editingContext(); }
    // Gives one "name / note" text per inbox action, such as "Call Ann / Two litres?". The list is
    // read afresh on each call, so a size taken before a URL can be compared with one taken after
    // it.
    std::vector<std::string> inboxNamesAndNotes() {
        std::vector<std::string> found;
        Ref<NSArray> inbox = controller->inboxTasks();
        for (const id& object : *inbox) {
            auto* task = cast<TQMTask>(object.get());
            found.push_back(describe(task->name()) + " / " + describe(task->plainTextNote()));
        }
        return found;
    }
};

// Runs the URLs one after another through a single launched application, so a case must leave no
// alert behind for the next. The store holds just what the accepted links need: a task ABC and a
// perspective p1.
TEST_F(AppControllerURLsTest, EachURLIsHandledKeptOrRefusedWithItsAlert) {
    launchWithDatabase();
    tqm_test::insertTestTask(context(), "ABC");
    // The perspective can be asked for in two ways, by its identifier p1 and by the name Weekly
    // Review, which is kept inside its property list data. The table has a URL for each.
    tqm_test::insertTestObject(
        context(), TQMPerspectiveEntityName, "p1",
        {{NS("valueData"), TQMPerspective::dataForPropertyList_format(
                               NSDictionary::dictionaryWithPairs(
                                   {{NS("name"), NS("Weekly Review")},
                                    {NS("viewState"), NSDictionary::dictionaryWithObject_forKey(NS("context"), NS("viewMode"))}}),
                               NSPropertyListXMLFormat_v1_0)}});
    endEvent();

    const struct {
        const char* url;
        bool result;
        std::vector<std::string> alerts;
    } cases[] = {
        {"vornix://", true, {}},
        {"vornix:///", true, {}},
        {"vornix:///task/ABC", true, {}},
        {"vornix://task/ABC", true, {}},
        {"vornix:///TASK/ABC", true, {}},
        {"vornix:///a/b/task/ABC", true, {}},
        {"com.tarvelworks.vornix:///task/ABC", true, {}},
        {"com.tarvelworks.vornix.ipad+beta:///task/ABC", true, {}},
        {"vornix:///perspective/Weekly%20Review", true, {}},
        {"vornix:///perspective/p1", true, {}},
        {"vornix:///task/A,B", false, {"Cannot Open Address | Vornix for iPad does not support multiple selection URLs."}},
        {"vornix:///project/ABC", false, {"Cannot Open Address | Unknown Vornix type requested: project."}},
        {"vornix:///ABC", false, {"Invalid URL | URL did not contain enough path components to be valid: 1"}},
        {"vornix:///task/XYZ", false, {"Cannot Open Address | Vornix could not find a Task with the id XYZ."}},
        {"vornix:///perspective/Nobody", false, {"Cannot Open Address | Vornix could not find a Perspective with the id Nobody."}},
        {"mailto:someone@example.com", false, {"Can't handle URL. | Vornix does not handle \"mailto\" URLs"}},
        {"Vornix:///task/ABC", false, {"Can't handle URL. | Vornix does not handle \"Vornix\" URLs"}},
        {"vornix:///search?q=milk", true, {}},
        {"vornix:///debug", true, {"Cannot perform debug command | Command was not recognized"}},
        {"x-vornix-debug:no-such-command", true, {"Cannot perform debug command | Command was not recognized"}},
    };
    for (const auto& c : cases) {
        // The result and the alerts are checked separately, since an alert does not imply false:
        // the debug cases return true and still show one.
        EXPECT_EQ(controller->openURL(url(c.url)), c.result) << c.url;
        EXPECT_EQ(alertTexts(), c.alerts) << c.url;
        dismissAlerts();
    }
    // The debug cases come last in the table, so the flag they set is still on here. No exit was
    // recorded, so an unknown debug command does not quit the application.
    EXPECT_TRUE(controller->isHandlingDebugURL());
    EXPECT_TRUE(exits.empty());
}

// What an alert quotes from outside (an identifier, a type, a scheme, a query, a command) is cut
// to a readable length: a link of 100,000 characters shows its first ones and "…", not a word
// whose layout would hold the window for minutes.
TEST_F(AppControllerURLsTest, AlertsQuoteLongTextsFromOutsideCutToAReadableLength) {
    // Each case puts the long text in a different place of the URL, because each kind of alert
    // builds its own message and has to cut what it quotes.
    launchWithDatabase();
    endEvent();
    const std::string longText(100000, 'x');
    // The expected quotation is the first AppAlertQuotedTextLength characters and then the
    // ellipsis, which comes on top of the limit and is not counted in it.
    const std::string cut = std::string(AppAlertQuotedTextLength, 'x') + "\u2026";
    const struct {
        std::string url;
        // In the debug case the limit covers the whole command, not just its long part:
        // "set-default:TestDebugCount:" takes 27 characters, so 27 fewer x's fit before the
        // ellipsis. The scheme case needs no such sum, as its leading x is the same letter as the
        // rest.
        std::string alert;
    } cases[] = {
        {"vornix:///task/" + longText, "Cannot Open Address | Vornix could not find a Task with the id " + cut + "."},
        {"vornix:///" + longText + "/ABC", "Cannot Open Address | Unknown Vornix type requested: " + cut + "."},
        {"x" + longText + ":ABC", "Can't handle URL. | Vornix does not handle \"" + cut + "\" URLs"},
        {"vornix:///change-setting?" + longText,
         " | You have tapped on an Vornix settings link:\n\n\"" + cut + "\"\n\nUpdate your Vornix settings?"},
        {"x-vornix-debug:set-default:TestDebugCount:" + longText,
         " | You have tapped on a Vornix debug command.\n\n\"set-default:TestDebugCount:" +
             std::string(AppAlertQuotedTextLength - 27, 'x') + "\u2026\"\n\nPlease do not continue unless asked to by "
             "Vornix support.\nVornix will quit after the command; you can launch it again."},
    };
    for (const auto& c : cases) {
        controller->openURL(url(c.url));
        // Only the start of the URL goes into a failure message, which would otherwise carry
        // 100,000 characters.
        EXPECT_EQ(alertTexts(), std::vector<std::string>{c.alert}) << c.url.substr(0, 40);
        dismissAlerts();
    }
    // A character of two UTF-16 units at the cut goes whole or not at all.
    std::string astral;
    // Each of these characters takes two UTF-16 units and four UTF-8 bytes, so the text is twice
    // as long as the limit in units and has to be cut.
    for (NSUInteger index = 0; index < AppAlertQuotedTextLength; ++index)
        astral += "\U0001F600";
    // The limit counts UTF-16 units, so half as many characters fit, at four bytes each. The
    // division rounds down: a limit of 100 or of 101 would both keep 50 whole characters, 200
    // bytes, and never half of a pair.
    EXPECT_EQ(describe(AppAlertQuotedText(NSString::stringWithUTF8String(astral))),
              astral.substr(0, 4 * (AppAlertQuotedTextLength / 2)) + "\u2026");
}

// Follows an added action from the link to the saved transaction. The name is given twice to show
// which one wins, and the escapes in the values (%20, %3F) must arrive decoded.
TEST_F(AppControllerURLsTest, AddURLFillsANewInboxActionWhoseNameAndNoteAreSaved) {
    launchWithDatabase();
    // The test relies on the difference and not on an empty inbox, so actions a new database may
    // already hold do not matter.
    const size_t before = inboxNamesAndNotes().size();
    ASSERT_TRUE(controller->openURL(url("vornix:///add?name=Buy%20milk%20%26%20eggs&note=Two%20litres%3F&name=Call%20Ann")));
    // The editor has to be there as soon as openURL returns; the later steps use it without
    // checking again.
    ASSERT_NE(ItemEditor::currentItemEditor(), nullptr);
    endEvent();
    std::vector<std::string> inbox = inboxNamesAndNotes();
    // The action is in the inbox while its editor is still open, before any Save. That is why
    // cancelling the editor has to take it out again.
    ASSERT_EQ(inbox.size(), before + 1);
    EXPECT_NE(std::find(inbox.begin(), inbox.end(), "Call Ann / Two litres?"), inbox.end()) << "the last name counts";
    passTime(1);
    // Time passes before and after Save so that the editor can finish opening and then closing;
    // the checks below look at the state after it has gone.
    ItemEditor::currentItemEditor()->save(nullptr);
    passTime(1);
    EXPECT_EQ(ItemEditor::currentItemEditor(), nullptr) << "Save closes the editor";
    EXPECT_FALSE(context()->hasChanges()) << "saved as a transaction when the editor closed";
}

// Drives the editor by key events instead of calling its methods, so the way from the key to Save
// or Cancel is tested too. All cases share one database, hence the count taken anew for each.
TEST_F(AppControllerURLsTest, ReturnInTheAddedActionsNameSavesAndEscapeCancels) {
    launchWithDatabase();
    const struct {
        const char* url;
        const char* key;
        bool added;
    } cases[] = {
        {"vornix:///add?name=Butter", "Return", true},
        {"vornix:///add?name=Bread", "Escape", false},
        // With no name Save cannot be pressed, nor can Return press it.
        {"vornix:///add", "Return", false},
    };
    for (const auto& c : cases) {
        const size_t before = inboxNamesAndNotes().size();
        ASSERT_TRUE(controller->openURL(url(c.url)));
        passTime(1);
        ItemEditor* editor = ItemEditor::currentItemEditor();
        ASSERT_NE(editor, nullptr) << c.url;
        // Keys go to the first responder, so the name field must have the focus without a tap;
        // otherwise the key press below would prove nothing about the name field.
        ASSERT_TRUE(editor->nameEditField()->isFirstResponder()) << c.url;
        const std::string key = c.key;
        // The script has two lines, the key going down and coming up again, as in a real key
        // press.
        ASSERT_TRUE(host.runScript_baseFolder_error(
            NSString::stringWithUTF8String("key \"" + key + "\" down\nkey \"" + key + "\" up").get(), nullptr, nullptr));
        passTime(1);
        // The action without a name is the one case whose editor outlives its key. It is cancelled
        // by hand so that the common checks below hold for it as well and the next URL starts
        // without an editor.
        if (std::string(c.url) == "vornix:///add") {
            EXPECT_EQ(ItemEditor::currentItemEditor(), editor) << "the editor stays for a name";
            editor->cancel(nullptr);
            passTime(1);
        }
        EXPECT_EQ(ItemEditor::currentItemEditor(), nullptr) << c.url;
        // Only Return on a named action leaves one more in the inbox. For the other two cases the
        // count must be back where it was, as cancelling removes the action that the link had put
        // there.
        EXPECT_EQ(inboxNamesAndNotes().size(), before + (c.added ? 1 : 0)) << c.url;
        // Neither way out may leave unsaved changes: saving has written them and cancelling has
        // undone them.
        EXPECT_FALSE(context()->hasChanges()) << c.url;
    }
}

// The name carries a null (%00), a bell (%07), an escape (%1B) and a right-to-left override
// (%E2%80%AE), all of which go, leaving "Milk". In the note the carriage return and line feed
// (%0D%0A) become one line break, the null goes and the tab (%09) stays.
TEST_F(AppControllerURLsTest, AddURLNameAndNoteHoldOnlyWhatATransactionCarries) {
    launchWithDatabase();
    ASSERT_TRUE(controller->openURL(url("vornix:///add?name=Mi%00lk%07%1B%E2%80%AE&note=Two%0D%0Alitres%00%09cold")));
    endEvent();
    std::vector<std::string> inbox = inboxNamesAndNotes();
    EXPECT_NE(std::find(inbox.begin(), inbox.end(), "Milk / Two\nlitres\tcold"), inbox.end())
        << "controls dropped, the override left open dropped, the note's line break and tab kept";
}

// The launch event carries the URL before there is a store to look in. The URL has only one path
// component, so handling it shows exactly one alert, which makes the number of times it was
// handled countable.
TEST_F(AppControllerURLsTest, TheLaunchURLIsHandledOnceAndLaterOffersAgain) {
    makeLocalPackage();
    HostEvent event;
    event.type = HostEventType::Launch;
    event.url = NS("vornix:///ABC");
    host.send(event);
    host.advance(0);
    // Kept until the database opens: the launch has no store yet.
    EXPECT_TRUE(alertTexts().empty());
    // The URL must be parked and not dropped; this field is where it waits for the database.
    ASSERT_NE(controller->startupObjectLinkURL(), nullptr);
    // Waits for the database to open, which is what releases the parked URL; the alert must be
    // there by the end of the following event.
    runUntil([&] { return controller->_mainThreadCanUseDatabase(); }, "the open");
    endEvent();
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Invalid URL | URL did not contain enough path components to be valid: 1"}));
    // The field is emptied once the URL is handled, so a later opening of the database would not
    // handle it again.
    EXPECT_EQ(controller->startupObjectLinkURL(), nullptr);
    dismissAlerts();

    // Offered again by another application: handled now, as every later time.
    for (int time = 0; time < 2; ++time) {
        // The result is false because the URL is refused, not because it was ignored as a repeat:
        // each round shows its alert again.
        EXPECT_FALSE(application->openURLFromApplication_annotation(url("vornix:///ABC"), NS("other"), nullptr));
        EXPECT_EQ(alertTexts().size(), 1u) << time;
        dismissAlerts();
    }
}

// The platform hands a launch URL over twice, in the launch options and then through the open-URL
// call. A debug command suits the test because it shows its alert during the launch, without
// waiting for a database.
TEST_F(AppControllerURLsTest, LaunchURLOfferedRightAfterTheLaunchIsNotHandledTwice) {
    Ref<NSDictionary> options = NSDictionary::dictionaryWithObject_forKey(url("x-vornix-debug:nothing"), UIApplicationLaunchOptionsURLKey);
    application->finishLaunchingWithOptions(options);
    EXPECT_EQ(alertTexts().size(), 1u) << "the launch shows it, the platform's second offer does not";
    dismissAlerts();
    // Only the one offer that belongs to the launch is swallowed. The same URL coming later is a
    // new request and shows its alert again; it returns true although the command is unknown.
    EXPECT_TRUE(controller->application_openURL_sourceApplication_annotation(application, url("x-vornix-debug:nothing"),
                                                                            nullptr, nullptr));
    EXPECT_EQ(alertTexts().size(), 1u);
}

// Both URLs arrive while the database cannot be used. There is a single place for a waiting URL,
// so the second replaces the first, and only the second is carried out after the open.
TEST_F(AppControllerURLsTest, CommandsThatNeedTheDatabaseWaitForItsOpenAndTheAddWaitsForAnAction) {
    makeLocalPackage();
    // Holds the database as a worker would, so that the open waits.
    controller->backgroundOperationLock()->lockWhenCondition(0);
    // Leaving the lock with condition 1 makes whoever waits for condition 0 wait on, although
    // nobody holds the lock. Setting it back to 0 below lets the open go ahead.
    controller->backgroundOperationLock()->unlockWithCondition(1);
    launch();
    // There is no task XYZ, yet the answer is true: while the database is closed the URL is only
    // kept, and whether its object exists is not looked at.
    EXPECT_TRUE(controller->openURL(url("vornix:///task/XYZ")));
    EXPECT_TRUE(controller->openURL(url("vornix:///add?name=Parked&note=While%20opening")));
    EXPECT_EQ(describe(controller->startupObjectLinkURL()), "vornix:///add?name=Parked&note=While%20opening")
        << "the later URL takes the earlier one's place";
    EXPECT_TRUE(alertTexts().empty());
    // A plain lock takes the lock whatever its condition is. Waiting for condition 0 here would
    // never end, since this very call is what brings it back.
    controller->backgroundOperationLock()->lock();
    controller->backgroundOperationLock()->unlockWithCondition(0);
    // An open database is not enough: the URL is carried out after the open, so the loop also
    // waits until its place is empty.
    runUntil([&] { return controller->_mainThreadCanUseDatabase() && !controller->startupObjectLinkURL(); }, "the open");
    endEvent();
    std::vector<std::string> inbox = inboxNamesAndNotes();
    EXPECT_NE(std::find(inbox.begin(), inbox.end(), "Parked / While opening"), inbox.end());
}

// The link names four settings in order: one with a value, one without, one whose list is not
// closed and a valid one after it. The first two are changed, the third stops the work, and the
// fourth is never reached; what was changed before the failure stays changed.
TEST_F(AppControllerURLsTest, ChangeSettingLinkChangesEachNamedSettingUntilOneCannotBeConverted) {
    launchWithDatabase();
    Ref<TQMSettingWrapper> settings = TQMSettingWrapper::settingWrapperForEditingContext(context());
    // The setting is moved off its default first, so that naming it without a value has something
    // to undo: the alert then reports '0' to '1'.
    settings->setObject_forKey(NSNumber::numberWithBool(false), NS("InboxIsActive"));
    endEvent();

    ASSERT_TRUE(controller->openURL(
        url("vornix:///change-setting?DueSoonInterval=86400&InboxIsActive&PerspectiveOrder=(unclosed&DefaultDueTime=09:00:00")));
    ASSERT_EQ(alertTexts().size(), 1u);
    // The question shows the query as it came, the broken part included, so the person sees the
    // whole request before anything is changed.
    EXPECT_NE(alertTexts()[0].find("\"DueSoonInterval=86400&InboxIsActive&PerspectiveOrder=(unclosed&DefaultDueTime=09:00:00\""),
              std::string::npos)
        << alertTexts()[0];
    tapAlertButton("Replace");
    // One alert for each setting that was changed, none for the one that failed. The interval goes
    // from 172800 to 86400 seconds, that is from two days to one.
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{
                                "Setting changed | Changed the 'DueSoonInterval' setting from '172800' to '86400'",
                                "Setting changed | Changed the 'InboxIsActive' setting from '0' to '1'",
                            }));
    EXPECT_EQ(describe(settings->objectForKey(NS("DueSoonInterval"))), "86400");
    EXPECT_FALSE(settings->hasNonDefaultObjectForKey(NS("InboxIsActive"))) << "no value: back to the default";
    EXPECT_EQ(describe(settings->objectForKey(NS("DefaultDueTime"))), "17:00:00") << "not applied after the failure";

    dismissAlerts();
    ASSERT_TRUE(controller->openURL(url("vornix:///change-setting?DueSoonInterval=1")));
    tapAlertButton("Cancel");
    EXPECT_TRUE(alertTexts().empty());
    // Still the value from the first link: Cancel must leave the setting alone, so the 1 of the
    // second link is not stored.
    EXPECT_EQ(describe(settings->objectForKey(NS("DueSoonInterval"))), "86400");
}

// Checks both answers to the question: Cancel during a launch, which then has to go on, and
// Replace, run on the alert directly.
TEST_F(AppControllerURLsTest, SyncSettingsLinkWaitsForTheUsersAnswerAndReplaceLoadsTheLinksSettings) {
    NSString* key = XMLSyncManager::remoteDatabaseURIPreference();
    // An address left in the preference would make the later check that Cancel changed nothing
    // meaningless.
    TQPreference::preferenceForKey(key)->restoreDefaultValue();
    Ref<NSURL> link = url("x-vornix-settings:///?url=http%3A%2F%2F127.0.0.1%3A9%2Fvornix%2F;debug=1");
    Ref<NSDictionary> options = NSDictionary::dictionaryWithObject_forKey(link, UIApplicationLaunchOptionsURLKey);
    EXPECT_TRUE(controller->application_didFinishLaunchingWithOptions(application, options));
    // The launch stops halfway until the person answers, and this flag marks it; it must be
    // cleared by either button or the launch would hang.
    EXPECT_TRUE(controller->waitingToDecideWhetherToReplaceSettings());
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{
                                " | You have tapped on an Vornix settings link.  Replace your Vornix synchronization settings?"}));
    tapAlertButton("Cancel");
    EXPECT_FALSE(controller->waitingToDecideWhetherToReplaceSettings());
    EXPECT_NE(controller->splitViewController()->modalViewController(), nullptr) << "the launch went on unchanged";
    EXPECT_FALSE(TQPreference::preferenceForKey(key)->hasNonDefaultValue());

    // "Replace" loads the link's settings (here with no delegate to go on with a sync).
    application->setDelegate(nullptr);
    ReplaceSyncSettingsAlertView::runAlertViewWithSettingsURL(link);
    tapAlertButton("Replace");
    // The delegate is put back before the checks, since the fixture goes on using the application
    // after this test's own steps.
    application->setDelegate(controller);
    EXPECT_EQ(describe(TQPreference::preferenceForKey(key)->objectValue()), "http://127.0.0.1:9/vornix/");
    TQPreference::preferenceForKey(key)->restoreDefaultValue();
    // Preferences outlast the application object, so both the address and the debug default are
    // cleared for the tests that follow.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(NS("TQSFileManagerDebug"));
}

// A launch by a link or a notification, and the button the person then presses on the editor
// or the alert it brought (none when it brought neither).
struct LaunchCase {
    // Also the suffix of the test's name, so it may hold only letters, digits and underscores and
    // must differ from case to case.
    const char* name;
    // Null means a launch by a notification; launchOptions then uses the three notification
    // fields, which it ignores for a link.
    const char* url;
    // Without a URL, a notification: its user information's key and text, and whether a due-soon
    // notification was scheduled while the application was in front (its alert stays in the
    // application).
    NSString* notificationKey;
    const char* notificationValue;
    bool dueInFront;
    // What the person then presses: "editor Save" or "editor Cancel", "alert " and the alert's
    // button; nothing when neither came.
    const char* press;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const LaunchCase& c, std::ostream* out) { *out << c.name; }

class AppControllerLaunchLinkTest : public URLCommandFixture, public testing::WithParamInterface<LaunchCase> {
protected:
    // The preferences are cleared here as well as at the start of the test, so that no remembered
    // place reaches the next case.
    ~AppControllerLaunchLinkTest() override { vorn_test::NavigationFixture::clearPreferences(); }

    Ref<NSDictionary> launchOptions(const LaunchCase& c) {
        if (c.url)
            return NSDictionary::dictionaryWithObject_forKey(url(c.url).get(), UIApplicationLaunchOptionsURLKey);
        Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
        info->setObject_forKey(NSString::stringWithUTF8String(c.notificationValue).get(), c.notificationKey);
        // The key is added only when it applies, as its absence is what marks an ordinary
        // notification.
        if (c.dueInFront)
            info->setObject_forKey(NSNumber::numberWithBool(true).get(), DueSoonTaskNotificationScheduledInForegroundKey);
        Ref<UILocalNotification> notification = make<UILocalNotification>();
        notification->setUserInfo(info);
        notification->setAlertBody(NS("Pay the rent"));
        return NSDictionary::dictionaryWithObject_forKey(notification.get(), UIApplicationLaunchOptionsLocalNotificationKey);
    }
    // The sidebar's stack, then the content's, as the person sees them.
    std::vector<std::string> stacks() {
        std::vector<std::string> names;
        // Either step may fail, with no sidebar or with another controller on top. The result then
        // has only the content's names, which fails the comparison instead of crashing.
        if (UINavigationController* sidebar = controller->sidebarViewController())
            if (auto* container = cast<SidebarContainerViewController>(sidebar->topViewController()))
                names = vorn_test::describeStack(container->interiorNavigationController()->viewControllers().get());
        for (const std::string& name : vorn_test::describeStack(controller->contentViewController()->viewControllers().get()))
            names.push_back("content " + name);
        return names;
    }
};

// Whatever started the application, and however the person left the editor or alert, the end must
// be the same: no editor, no alert, and both lists at their first screens.
TEST_P(AppControllerLaunchLinkTest, AfterTheLinkOrNotificationTheWindowShowsTheLists) {
    const LaunchCase& c = GetParam();
    vorn_test::NavigationFixture::clearPreferences();
    makeLocalPackage();
    application->finishLaunchingWithOptions(launchOptions(c));
    // The link and the notification are handled after the open, so the loop also waits until
    // neither is still parked.
    runUntil([&] { return controller->_mainThreadCanUseDatabase() && !controller->startupObjectLinkURL() &&
                          !controller->startupLocalNotification(); },
             "the open");
    passTime(1);
    const std::string press = c.press;
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // text begins with "editor ".
    if (press.rfind("editor ", 0) == 0) {
        ItemEditor* editor = ItemEditor::currentItemEditor();
        ASSERT_NE(editor, nullptr);
        if (press == "editor Save")
            editor->save(nullptr);
        else
            editor->cancel(nullptr);
    } else if (!press.empty()) {
        // Takes what follows the first space: in "alert Cancel" the space is at 5, so the button
        // is "Cancel".
        tapAlertButton(press.substr(press.find(' ') + 1));
    }
    passTime(1);
    EXPECT_EQ(ItemEditor::currentItemEditor(), nullptr);
    EXPECT_EQ(alertTexts(), std::vector<std::string>{});
    EXPECT_EQ(stacks(), (std::vector<std::string>{"HomeController", "content InboxController"}));
}

// The malformed link has a non-hexadecimal escape (%ZZ) and ends in the first two bytes of a
// three-byte character (%E2%82); it must still bring an editor that can save. The context named
// "gone" does not exist and must be passed over without an alert, which is why nothing is pressed
// there.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, AppControllerLaunchLinkTest,
    testing::Values(LaunchCase{"Add", "vornix:///add?name=Milk", nullptr, nullptr, false, "editor Save"},
                    LaunchCase{"AddWithNote", "vornix:///add?name=Milk&note=Two%20litres", nullptr, nullptr, false,
                               "editor Cancel"},
                    LaunchCase{"Search", "vornix:///search?q=milk", nullptr, nullptr, false, ""},
                    LaunchCase{"MissingObject", "vornix:///task/gone", nullptr, nullptr, false, "alert Cancel"},
                    LaunchCase{"UnknownCommand", "vornix:///frobnicate", nullptr, nullptr, false, "alert Cancel"},
                    LaunchCase{"MalformedEscape", "vornix:///add?name=Mi%ZZlk%E2%82", nullptr, nullptr, false,
                               "editor Save"},
                    LaunchCase{"DeletedContextsPlace", nullptr, AppControllerRegionTransitionContextIdentifierKey, "gone",
                               false, ""},
                    LaunchCase{"DueAlertClosed", nullptr, DueSoonTaskNotificationKey, "vornix:///task/gone", true,
                               "alert Close"}),
    [](const testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

// The template's kind, not the look of the text, decides the result. A boolean goes by the first
// letter after blanks ("  Ten" is 1), an integer takes the leading digits ("12abc" is 12).
// "<null>" stands for a null object, given when there is no text, while "(nil)" means no result,
// as for a data template or none at all.
TEST(TQMURLParser, CoercesTextToTheKindOfTheTemplate) {
    Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(0);
    const struct {
        NSObject* text;
        Ref<NSObject> templateValue;
        const char* expected;
    } cases[] = {
        {NS("yes"), NSNumber::numberWithBool(false), "1"},
        {NS("  Ten"), NSNumber::numberWithBool(true), "1"},
        {NS("no"), NSNumber::numberWithBool(true), "0"},
        {NS("12abc"), NSNumber::numberWithInt(3), "12"},
        {NS("1.5"), NSNumber::numberWithLongLong(3), "1.5"},
        {NS("1.5"), NSNumber::numberWithDouble(3), "1.5"},
        {NS("text"), NS("template"), "text"},
        {NS("2001-01-02T00:00:00Z"), date, "2001-01-02 00:00:00 +0000"},
        {NS("(a, b)"), NSArray::array(), "(\n    a,\n    b\n)"},
        {NSNull::null(), NS("template"), "<null>"},
        {nullptr, NSNumber::numberWithInt(3), "<null>"},
        {NS("abc"), NSData::data(), "(nil)"},
        {NS("abc"), nullptr, "(nil)"},
    };
    for (const auto& c : cases) {
        id value = TQMURLParser::coerceStringValue_toTypeOfPropertyListValue(c.text, c.templateValue);
        EXPECT_EQ(describe(value), c.expected) << describe(c.text) << " as " << describe(c.templateValue);
    }
    // A 7 prints the same as an integer and as a floating value, so the table cannot tell them
    // apart. Only the int template gives an integer; the long long one gives a floating value,
    // which is how "1.5" keeps its fraction above.
    id integer = TQMURLParser::coerceStringValue_toTypeOfPropertyListValue(NS("7"), NSNumber::numberWithInt(3));
    EXPECT_FALSE(cast<NSNumber>(integer)->isFloatingPoint());
    id floating = TQMURLParser::coerceStringValue_toTypeOfPropertyListValue(NS("7"), NSNumber::numberWithLongLong(3));
    EXPECT_TRUE(cast<NSNumber>(floating)->isFloatingPoint());
}

}  // namespace
