// The delegate's sync glue against a real WebDAV server: both answers to the desync question, and
// a first sync where neither side has a database.
#include <cctype>
#include <cstdio>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/Classes/VornSplitViewController.h"
#include "app/Settings/DesyncAlertView.h"
#include "app/TestSupport/AppSyncFixture.h"
#include "app/TestSupport/TransactionsOracle.h"
#include "file-store/TQSDAVFileManager.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMEditingContext.h"
#include "model/TQMTask.h"
#include "object-database/VYVDatabase.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UITextField.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLSync/XMLSynchronizer.h"
#include "sync/TestSupport/XMLTestContexts.h"
#include "ui-toolkit/Alerts/YJIAlert.h"
#include "ui-toolkit/Alerts/YJICertificateTrustAlert.h"
#include "ui-toolkit/Alerts/YJIPasswordAlert.h"

namespace {

namespace fs = std::filesystem;

// What the process logs from its making until taken (or its end, when a test stops early).
class LoggedDuringScope {
public:
    // Google Test allows one stderr capture at a time, so two of these objects must not overlap.
    LoggedDuringScope() { testing::internal::CaptureStderr(); }
    // A failed ASSERT returns from the test before take() is reached. Ending the capture here
    // keeps it from running on into the next test.
    ~LoggedDuringScope() {
        if (!_taken)
            (void)take();
    }
    std::string take() {
        // Set before the capture is read, so the destructor does not try to end it a second time.
        // Call take() once at most.
        _taken = true;
        return testing::internal::GetCapturedStderr();
    }

private:
    bool _taken = false;
};

// Google Test makes a new fixture for each test, so each starts from a fresh launch. The launch
// makes no database: a test either calls openDatabaseWithAction or lets the first sync create one.
class AppControllerSync_Integration : public vorn_test::AppSyncFixture {
protected:
    AppControllerSync_Integration() { launch(); }

    // A database of this device with one inbox action, saved.
    void openDatabaseWithAction(const char* name) {
        // The store is opened by work that finishWorkers() completes, so dataStore() is checked
        // only after that.
        controller->createLocalDataStore();
        finishWorkers();
        ASSERT_TRUE(controller->dataStore());
        if (controller->splitViewController()->modalViewController())
            controller->splitViewController()->dismissModalViewControllerAnimated(false);
        TQMTask::createInboxInEditingContext(controller->dataStore()->editingContext())
            ->setName(NSString::stringWithUTF8String(name));
        Ref<NSError> error;
        // Saved at once, so that the action is part of the database the next sync sends.
        ASSERT_TRUE(controller->dataStore()->saveTransaction(&error)) << error;
    }
    // Answers false while there is no store, as can happen while a sync replaces the database. The
    // name must match in full.
    bool inboxHas(const char* name) {
        if (!controller->dataStore())
            return false;
        Ref<NSArray> inbox = controller->inboxTasks();
        for (const id& task : *inbox) {
            // A task may have no name, so the cast result is tested before it is compared.
            Ref<NSString> taskName = cast<NSString>(cast<TQMTask>(task.get())->name().get());
            if (taskName && taskName->isEqualToString(NSString::stringWithUTF8String(name)))
                return true;
        }
        return false;
    }
    // A new database of this device, unrelated to the one on the server, synced there: the
    // desync question comes up.
    DesyncAlertView* desyncWithNewDatabase(const char* action, const std::string& url) {
        // The address is set after the new database is open and before the sync starts, so the
        // sync meets a server database this one does not descend from. The function returns once
        // that sync has ended, with the question still up, so a sync seen later comes from the
        // answer. It checks with EXPECT because ASSERT cannot be used in a function that returns a
        // value; the caller tests the pointer.
        openDatabaseWithAction(action);
        setSyncAddress(url);
        controller->synchronizeNow();
        DesyncAlertView* question = waitForAlert<DesyncAlertView>();
        EXPECT_TRUE(controller->isRunningDesyncAlert());
        EXPECT_TRUE(waitUntil([this] { return !syncing(); }));
        return question;
    }
};

// Three databases take part. The first is synced to fill the server, the second replaces it there,
// and the third is given up for the server's copy, which by then is the second.
TEST_F(AppControllerSync_Integration, DesyncKeepingEitherDatabaseReplacesTheOtherOne) {
    storePassword(ApacheServer::shared().port(), NS("http"));
    const std::string url = remote(ApacheServer::shared().url(""), "desync");
    openDatabaseWithAction("First device's action");
    setSyncAddress(url);
    // Puts a database on the server. Without it the next new database would meet an empty address
    // and no question would come up.
    syncNowAndWait();
    ASSERT_FALSE(serverTransactions("desync").empty());
    // The type of each sync as it starts, read from the manager that posts the notice.
    std::vector<XMLSynchronizerType> startedTypes;
    // A plain object that serves only as the key under which the block is registered and later
    // removed.
    Ref<NSObject> observer = make<NSObject>();
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer,
        [&](NSNotification* notice) {
            // A notice from another kind of object, or from a manager with no current
            // synchronizer, is left out.
            if (auto* manager = cast<XMLSyncManager>(notice->object()); manager && manager->currentSynchronizer())
                startedTypes.push_back(manager->currentSynchronizer()->type());
        },
        XMLSyncManagerStartedSyncNotification, nullptr);

