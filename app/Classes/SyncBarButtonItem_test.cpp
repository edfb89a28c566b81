/*
 * Drives a sync bar button item through notifications and a controlled clock, and checks which of
 * its three views is on show. Each test posts the start and finish of a sync as the sync manager
 * would, moves the host's time forward and reads the result through shown(). The cases cover the
 * spinner's minimum time, a finish that has to wait for it, and the ways an error button gives
 * place to the sync button. Time passes only where a test advances it, so the order of posts and
 * advances is what each test is about.
 */
#include "app/Classes/SyncBarButtonItem.h"

#include "app/TestSupport/AppControllerFixture.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "sync/Manager/XMLSyncManager.h"

namespace {

class SyncBarButtonItemTest : public vorn_test::AppControllerFixture {
protected:
    // One test sets the address preference. Restoring it in the destructor keeps that address from
    // later tests, even when a failed assertion ends the test early.
    ~SyncBarButtonItemTest() override { TQPreference::preferenceForKey(XMLSyncRemoteDatabaseURIPreference)->restoreDefaultValue(); }

    static void postStart() {
        NSNotificationCenter::defaultCenter()->postNotificationName_object(XMLSyncManagerStartedSyncNotification,
                                                                          nullptr);
    }
    static void postFinish(NSError* error) {
        // A finish without an error carries no user info at all, rather than a dictionary with an
        // empty entry.
        Ref<NSDictionary> info = error ? NSDictionary::dictionaryWithObject_forKey(error, NS("error")) : nullptr;
        NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(
            XMLSyncManagerFinishedSyncNotification, nullptr, info.get());
    }
    static Ref<NSError> errorWithCode(NSString* domain, NSInteger code) {
        return NSError::errorWithDomain_code_userInfo(domain, code, nullptr);
    }
    // Which one view shows.
    NSInteger shown() const {
        // The mode counts only when exactly one view is visible; none or several give -1, which
        // matches no expected mode. A spinner that is unhidden but stopped counts as not visible,
        // so it also ends in -1.
        NSInteger mode = SyncBarButtonItemDisplayNone;
        int visible = 0;
        if (!item->syncButton()->isHidden())
            mode = SyncBarButtonItemDisplaySyncButton, ++visible;
        if (!item->syncErrorButton()->isHidden())
            mode = SyncBarButtonItemDisplayErrorButton, ++visible;
        if (!item->syncActivityIndicator()->isHidden() && item->syncActivityIndicator()->isAnimating())
            mode = SyncBarButtonItemDisplaySpinner, ++visible;
        return visible == 1 ? mode : -1;
    }

