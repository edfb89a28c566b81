/*
 * Sets up a synchronizer, guards its last client state and supplies the process-wide settings and
 * status reports that a run uses. The settings are static, so they need no instance. Instance
 * reports pass the stored status object to performStatus, which drops them when that object cannot
 * receive them and otherwise queues them for the main thread. The client state is the one field
 * here guarded by a lock, because two threads may touch it.
 */
#include "sync/XMLSync/XMLSynchronizer.h"

#include <cstdlib>

#include "platform/Foundation/NSObject+NSThreadPerformAdditions.h"

VORN_DEFINE_CLASS(XMLSynchronizer, NSObject)

namespace {

double positiveOrDefault(TQPreference* preference) {
    double value = preference->doubleValue();
    // The comparison is also false for NaN, so that falls through to the default too. With a
    // stored -5 and a registered default of 60, the result is 60; with no usable default it is 0.
    if (value > 0)
        return value;
    Ref<NSNumber> fallback = cast<NSNumber>(preference->defaultObjectValue());
    return fallback ? fallback->doubleValue() : 0;
}

}  // namespace

Ref<XMLSynchronizer>
XMLSynchronizer::initWithType_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject(
    XMLSynchronizerType type, NSURL* localDatabaseURL, NSURL* remoteDatabaseURL, NSDictionary* lastClientState,
    XMLConfiguration* configuration, NSObject* statusObject) {
    Ref<XMLSynchronizer> synchronizer = make<XMLSynchronizer>();
    synchronizer->_type = type;
    synchronizer->_localDatabaseURL = localDatabaseURL;
    synchronizer->_remoteDatabaseURL = remoteDatabaseURL;
    // No lock is needed yet, since no other thread can hold the new object. The copy keeps later
    // changes to the caller's dictionary out of the run.
    synchronizer->_lastClientState = lastClientState ? cast<NSDictionary>(lastClientState->copy()) : nullptr;
    synchronizer->_configuration = configuration;
    synchronizer->_statusObject = statusObject;
    return synchronizer;
}

Ref<NSDictionary> XMLSynchronizer::lastClientState() {
    std::lock_guard guard(_stateLock);
    return _lastClientState;
}

void XMLSynchronizer::setLastClientState(NSDictionary* state) {
    // Copying before taking the lock keeps the critical section down to one pointer assignment.
    Ref<NSDictionary> copy = state ? cast<NSDictionary>(state->copy()) : nullptr;
    std::lock_guard guard(_stateLock);
    _lastClientState = copy;
}

bool XMLSynchronizer::includesOnlyRequiredClientKeys() {
    // Only the variable's presence counts: setting it to 0 or to an empty string still turns this
    // on.
    static const bool minimal = std::getenv("XMLSynchronizerIncludeOnlyRequiredClientKeys") != nullptr;
    return minimal;
}

bool XMLSynchronizer::skipsCompaction() {
    static const bool skip = std::getenv("XMLSynchronizerSkipCompaction") != nullptr;
    return skip;
}

TQPreference* XMLSynchronizer::clientInfoCachePreference() {
    static TQPreference* const preference = TQPreference::preferenceForKey(XMLSyncClientCachePreferenceKey);
    return preference;
}

double XMLSynchronizer::clientMatureAge() {
    static const double age = positiveOrDefault(TQPreference::preferenceForKey(XMLSyncClientMatureAgePreferenceKey));
    return age;
}

double XMLSynchronizer::clientDeadAge() {
    static const double age = positiveOrDefault(TQPreference::preferenceForKey(XMLSyncClientDeadAgePreferenceKey));
    return age;
}

NSInteger XMLSynchronizer::compactionThreshold() {
    // Unlike the ages, this value has no positive check, so a stored zero or negative number is
    // returned unchanged.
    static const NSInteger threshold =
        TQPreference::preferenceForKey(XMLSyncCompactionThresholdPreferenceKey)->integerValue();
    return threshold;
}

void XMLSynchronizer::performStatus(NSObject* statusObject, const char* name,
                                    void (*report)(XMLSynchronizerStatus*, NSObject*), NSObject* argument, bool wait) {
    if (!dynamic_cast<XMLSynchronizerStatus*>(statusObject))
        return;
    // The lambda captures the function pointer by value, because with wait false it can run after
    // this call has returned.
    Selector selector(name, [report](NSObject* target, NSObject* value) {
        report(dynamic_cast<XMLSynchronizerStatus*>(target), value);
    });
    performSelectorOnMainThread_withObject_waitUntilDone(statusObject, selector, argument, wait);
}

void XMLSynchronizer::sendDisplayOperation(NSString* text) {
    performStatus(
        _statusObject, "synchronizerDisplayOperation:",
        [](XMLSynchronizerStatus* status, NSObject* value) { status->synchronizerDisplayOperation(cast<NSString>(value)); },
        text, false);
}

void XMLSynchronizer::sendPercentCompleted(float fraction) { sendPercentCompleted(_statusObject, fraction); }

void XMLSynchronizer::sendPercentCompleted(NSObject* statusObject, float fraction) {
    performStatus(
        statusObject, "synchronizerPercentCompleted:",
        [](XMLSynchronizerStatus* status, NSObject* value) { status->synchronizerPercentCompleted(cast<NSNumber>(value)); },
        NSNumber::numberWithFloat(fraction), false);
}