    // Keeping this device's database copies it to the server (a replace-remote sync).
    DesyncAlertView* question = desyncWithNewDatabase("Kept on the device", url);
    ASSERT_TRUE(question);
    EXPECT_FALSE(controller->shouldAutoSyncNow()) << "no automatic sync while the question is open";
    // Drops the type of the sync that raised the question, so that the list holds only what the
    // answer starts.
    startedTypes.clear();
    // Button 1 keeps the device's database; button 2, used further down, keeps the server's.
    question->dismissWithClickedButtonIndex_animated(1, false);
    // Checked without advancing the host: the dismissal itself must clear the flag, or automatic
    // syncs would stay held back.
    EXPECT_FALSE(controller->isRunningDesyncAlert());
    ASSERT_TRUE(waitUntil([this] { return !syncing(); }));
    ASSERT_TRUE(controller->dataStore());
    // Comparing the whole list also proves that the answer started one sync and no second one.
    EXPECT_EQ(startedTypes, std::vector<XMLSynchronizerType>{XMLSynchronizerTypeReplaceRemoteWithLocal});
    EXPECT_EQ(serverTransactions("desync"),
              localTransactions());
    // The listing the server gives over WebDAV must agree with the transactions found on it, and
    // the comparison below must then find the same number on the server and the device.
    EXPECT_EQ(propfindTransactions(url), serverTransactions("desync"));
    EXPECT_EQ(vorn_test::compareServerAndDeviceTransactions(url, controller->dataStoreURL()->path()->UTF8String()),
              vorn_test::sameTransactions(localTransactions().size()));

    // Keeping the server's replaces this device's (a replace-local sync), which reopens it.
    question = desyncWithNewDatabase("Lost on the device", url);
    // From here the server holds "Kept on the device", and the device holds only "Lost on the
    // device".
    ASSERT_TRUE(question);
    startedTypes.clear();
    question->dismissWithClickedButtonIndex_animated(2, false);
    // The end of the sync is not enough, since the store is closed while its database is replaced.
    // Running the workers inside the condition lets the reopening finish.
    ASSERT_TRUE(waitUntil([this] {
        finishWorkers();
        return !syncing() && controller->dataStore();
    }));
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
    ASSERT_FALSE(startedTypes.empty());
    // Only the first type is checked here, so further syncs after the store has reopened do not
    // fail the test.
    EXPECT_EQ(startedTypes.front(), XMLSynchronizerTypeReplaceLocalWithRemote);
    // This action was not in the database just given up, so finding it proves that the store now
    // open came from the server.
    EXPECT_TRUE(inboxHas("Kept on the device"));
    EXPECT_FALSE(inboxHas("Lost on the device"));
    EXPECT_EQ(propfindTransactions(url), serverTransactions("desync"));
    EXPECT_EQ(vorn_test::compareServerAndDeviceTransactions(url, controller->dataStoreURL()->path()->UTF8String()),
              vorn_test::sameTransactions(serverTransactions("desync").size()));
}

