/*
 * Writes changes of the collapsed set to a preference in batches. The first change marks a save as
 * pending and schedules _save; changes after it only alter the set, which _save reads as a whole
 * when it runs.
 */
#include "app/Controllers/PreferencesExpansionContext.h"

#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"

VORN_DEFINE_CLASS(PreferencesExpansionContext, OutlineNodeExpansionContext)

PreferencesExpansionContext::PreferencesExpansionContext(TQPreference* preference)
    : OutlineNodeExpansionContext(preference->arrayValue().get()), _preference(preference) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    for (NSString* name : {UIApplicationDidEnterBackgroundNotification, UIApplicationWillTerminateNotification})
        center->addObserver_selector_name_object(
            this, [this](NSNotification*) { saveNowIfPending(); }, name, nullptr);
}

// The observers capture a bare pointer to this object, so they must be removed before it goes
// away.
PreferencesExpansionContext::~PreferencesExpansionContext() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void PreferencesExpansionContext::setCollapsed_forIdentifier(bool collapsed, NSString* identifier) {
    OutlineNodeExpansionContext::setCollapsed_forIdentifier(collapsed, identifier);
    // A further change does not push the timer back: changes at 0 and 1.9 seconds are both written
    // at 2 seconds.
    if (_savePending)
        return;
    _savePending = true;
    performSelector_withObject_afterDelay(this, VORN_SELECTOR(PreferencesExpansionContext, _save), nullptr, SaveDelay);
}

void PreferencesExpansionContext::_save() {
    _savePending = false;
    _preference->setArrayValue(make<NSArray>(collapsedIdentifiers()->objects()));
}

void PreferencesExpansionContext::saveNowIfPending() {
    if (!_savePending)
        return;
    // The cancelled perform may have held the last reference.
    Ref<PreferencesExpansionContext> hold = this;
    // Without the cancel, the timer would still fire and write a second time.
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(
        this, VORN_SELECTOR(PreferencesExpansionContext, _save), nullptr);
    _save();
}