    // Made after the base fixture is constructed, so the item starts with the fixture's
    // application already in place.
    Ref<SyncBarButtonItem> item = SyncBarButtonItem::syncBarButtonItem();
};

TEST_F(SyncBarButtonItemTest, TheSpinnerStaysAtLeastAThirdOfASecondAndTheFinishChoosesTheButton) {
    struct Case {
        const char* name;
        NSTimeInterval syncLength;
        Ref<NSError> error;
        NSInteger after;
    };
    // The last case has an error too, yet expects the sync button: a sync the user cancelled is
    // not shown as a failure.
    const Case cases[] = {
        {"short sync without error", 0.1, nullptr, SyncBarButtonItemDisplaySyncButton},
        {"short sync with an error", 0.1, errorWithCode(NS("TestDomain"), 7), SyncBarButtonItemDisplayErrorButton},
        {"long sync, the user cancelled", 1, errorWithCode(NSCocoaErrorDomain, NSUserCancelledError),
         SyncBarButtonItemDisplaySyncButton},
    };
    for (const auto& c : cases) {
        postStart();
        EXPECT_EQ(shown(), SyncBarButtonItemDisplaySpinner) << c.name;
        host.advance(c.syncLength);
        postFinish(c.error);
        if (c.syncLength < SyncBarButtonItem::SpinnerMinimumTime) {
            // The clock stops 0.02 seconds short of the minimum, counted from the start: 0.1 for
            // the sync, then the minimum less 0.12. The finish is known by now but must still be
            // waiting.
            host.advance(SyncBarButtonItem::SpinnerMinimumTime - c.syncLength - 0.02);
            EXPECT_EQ(shown(), SyncBarButtonItemDisplaySpinner) << c.name;
            EXPECT_TRUE(item->pendingSyncDidFinishNotification()) << c.name;
        }
        // For a short sync this lands 0.03 seconds past the minimum, so the waiting finish has
        // run. A long sync has used up the minimum already and needs no wait.
        host.advance(0.05);
        EXPECT_EQ(shown(), c.after) << c.name;
        EXPECT_FALSE(item->pendingSyncDidFinishNotification()) << c.name;
    }
}

TEST_F(SyncBarButtonItemTest, ASecondSyncStartingWhileTheFirstFinishWaitsKeepsTheSpinner) {
    postStart();
    host.advance(0.1);
    postFinish(errorWithCode(NS("TestDomain"), 7));
    // The new start must drop the waiting finish. If it survived, the first sync's error would
    // replace the spinner during the second that follows.
    postStart();
    host.advance(1);
    EXPECT_EQ(shown(), SyncBarButtonItemDisplaySpinner);
    postFinish(nullptr);
    // No time needs to pass, as the second sync has already lasted a full second; this only lets
    // work that is due now run.
    host.advance(0);
    EXPECT_EQ(shown(), SyncBarButtonItemDisplaySyncButton);
}

// A toolbar that drops its item while a finish waits leaves the delayed call as the item's only
// holder; the next notification cancels that call from inside the item's own handler.
TEST_F(SyncBarButtonItemTest, AnItemHeldOnlyByItsWaitingFinishSurvivesTheNextNotification) {
    for (bool nextIsStart : {true, false}) {
        item = SyncBarButtonItem::syncBarButtonItem();
        postStart();
        host.advance(0.1);
        postFinish(nullptr);
        ASSERT_TRUE(item->pendingSyncDidFinishNotification());
        // Gives up the test's own reference while the finish still waits.
        item = nullptr;
        if (nextIsStart)
            postStart();
        else
            postFinish(errorWithCode(NS("TestDomain"), 7));
        // Runs past the moment the delayed call was due. There is nothing to compare: the test
        // passes if the handlers finish without touching a destroyed item.
        host.advance(1);
    }
}

TEST_F(SyncBarButtonItemTest, TheErrorButtonGoesWhenTheErrorIsClearedOrTheAddressChanges) {
    postStart();
    host.advance(1);
    postFinish(errorWithCode(NS("TestDomain"), 7));
    controller->setLastSyncError(errorWithCode(NS("TestDomain"), 7));
    ASSERT_EQ(shown(), SyncBarButtonItemDisplayErrorButton);
    controller->setLastSyncError(nullptr);
    EXPECT_EQ(shown(), SyncBarButtonItemDisplaySyncButton);

    postStart();
    host.advance(1);
    postFinish(errorWithCode(NS("TestDomain"), 7));
    ASSERT_EQ(shown(), SyncBarButtonItemDisplayErrorButton);
    TQPreference::preferenceForKey(XMLSyncRemoteDatabaseURIPreference)->setStringValue(NS("http://127.0.0.1:9/db/"));
    EXPECT_EQ(shown(), SyncBarButtonItemDisplaySyncButton);
}

TEST_F(SyncBarButtonItemTest, WithoutASyncAddressTheButtonShowsButIsDisabled) {
    EXPECT_EQ(shown(), SyncBarButtonItemDisplaySyncButton);
    EXPECT_FALSE(item->syncButton()->isEnabled());
}

TEST_F(SyncBarButtonItemTest, TheLightStyleReplacesARunningSpinnerByAWhiteOneThatKeepsSpinning) {
    postStart();
    // Held by a reference because the style change replaces this view, and the test still asks the
    // old one for its superview afterwards.
    Ref<UIActivityIndicatorView> grey = item->syncActivityIndicator();
    EXPECT_EQ(grey->activityIndicatorViewStyle(), UIActivityIndicatorViewStyleGray);
    item->setSyncButtonStyle(SyncBarButtonItemStyleLight);
    UIActivityIndicatorView* white = item->syncActivityIndicator();
    EXPECT_NE(white, grey.get());
    EXPECT_EQ(white->activityIndicatorViewStyle(), UIActivityIndicatorViewStyleWhite);
    EXPECT_TRUE(white->isAnimating());
    EXPECT_EQ(white->superview(), item->customView());
    EXPECT_FALSE(grey->superview());
    item->setSyncButtonStyle(SyncBarButtonItemStyleDark);
    EXPECT_EQ(item->syncActivityIndicator()->activityIndicatorViewStyle(), UIActivityIndicatorViewStyleGray);
}

}  // namespace