TEST_F(AppControllerSync_Integration, WhenNeitherSideHasADatabaseANewOneIsCreatedAndSynced) {
    storePassword(ApacheServer::shared().port(), NS("http"));
    Ref<NSError> error;
    // Sets the address through the sync manager itself, so that a refused address is reported with
    // its error.
    ASSERT_TRUE(XMLSyncManager::setSyncURI_error(
        NSURL::URLWithString(NSString::stringWithUTF8String(remote(ApacheServer::shared().url(""), "fresh"))), &error))
        << error;
    // The case depends on this: with a local database present, the set-up would not have to create
    // one.
    ASSERT_FALSE(controller->localDataStoreExists());
    // Success here means only that the set-up went ahead. Making the database and syncing it go on
    // afterwards, hence the wait.
    ASSERT_TRUE(controller->syncSetupCompleted(&error)) << error;
    // No single condition is enough: no sync is running before the first one starts, and
    // transactions can reach the server before the sync has ended.
    ASSERT_TRUE(waitUntil([this] {
        finishWorkers();
        return controller->dataStore() && !serverTransactions("fresh").empty() && !syncing();
    }));
    EXPECT_TRUE(controller->localDataStoreExists());
    EXPECT_FALSE(controller->lastSyncError()) << controller->lastSyncError();
    EXPECT_EQ(serverTransactions("fresh"), localTransactions());
    EXPECT_EQ(propfindTransactions(remote(ApacheServer::shared().url(""), "fresh")), serverTransactions("fresh"));
}

