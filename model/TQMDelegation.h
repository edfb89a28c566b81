#pragma once
// Shares actions with other people through one iCalendar file at a web address: each delegated
// action is published there as a to-do, and to-dos found there come back as inbox actions. A
// delegation remembers which action stands for which to-do (by the action's primary key) and
// the version last exchanged; all delegations live in "delegation.plist" in the documents folder.
// Works on the store the application has open (TQMApplicationDataStore), on the main thread.
#include "calendar/JKWSynchingCalendarDelegate.h"
#include "platform/Foundation/Foundation.h"

class JKWURLCalendar;
class NSMutableArray;
class NSMutableDictionary;
class NSURL;
class TQMEditingContext;
class TQMProjectInfo;
class TQMTask;

class TQMDelegation : public NSObject, public JKWSynchingCalendarDelegate {
    VORN_DECLARE_CLASS(TQMDelegation)
public:
    TQMDelegation();
    ~TQMDelegation() override;

    // The file URL of "delegation.plist" in the documents folder, found once.
    static NSURL* infoURL();
    // The delegations of the process, read from the delegation file on first use.
    static NSMutableArray* activeDelegations();
    // The delegations a delegation file describes; entries that are no dictionaries are skipped,
    // and a missing or unreadable file describes none.
    static Ref<NSMutableArray> delegationsWithContentsOfURL(NSURL* url);
    // The active delegation of that URL, else a new one added to the active list.
    static TQMDelegation* delegationForURL(NSURL* url);
    // Every active delegation fetches the calendar, then publishes what changed here.
    static void performDelegationSync();

    // The delegation's entry of the delegation file. Values of the wrong type read as missing.
    Ref<NSDictionary> propertyList();
    void setPropertyList(NSDictionary* propertyList);

    NSString* title() const { return _title; }
    void setTitle(NSString* title) { _title = title; }
    NSURL* url() const { return _url; }
    // A new URL drops the calendar and its caching string.
    void setUrl(NSURL* url);
    TQMProjectInfo* defaultProject() const { return _defaultProject; }
    void setDefaultProject(TQMProjectInfo* project);
    NSDate* lastSyncTime() const { return _lastSyncTime; }
    NSDictionary* taskIdToCalUId() const;
    NSDictionary* taskIdToCalVersion() const;

    bool isDelegationForTask(TQMTask* task);
    // The calendar at the URL, made on first use with the kept caching string.
    JKWURLCalendar* calendar();
    // The editing context of the application's open store, or null.
    TQMEditingContext* editingContext();

    // Fetches the calendar; the completed fetch publishes. Does nothing without an open store.
    void performUpdate();
    // Records the deletion of every to-do whose action is gone and an update of every action
    // changed since the last sync, then saves the calendar when anything is pending. Does
    // nothing without an open store.
    void performPublish();
    // Writes the delegation file with every active delegation.
    [[nodiscard]] bool _save(Ref<NSError>* outError);

    // The calendar's questions and reports; its objects are the actions' primary keys.
    Ref<NSString> synchingCalendar_uniqueNameForObject(JKWSynchingCalendar* calendar, NSObject* object) override;
    Ref<NSString> synchingCalendar_versionStringForObject(JKWSynchingCalendar* calendar, NSObject* object) override;
    Ref<NSData> synchingCalendar_icsDataForObject(JKWSynchingCalendar* calendar, NSObject* object) override;
    Ref<NSObject> synchingCalendar_newObjectNamed_versionString_data(JKWSynchingCalendar* calendar, NSString* name,
                                                                     NSString* version, JKWCalObject* data) override;
    void synchingCalendar_updateForObject_versionString_data(JKWSynchingCalendar* calendar, NSObject* object,
                                                             NSString* version, JKWCalObject* data) override;
    void synchingCalendar_deletionForObject(JKWSynchingCalendar* calendar, NSObject* object) override;
    void synchingCalendar_didInsert_versionString(JKWSynchingCalendar* calendar, NSObject* object,
                                                  NSString* version) override;
    void synchingCalendar_didUpdate_versionString(JKWSynchingCalendar* calendar, NSObject* object,
                                                  NSString* version) override;
    void synchingCalendar_didDelete(JKWSynchingCalendar* calendar, NSObject* object) override;
    void synchingCalendar_failedSavingObject_withError(JKWSynchingCalendar* calendar, NSObject* object,
                                                       NSError* error) override;
    // The delegation holds no credentials: a server's challenge is cancelled and logged, and the
    // request fails as any other would.
    bool answersAuthenticationChallenges() const override { return true; }
    void synchingCalendar_requiresAuthentication(JKWSynchingCalendar* calendar,
                                                 NSURLAuthenticationChallenge* challenge) override;
    void synchingCalendarCompletedCheckForExternalChanges_changes(JKWSynchingCalendar* calendar, bool changes) override;
    void synchingCalendarCompletedFetchExternalChanges_withError(JKWSynchingCalendar* calendar, NSError* error) override;
    void synchingCalendarCompletedSave(JKWSynchingCalendar* calendar) override;

    // Fills the action from the to-do's lines up to its end; lines that do not read are skipped.
    static void _setTask_fromCalObject(TQMTask* task, JKWCalObject* data);

private:
    TQMTask* taskForKey(NSObject* key);
    void recordVersion(NSObject* key, NSString* version);
    void forgetKey(NSObject* key);
    void saveLoggingFailure();

    Ref<NSString> _title;
    Ref<NSURL> _url;
    Ref<TQMProjectInfo> _defaultProject;
    Ref<NSDate> _lastSyncTime;
    Ref<NSString> _calendarCachingString;
    Ref<NSMutableDictionary> _taskIdToCalUId;
    Ref<NSMutableDictionary> _taskIdToCalVersion;
    Ref<JKWURLCalendar> _calendar;
    // Whether the running save reported a failure.
    bool _saveFailed = false;
};
