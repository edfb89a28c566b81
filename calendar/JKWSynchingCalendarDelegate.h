#pragma once
// What a synching calendar asks of and tells its owner. Every operation is optional: the defaults
// do what a delegate that does not answer would (no name, no version, no data, no new object).
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSString.h"

class JKWCalObject;
class JKWSynchingCalendar;
class NSURLAuthenticationChallenge;

class JKWSynchingCalendarDelegate {
public:
    virtual Ref<NSString> synchingCalendar_uniqueNameForObject(JKWSynchingCalendar*, NSObject*) { return nullptr; }
    virtual Ref<NSString> synchingCalendar_versionStringForObject(JKWSynchingCalendar*, NSObject*) {
        return nullptr;
    }
    // The object's iCalendar text (normally a component's icsData).
    virtual Ref<NSData> synchingCalendar_icsDataForObject(JKWSynchingCalendar*, NSObject*) { return nullptr; }
    // The local object for a remote one not filed yet, or null to ignore it.
    virtual Ref<NSObject> synchingCalendar_newObjectNamed_versionString_data(JKWSynchingCalendar*, NSString*,
                                                                             NSString*, JKWCalObject*) {
        return nullptr;
    }
    virtual void synchingCalendar_updateForObject_versionString_data(JKWSynchingCalendar*, NSObject*, NSString*,
                                                                     JKWCalObject*) {}
    virtual void synchingCalendar_deletionForObject(JKWSynchingCalendar*, NSObject*) {}
    virtual void synchingCalendar_didInsert_versionString(JKWSynchingCalendar*, NSObject*, NSString*) {}
    virtual void synchingCalendar_didUpdate_versionString(JKWSynchingCalendar*, NSObject*, NSString*) {}
    virtual void synchingCalendar_didDelete(JKWSynchingCalendar*, NSObject*) {}
    // The range of remote objects to list; without both the whole calendar is listed.
    virtual Ref<NSDate> synchingCalendarEarliestDate(JKWSynchingCalendar*) { return nullptr; }
    virtual Ref<NSDate> synchingCalendarLatestDate(JKWSynchingCalendar*) { return nullptr; }
    virtual void synchingCalendar_failedSavingObject_withError(JKWSynchingCalendar*, NSObject*, NSError*) {}
    // Whether the delegate answers a server's challenge itself; otherwise the calendar goes on
    // without credentials.
    virtual bool answersAuthenticationChallenges() const { return false; }
    // Answer through the challenge's sender.
    virtual void synchingCalendar_requiresAuthentication(JKWSynchingCalendar*, NSURLAuthenticationChallenge*) {}
    virtual void synchingCalendarCompletedCheckForExternalChanges_changes(JKWSynchingCalendar*, bool) {}
    virtual void synchingCalendarCompletedFetchExternalChanges_withError(JKWSynchingCalendar*, NSError*) {}
    virtual void synchingCalendarCompletedSave(JKWSynchingCalendar*) {}

protected:
    ~JKWSynchingCalendarDelegate() = default;
};