// The typed passwords reach the keychain alone: not the log, the sync error, the preferences
// or any other file of the container.
TEST_F(AppControllerSync_Integration, ATypedPasswordSyncsAndIsKeptAfterAWrongOneAskedAgain) {
    const std::string wrongPassword = "Wr0ng-typed-pw";
    const std::string url = remote(ApacheServer::shared().url(""), "typed");
    // No password is stored in this test, so the sync has to ask for one.
    openDatabaseWithAction("Typed password's action");
    setSyncAddress(url);
    // Capture begins before the sync, so that what is logged around both password prompts is
    // searched.
    LoggedDuringScope log;
    controller->synchronizeNow();

    YJIPasswordAlert* prompt = waitForAlert<YJIPasswordAlert>();
    ASSERT_TRUE(prompt) << "no password alert came up";
    prompt->usernameTextField()->setText(NS("sync"));
    typeAndReturn(prompt->passwordTextField(), NSString::stringWithUTF8String(wrongPassword));
    // Waits for the first prompt to go. Otherwise the next waitForAlert could return the same
    // prompt, still on screen, and the second password would be typed into it.
    ASSERT_TRUE(waitUntil([&] { return topAlert() != prompt->alertView(); })) << "the return key sends the password";
    prompt = waitForAlert<YJIPasswordAlert>();
    ASSERT_TRUE(prompt) << "a refused password asks again";
    EXPECT_TRUE(serverTransactions("typed").empty());
    // There may be no error at this point, which passes; an error fails only if its description
    // contains the password.
    Ref<NSError> refusal = controller->lastSyncError();
    EXPECT_FALSE(refusal && refusal->description()->UTF8String().find(wrongPassword) != std::string::npos)
        << "the refused password is in the sync error";
    // Only the password is typed this time; the user name field of the second prompt is left as it
    // came up.
    typeAndReturn(prompt->passwordTextField(), NS("s3cret"));

    ASSERT_TRUE(waitUntil([this] { return !serverTransactions("typed").empty() && !syncing(); }))
        << "no sync with the typed password";
    EXPECT_FALSE(controller->lastSyncError()) << controller->lastSyncError();
    EXPECT_FALSE(serverTransactions("typed").empty());
    EXPECT_EQ(serverTransactions("typed"), localTransactions());
    EXPECT_EQ(propfindTransactions(url), serverTransactions("typed"));
    Ref<NSString> kept = storedPassword(ApacheServer::shared().port(), NS("http"));
    EXPECT_TRUE(kept && kept->isEqualToString(NS("s3cret"))) << "the keychain keeps the accepted password";

    const std::string logged = log.take();
    // The preferences are turned into one text, so a password is found whichever key it is stored
    // under.
    const std::string preferences =
        NSUserDefaults::standardUserDefaults()->dictionaryRepresentation()->description()->UTF8String();
    // The refused password and the accepted one are both searched for.
    for (const std::string& password : {wrongPassword, std::string("s3cret")}) {
        EXPECT_EQ(logged.find(password), std::string::npos) << password << " is in the log";
        EXPECT_EQ(preferences.find(password), std::string::npos) << password << " is in the preferences";
        for (const auto& entry : fs::recursive_directory_iterator(container.root())) {
            // Files directly inside a folder named Keychains are skipped, because the accepted
            // password is meant to be there.
            if (!entry.is_regular_file() || entry.path().parent_path().filename() == "Keychains")
                continue;
            // Read whole and as raw bytes, so that binary files such as databases are searched as
            // well as text.
            std::ifstream file(entry.path(), std::ios::binary);
            std::string contents{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            EXPECT_EQ(contents.find(password), std::string::npos) << password << " is in " << entry.path();
        }
    }
}

// A fold that cannot roll forward during a sync (here an earlier fold's marker is left behind)
// ends the main thread's wait and answers nothing; when the sync has ended the store is reopened
// from a rebuilt cache, with the pulled edit in it.
TEST_F(AppControllerSync_Integration, AFoldThatCannotRollForwardEndsItsWaitAndTheStoreIsRebuiltAfterTheSync) {
    // The address and the folder name the same place on the server, which lets the test put a
    // transaction there without a sync.
    const std::string url = ApacheServer::shared().url("/roll-forward/db/");
    const fs::path folder = ApacheServer::shared().root() / "roll-forward" / "db";
    openDatabaseWithAction("Before the failed fold");
    setSyncAddress(url);
    syncNowAndWait();
    ASSERT_FALSE(sync_test::transactionNamesIn(folder).empty());
    // Plays another device's edit. The name carries this device's tail between "=" and "+": with a
    // tail of "abc" it is "20260105000000=abc+rf1.zip", so the edit follows directly on what the
    // device already has.
    xml_test::writeTestTransaction(folder.string(),
                                   "20260105000000=" + std::string(controller->dataStore()->tailTransactionIdentifier()->UTF8String()) + "+rf1.zip",
                                   "<context id=\"rf1\"><name>Orchard</name></context>");
    Ref<NSError> error;
    Ref<NSString> marker = controller->dataStore()->connectedURL()->path()->stringByAppendingFormat(
        NS(".%@"), XMLDataStoreRollForwardMarkerExtension);
    // An empty file is enough to stand for the marker of an earlier fold.
    ASSERT_TRUE(NSData::data()->writeToFile_options_error(marker, 0, &error)) << error;
    // Held by a counted reference, so the old store's memory cannot be reused for the new one and
    // comparing the two pointers below is reliable.
    Ref<XMLDataStore> failing = controller->dataStore();

    syncNowAndWait();
    // The failed fold must not leave the delegate believing that one is still under way.
    EXPECT_FALSE(controller->incorporationInProgress());
    // A store that is merely present could still be the failed one, so it must be a different
    // object, and the main thread must be allowed to use it.
    ASSERT_TRUE(waitUntil([&] {
        finishWorkers();
        return controller->dataStore() && controller->dataStore() != failing.get() && controller->_mainThreadCanUseDatabase();
    })) << "the store was not reopened";
    std::vector<std::string> names = xml_test::contextNames(controller->dataStore());
    // The edit could not be folded into the old store, so finding it here shows that the rebuilt
    // one includes what was pulled.
    EXPECT_NE(std::find(names.begin(), names.end(), "Orchard"), names.end()) << "the pulled edit is not in the rebuilt store";
    // The failed fold is recovered from and must not be reported as a sync error.
    EXPECT_FALSE(controller->lastSyncError()) << controller->lastSyncError();
    EXPECT_EQ(propfindTransactions(url), sync_test::transactionNamesIn(folder));
    EXPECT_EQ(vorn_test::compareServerAndDeviceTransactions(url, controller->dataStoreURL()->path()->UTF8String()),
              vorn_test::sameTransactions(sync_test::transactionNamesIn(folder).size()));
}

// No password is stored beforehand, so the sync stops at the prompt and its outcome rests on the
// cancel button.
TEST_F(AppControllerSync_Integration, CancellingThePasswordEndsTheSyncWithoutAskingAgainOrStoringAPassword) {
    const std::string url = remote(ApacheServer::shared().url(""), "cancelled");
    openDatabaseWithAction("Never sent");
    setSyncAddress(url);
    controller->synchronizeNow();
    YJIPasswordAlert* prompt = waitForAlert<YJIPasswordAlert>();
    ASSERT_TRUE(prompt) << "no password alert came up";
    prompt->alertView()->dismissWithClickedButtonIndex_animated(prompt->alertView()->cancelButtonIndex(), false);
    ASSERT_TRUE(waitUntil([this] { return !syncing(); }));
    // Gives a second prompt time to appear; checking right after the sync ends could miss it.
    host.advance(1);
    // Another alert may be up. Only one whose delegate is a password alert counts as asking again.
    UIAlertView* shown = topAlert();
    EXPECT_FALSE(shown && dynamic_cast<YJIPasswordAlert*>(shown->delegate())) << "a cancelled password is not asked again";
    EXPECT_TRUE(serverTransactions("cancelled").empty());
    EXPECT_FALSE(storedPassword(ApacheServer::shared().port(), NS("http")));
}

// The server's self-signed certificate: Cancel stops the sync, Continue goes on this once, Trust
// Always keeps the host with that certificate, and another certificate on the same host asks again.
TEST_F(AppControllerSync_Integration, TheTrustPromptDecidesWhetherASelfSignedServerIsUsed) {
    const int port = ApacheServer::shared().tlsPort();
    // With the password already stored, the certificate is the one thing left to ask about.
    storePassword(port, NS("https"));
    const std::string url = remote(ApacheServer::shared().tlsURL(""), "trusted");
    openDatabaseWithAction("Over TLS");
    setSyncAddress(url);
    // The host's clock runs fast while the test waits, so an automatic sync may already be
    // asking: its prompt is answered as well.
    auto answerTrustPrompt = [this](NSInteger button) {
        // Starts a sync only when none is running and no trust prompt is up, so an automatic
        // sync's prompt is answered in place of a second sync being started.
        if (!syncing() && !controller->isDisplayingTrustPrompt())
            controller->synchronizeNow();
        YJICertificateTrustAlert* prompt = waitForAlert<YJICertificateTrustAlert>();
        EXPECT_TRUE(prompt) << "no trust prompt for button " << button;
        if (!prompt)
            return;
        EXPECT_TRUE(controller->isDisplayingTrustPrompt());
        prompt->alertView()->dismissWithClickedButtonIndex_animated(button, false);
        // Waits for the prompt as well as the sync, so that the next call does not pick up the
        // prompt just answered.
        EXPECT_TRUE(waitUntil([this] { return !syncing() && !controller->isDisplayingTrustPrompt(); }));
    };
    // Reads the preference anew on each call; null means that no host is kept.
    auto trustedHost = [] { return TQPreference::preferenceForKey(TQSTrustedSyncHostPreference)->stringValue(); };

    answerTrustPrompt(YJICertificateTrustAlertCancelButton);
    EXPECT_TRUE(serverTransactions("trusted").empty()) << "Cancel sends nothing";
    EXPECT_FALSE(trustedHost());

    answerTrustPrompt(YJICertificateTrustAlertContinueButton);
    // Either way the session's trust is in place by now, so this sync is not expected to ask.
    if (serverTransactions("trusted").empty())
        syncNowAndWait();  // the prompt answered was an earlier sync's, which had ended
    EXPECT_FALSE(serverTransactions("trusted").empty());
    EXPECT_EQ(serverTransactions("trusted"), localTransactions());
    EXPECT_EQ(propfindTransactions(url), serverTransactions("trusted"));
    EXPECT_FALSE(trustedHost()) << "Continue trusts until the application ends, and is not kept";
    // A second sync in the same session shows whether Continue is remembered beyond the sync that
    // asked.
    syncNowAndWait();
    UIAlertView* shown = topAlert();
    EXPECT_FALSE(shown && dynamic_cast<YJICertificateTrustAlert*>(shown->delegate())) << "Continue lasts the session";

    // As after a new launch: the session's trust is gone.
    TQSDAVFileManager::removeTrustedHost(NS("127.0.0.1"));
    // Trust Always must leave two things behind: the host in the preferences and the fingerprint
    // of the certificate it presented.
    answerTrustPrompt(YJICertificateTrustAlertTrustAlwaysButton);
    Ref<NSString> host = trustedHost();
    EXPECT_TRUE(host && host->isEqualToString(NS("127.0.0.1")));
    EXPECT_TRUE(TQSDAVFileManager::trustedFingerprintForHost(NS("127.0.0.1"))) << "the certificate is pinned";
    // Now the kept trust has to answer for the certificate, since the session's trust was removed
    // before the prompt.
    syncNowAndWait();
    shown = topAlert();
    EXPECT_FALSE(shown && dynamic_cast<YJICertificateTrustAlert*>(shown->delegate())) << "the pinned certificate is not asked about";
    EXPECT_FALSE(controller->lastSyncError()) << controller->lastSyncError();

    // The same host on its other port, which presents another certificate. The trust prompt
    // comes before the password would be asked for.
    setSyncAddress(remote("https://127.0.0.1:" + std::to_string(ApacheServer::shared().otherTLSPort()), "trusted"));
    answerTrustPrompt(YJICertificateTrustAlertCancelButton);
}

// The pulled edit waits while the keyboard is up (an edit in progress must not change under the
// user) and is folded in as soon as the keyboard has gone.
TEST_F(AppControllerSync_Integration, AnEditPulledWhileTheKeyboardIsUpIsFoldedInWhenItHides) {
    const std::string url = ApacheServer::shared().url("/keyboard/db/");
    openDatabaseWithAction("Before the keyboard");
    setSyncAddress(url);
    syncNowAndWait();
    ASSERT_FALSE(sync_test::transactionNamesIn(ApacheServer::shared().root() / "keyboard" / "db").empty());
    // Another device's edit, on the server after this device's tail.
    xml_test::writeTestTransaction((ApacheServer::shared().root() / "keyboard" / "db").string(),
                                   "20260105000000=" + std::string(controller->dataStore()->tailTransactionIdentifier()->UTF8String()) + "+kb1.zip",
                                   "<context id=\"kb9\"><name>Garden</name></context>");
    // Turns true only when the pulled edit is in the open store; being on the server or waiting to
    // be folded in does not count.
    auto folded = [this] {
        std::vector<std::string> names = xml_test::contextNames(controller->dataStore());
        return std::find(names.begin(), names.end(), "Garden") != names.end();
    };

    // A real field in the view hierarchy is needed, because the keyboard comes up for the first
    // responder.
    Ref<UITextField> field = make<UITextField>(CGRectMake(100, 100, 200, 31));
    controller->splitViewController()->view()->addSubview(field.get());
    ASSERT_TRUE(field->becomeFirstResponder());
    // The delegate's own answer is waited for, as this is the state in which a pulled edit has to
    // be held back.
    ASSERT_TRUE(waitUntil([this] { return !controller->shouldApplyAutomaticChanges(); })) << "the keyboard did not come up";
    // The sync runs to its end under the keyboard: the edit is fetched but stays pending, and the
    // store is unchanged.
    syncNowAndWait();
    EXPECT_TRUE(controller->incorporationPending());
    EXPECT_FALSE(folded()) << "folded in under the keyboard";

    // Zero means that the notice has not come yet; the block then records the clock's time at the
    // notice.
    NSTimeInterval hiddenAt = 0;
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        field.get(), [&hiddenAt](NSNotification*) { hiddenAt = Clock::now(); }, UIKeyboardDidHideNotification, nullptr);
    field->resignFirstResponder();
    ASSERT_TRUE(waitUntil([&] { return hiddenAt > 0; }));
    host.advance(0.05);
    NSNotificationCenter::defaultCenter()->removeObserver(field.get());
    // Proves that the checks below run in time. If the keyboard hid at 12.00, the clock may read
    // 12.05 at most, so a wait that ran on past the notice fails here. The 1e-9 allows for
    // floating-point rounding.
    EXPECT_LE(Clock::now() - hiddenAt, 0.05 + 1e-9);
    EXPECT_TRUE(folded()) << "not folded in within 0.05 s of the keyboard hiding";
    EXPECT_FALSE(controller->incorporationPending());
    EXPECT_EQ(propfindTransactions(url), sync_test::transactionNamesIn(ApacheServer::shared().root() / "keyboard" / "db"));
    field->removeFromSuperview();
}

