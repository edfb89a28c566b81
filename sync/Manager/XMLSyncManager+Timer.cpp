// When the next automatic sync happens: a while after the first unsynced edit, else a while after
// the last sync, and at once when the application leaves the screen with a sync due soon.
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/UIDevice.h"
#include "sync/Manager/XMLSyncManager.h"

namespace {

// Used when a preference and its registered default are both unset.
constexpr NSTimeInterval fallbackTimeFromFirstEditToSync = 60;
constexpr NSTimeInterval fallbackMaximumTimeBetweenSync = 3600;
// A sync due within this time when the application enters the background starts at once.
constexpr NSTimeInterval backgroundSyncWindow = 120;

// Zero and negative values count as unset, in the preference and in its registered default alike.
// A stored 0 over a registered 300 gives 300; a stored 0 over a registered 0 gives the fallback.
NSTimeInterval positiveSeconds(NSString* key, NSTimeInterval fallback) {
    TQPreference* preference = TQPreference::preferenceForKey(key);
    if (double value = preference->doubleValue(); value > 0)
        return value;
    Ref<NSNumber> registered = cast<NSNumber>(preference->defaultObjectValue());
    return registered && registered->doubleValue() > 0 ? registered->doubleValue() : fallback;
}

NSTimeInterval timeFromFirstEditToSync() {
    return positiveSeconds(XMLSyncTimeFromFirstEditToSyncPreference, fallbackTimeFromFirstEditToSync);
}

}  // namespace

void XMLSyncManager::localEditSaved() {
    // Returning before the count goes up keeps later saves from moving the timer: with a delay of
    // 60 seconds, a first save at 0 and another at 50 still sync at 60.
    if (hasUnsynchedLocalEdit())
        return;
    ++_localEditCount;
    if (!_currentSynchronizer)
        _resetSyncEvent();
}

void XMLSyncManager::_resetSyncEvent() {
    NSTimeInterval now = NSDate::date()->timeIntervalSinceReferenceDate();
    NSTimeInterval time;
    // A Bonjour server location is due at once until the first event has fired; _syncEventFired
    // sets the flag, and later resets use the delays below.
    if (!_hasSyncEventFiredBefore && syncTypeForURI(_remoteDatabaseURI) == XMLSyncTypeBonjour &&
        isBonjourSyncServerURI(_remoteDatabaseURI)) {
        time = now;
    } else if (hasUnsynchedLocalEdit()) {
        time = now + timeFromFirstEditToSync();
    } else {
        TQPreference* last = TQPreference::preferenceForKey(XMLSyncLastSyncDatePreference);
        Ref<NSDate> date = last->hasNonDefaultValue() ? cast<NSDate>(last->objectValue()) : nullptr;
        // An old sync date gives a time in the past, which the clamp in _resetSyncEvent_forTime
        // turns into no wait: last synced at 1000 with a maximum of 3600 is due at 4600, so at
        // 5000 the delay is 0.
        time = (date ? date->timeIntervalSinceReferenceDate() : now) +
               positiveSeconds(XMLSyncMaximumTimeBetweenSyncPreference, fallbackMaximumTimeBetweenSync);
    }
    _resetSyncEvent_forTime(!XMLSyncURLIsPlaceholder(_remoteDatabaseURI), time);
}

void XMLSyncManager::_resetSyncEvent_forTime(bool schedule, NSTimeInterval time) {
    willChangeValueForKey(NS("nextQueuedSyncDate"));
    if (_syncTimer)
        _syncTimer->invalidate();
    _syncTimer = nullptr;
    if (schedule) {
        NSTimeInterval delay = std::max(0.0, time - NSDate::date()->timeIntervalSinceReferenceDate());
        // The block holds a plain pointer that doesn't keep the manager alive, so the timer must
        // be invalidated before the manager goes away.
        _syncTimer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(delay, false,
                                                                           [this](NSTimer*) { _syncEventFired(); });
    }
    didChangeValueForKey(NS("nextQueuedSyncDate"));
}

void XMLSyncManager::_cancelSyncEvent() {
    if (!_syncTimer)
        return;
    willChangeValueForKey(NS("nextQueuedSyncDate"));
    _syncTimer->invalidate();
    _syncTimer = nullptr;
    didChangeValueForKey(NS("nextQueuedSyncDate"));
}

void XMLSyncManager::_syncEventFired() {
    if (isInvalidated())
        return;
    Ref<XMLSyncManager> keep(this);
    _hasSyncEventFiredBefore = true;
    _cancelSyncEvent();
    Ref<NSError> error;
    Ref<NSURL> url = resolvedRemoteDatabaseURL(&error);
    if (url && shouldAutoSyncNowWithRemoteDatabaseURL(url)) {
        error = nullptr;
        if (!syncNowWithType_remoteDatabaseURL_error(XMLSynchronizerTypeIntegrate, url, &error)) {
            if (error)
                (void)handleSynchronizationError_synchronizer(error, nullptr);
            // The timer was cancelled above, so a sync that could not start needs a new one here
            // or no automatic retry would follow.
            _resetSyncEvent();
        }
        return;
    }
    // With no resolved URL, or when the hook declines, the retry comes after the edit delay even
    // if no edit is waiting.
    _resetSyncEvent_forTime(!XMLSyncURLIsPlaceholder(_remoteDatabaseURI),
                            NSDate::date()->timeIntervalSinceReferenceDate() + timeFromFirstEditToSync());
}

void XMLSyncManager::_applicationDidEnterBackground(NSNotification*) {
    if (_currentSynchronizer || !UIDevice::currentDevice()->isMultitaskingSupported() || !_syncTimer)
        return;
    Ref<NSError> error;
    Ref<NSURL> url = resolvedRemoteDatabaseURL(&error);
    if (!url || !shouldAutoSyncNowWithRemoteDatabaseURL(url))
        return;
    // An overdue timer has a negative interval and passes too; 90 seconds left syncs now, 300
    // leaves the timer as it is.
    if (_syncTimer->fireDate()->timeIntervalSinceNow() > backgroundSyncWindow)
        return;
    _cancelSyncEvent();
    _syncEventFired();
}
