#pragma once
// Capture from the cloud reminders list over CalDAV, for systems without a reminders store: it
// signs in, takes the list named "Vornix" (else "Reminders") that holds to-dos, makes an inbox
// action of every suitable to-do, has the application save them, and only then deletes the
// captured to-dos on the server. A to-do whose DELETE failed is remembered with its entity tag
// (in the user defaults, so across launches) and is not captured again while it keeps that tag;
// its DELETE is sent again with the next capture. A failed save deletes the new tasks and leaves
// the to-dos.
//
// A capture marks itself in the user defaults ("iCloudCaptureInProgress") from start to end, so
// that a capture cut short by a crash is noticed: the next attempt in the foreground asks
// whether to disable capture or retry; in the background it reports a cancellation.
// Main thread only; the CalDAV client reports there.
#include "app/Forecast/TQMRemindersImporter.h"
#include "calendar/JKWDavPrincipalDelegate.h"
#include "calendar/JKWSynchingCalendarDelegate.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/UIAlertView.h"

class JKWCalObject;
class JKWDavCalendar;
class JKWDavPrincipal;
class NSNotification;
class NSURLProtectionSpace;
class TQMTask;

inline constexpr NSString* TQMCalDavToInboxErrorDomain = NS("com.tarvelworks.Vornix.Model.CalDavToInbox.ErrorDomain");
inline constexpr NSInteger TQMCalDavToInboxErrorNoList = 404;
inline constexpr NSString* TQMCalDavCaptureInProgressDefault = NS("iCloudCaptureInProgress");
inline constexpr NSString* TQMCalDavPendingDeletionsDefault = NS("iCloudCapturePendingDeletions");

class TQMCalDavToInbox : public TQMRemindersImporter,
                         public JKWDavPrincipalDelegate,
                         public JKWSynchingCalendarDelegate,
                         public UIAlertViewDelegate {
    VORN_DECLARE_CLASS(TQMCalDavToInbox)
public:
    TQMCalDavToInbox();
    ~TQMCalDavToInbox() override;

    static TQMCalDavToInbox* sharedInstance();
    static NSString* iCloudCaldavHost();
    static Ref<NSString> caldavURLString();
    // Where the importer signs in: caldavURLString unless another server was set (tests set a
    // private one). Null restores the default.
    static Ref<NSURL> serverURL();
    static void setServerURL(NSURL* url);
    static Ref<NSURLProtectionSpace> iCloudProtectionSpace();
    static Ref<NSString> caldavUser();
    static void setCalDavUser(NSString* user);
    // "" without a credential, or with one of another user.
    static Ref<NSString> caldavPassword();
    static void setCalDavPassword(NSString* password);
    static bool isAuthorizationError(NSError* error);
    static bool isEnabled();
    static void setIsEnabled(bool enabled);

    bool isCaptureEnabled() override { return isEnabled(); }
    bool canFetchReminders() override;
    void cancelFetchReminders() override;
    void fetchRemindersUsingEditingContext_delegate(TQMEditingContext* editingContext,
                                                    TQMRemindersImporterDelegate* delegate) override;
    NSTimeInterval preferredFetchDelay() override { return 42.0; }
    bool isWaitingForDisableRetryAlertResponse() const { return _isWaitingForDisableRetryAlertResponse; }
    UIAlertView* disableRetryAlert() const { return _disableRetryAlert; }

    // The task for the to-do, made in the editing context, or null when it is to stay on the server.
    Ref<TQMTask> createTaskFromCalObject_inContext(JKWCalObject* object, TQMEditingContext* editingContext);

    void calDavPrincipal_loggedInWithError(JKWDavPrincipal* principal, NSError* error) override;
    Ref<NSString> synchingCalendar_uniqueNameForObject(JKWSynchingCalendar* calendar, NSObject* object) override;
    Ref<NSObject> synchingCalendar_newObjectNamed_versionString_data(JKWSynchingCalendar* calendar, NSString* name,
                                                                     NSString* versionString,
                                                                     JKWCalObject* data) override;
    void synchingCalendarCompletedFetchExternalChanges_withError(JKWSynchingCalendar* calendar, NSError* error) override;
    void synchingCalendar_didDelete(JKWSynchingCalendar* calendar, NSObject* object) override;
    void synchingCalendarCompletedSave(JKWSynchingCalendar* calendar) override;
    void alertView_clickedButtonAtIndex(UIAlertView* alertView, NSInteger buttonIndex) override;

protected:
    void setFetchingReminders(bool fetching) override;
    // Signs in again before the check, so that the lists are read afresh.
    void contextTriggerWasSet() override;

private:
    void resetConnection();
    void finishWithError(NSError* error);
    // The capture's editing context, held across the network calls and the Disable/Retry alert.
    void setEditingContext(TQMEditingContext* editingContext);
    // The held context while the capture may use it (mayUseEditingContext); null once closing or
    // resetting the database has replaced it or while a worker owns it.
    TQMEditingContext* liveEditingContext() const;
    void deleteCreatedTasks();
    void applicationDidEnterBackground(NSNotification* notification);
    void forgetDisableRetryAlert();

    Ref<TQMEditingContext> _editingContextHold;
    Ref<JKWDavPrincipal> _principal;
    Ref<JKWDavCalendar> _calendar;
    Ref<NSMutableArray> _foundNames;
    // Of this capture: the tasks made, the entity tag of each captured to-do, and the to-dos
    // captured earlier whose DELETE is still owed.
    Ref<NSMutableArray> _createdTasks;
    Ref<NSMutableDictionary> _capturedETags;
    Ref<NSMutableArray> _owedDeletions;
    bool _isWaitingForDisableRetryAlertResponse = false;
    Ref<UIAlertView> _disableRetryAlert;
};