// A settings link opened on a device without a database, confirmed with "Replace": the link's
// address becomes the sync address and the first sync makes the database on both sides.
TEST_F(AppControllerSync_Integration, ASettingsLinkConfirmedWithReplaceSetsUpSyncAndTheFirstSyncRuns) {
    // Built without the remote() helper, because the same path is looked up as a folder under the
    // server's root below.
    const std::string address = ApacheServer::shared().url("/settings-link/db/");
    std::string encoded;
    for (char c : address) {
        // Room for the percent sign, two hex digits and the terminator. The casts keep a negative
        // char from printing more than two digits and from being passed to isalnum, which does not
        // accept one.
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
        encoded += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? std::string(1, c) : escaped;
    }
    ASSERT_FALSE(controller->localDataStoreExists());
    EXPECT_TRUE(controller->openURL(NSURL::URLWithString(NSString::stringWithUTF8String("x-vornix-settings:///?url=" + encoded))));
    UIAlertView* question = topAlert();
    ASSERT_TRUE(question) << "no confirmation";
    // The button is found by its title, so its position may change. If it is missing, -1 remains
    // and the check below ends the test before a wrong button is pressed.
    NSInteger replace = -1;
    for (NSInteger index = 0; index < question->numberOfButtons(); ++index)
        if (question->buttonTitleAtIndex(index)->isEqualToString(NS("Replace")))
            replace = index;
    ASSERT_GE(replace, 0);
    question->dismissWithClickedButtonIndex_animated(replace, false);

    const fs::path folder = ApacheServer::shared().root() / "settings-link" / "db";
    // The folder does not exist until the sync makes it, so its existence is tested before its
    // contents are listed.
    ASSERT_TRUE(waitUntil([&] {
        finishWorkers();
        return controller->dataStore() && fs::exists(folder) && !sync_test::transactionNamesIn(folder).empty() && !syncing();
    })) << "no first sync to the link's address";
    Ref<NSObject> set = TQPreference::preferenceForKey(XMLSyncRemoteDatabaseURIPreference)->objectValue();
    // An unset preference is compared as an empty string, which fails the check without following
    // a null pointer.
    EXPECT_EQ(set ? set->description()->UTF8String() : "", address);
    EXPECT_FALSE(controller->lastSyncError()) << controller->lastSyncError();
    // The device, the server's folder and the server's own listing must hold the same
    // transactions, so the new database is complete on both sides.
    EXPECT_EQ(sync_test::transactionNamesIn(folder), localTransactions());
    EXPECT_EQ(propfindTransactions(address), localTransactions());
}

}  // namespace
