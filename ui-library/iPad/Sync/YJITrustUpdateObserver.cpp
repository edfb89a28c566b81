/*
 * Adds or removes the owner as an observer of the trust notification, and runs the retry at each
 * post in between.
 */
#include "ui-library/iPad/Sync/YJITrustUpdateObserver.h"

#include "platform/Foundation/NSNotificationCenter.h"
#include "ui-library/iPad/Sync/YJISyncTypes.h"

void YJITrustUpdateObserver::setObserving(bool observe) {
    // Asking twice for the same state changes nothing, so the owner is not registered twice and
    // one post runs one retry.
    if (observe == _observing)
        return;
    _observing = observe;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    if (observe)
        center->addObserver_selector_name_object(
            _owner, [this](NSNotification*) { _retry(); }, YJICertificateTrustUpdatedNotification, nullptr);
    else
        center->removeObserver_name_object(_owner, YJICertificateTrustUpdatedNotification, nullptr);
}
