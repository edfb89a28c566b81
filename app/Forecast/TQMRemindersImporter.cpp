/*
 * Picks the reminders importer for the device and system, and holds the steps importers share: the
 * bookkeeping of one fetch at a time, the report to the delegate, and the match of a reminder's
 * place to a context. A fetch begins with beginFetchForEditingContext_delegate, which sets the
 * mark and records context and delegate, and reportToDelegate ends the delegate's part in it. In
 * between, mayUseEditingContext tells whether the context is still the application's and usable.
 */
#include "app/Forecast/TQMRemindersImporter.h"

#include <string>

#include "app/Forecast/TQMCalDavToInbox.h"
#include "app/Forecast/TQMEventKitToInbox.h"
#include "foundation/DataStructures/TQVersionNumber.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TQMContext.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMModelKeys.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity.h"
#include "platform/CoreLocation/CLRegion.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/SystemControl.h"

VORN_DEFINE_CLASS(TQMRemindersImporter, NSObject)

namespace {

// The radius of the smallest region the location service watches.
constexpr CLLocationDistance MatchingRadiusInMeters = 200;

// The number right after the prefix, or -1 when the model does not begin with it or no number follows.
long modelNumberAfterPrefix(const std::string& model, const std::string& prefix) {
    if (model.compare(0, prefix.size(), prefix) != 0)
        return -1;
    size_t index = prefix.size();
    if (index >= model.size() || !std::isdigit(static_cast<unsigned char>(model[index])))
        return -1;
    long number = 0;
    // The bound stops the loop once the number reaches 100000, so a long run of digits cannot
    // overflow. "iPhone10,3" gives 10, because the comma ends the number.
    while (index < model.size() && std::isdigit(static_cast<unsigned char>(model[index])) && number < 100000)
        number = number * 10 + (model[index++] - '0');
    return number;
}

Ref<NSString> hardwareModel() {
    char buffer[256] = {};
    size_t length = sizeof buffer - 1;
    if (sysctlbyname("hw.machine", buffer, &length, nullptr, 0) != 0)
        return NS("");
    return NSString::stringWithUTF8String(std::string_view(buffer, strnlen(buffer, length)));
}

// The two are compared as plain numbers, so a context's trigger has to keep the reminder store's
// numbering: 0 for none, 1 for arriving, 2 for leaving.
bool proximityAgreesWithTrigger(NSInteger trigger, NSInteger proximity) { return trigger == proximity; }

}  // namespace

TQMRemindersImporter* TQMRemindersImporter::importerForCurrentDevice() {
    if (!deviceProbablyHasSiri())
        return nullptr;
    if (TQVersionNumber::isOperatingSystemiOS60OrLater())
        return TQMEventKitToInbox::sharedInstance();
    return TQMCalDavToInbox::sharedInstance();
}

bool TQMRemindersImporter::deviceProbablyHasSiri() {
    static TQPreference* const overridePreference = TQPreference::preferenceForKey(NS("DebugEnableSiriOverride"));
    // The override is read on each call and comes before the model, so it also admits devices that
    // the model test refuses.
    if (overridePreference->boolValue())
        return true;
    return modelProbablyHasSiri(hardwareModel(), TQVersionNumber::isOperatingSystemiOS60OrLater());
}

bool TQMRemindersImporter::modelProbablyHasSiri(NSString* model, bool systemIs60OrLater) {
    const std::string text = model ? model->UTF8String() : "";
    if (text.starts_with("iPhone"))
        return modelNumberAfterPrefix(text, "iPhone") > 3;
    if (text.starts_with("iPad")) {
        if (!systemIs60OrLater)
            return false;
        // This family is told apart by its second number: "iPad2,5" passes and "iPad2,4" does not.
        // It has to come before the general test, which would refuse the whole family because 2 is
        // not above 2.
        if (text.starts_with("iPad2,"))
            return modelNumberAfterPrefix(text, "iPad2,") > 4;
        return modelNumberAfterPrefix(text, "iPad") > 2;
    }
    return false;
}

bool TQMRemindersImporter::debugLogging() {
    static const bool enabled = TQPreference::preferenceForKey(NS("DebugSiriCapture"))->boolValue();
    return enabled;
}

void TQMRemindersImporter::startObservingNotification(TQMRemindersImporter* importer) {
    // The block holds a plain pointer, so the importer has to stop observing before it is
    // destroyed.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        importer, [importer](NSNotification*) { importer->contextTriggerWasSet(); },
        TQMContextLocationAwarenessSetTriggerNotification, nullptr);
}

void TQMRemindersImporter::stopObservingNotification(TQMRemindersImporter* importer) {
    NSNotificationCenter::defaultCenter()->removeObserver_name_object(
        importer, TQMContextLocationAwarenessSetTriggerNotification, nullptr);
}

// A reminder that stayed in the store for want of a matching context may fit once a context gets a
// trigger, so the application is asked to check again.
void TQMRemindersImporter::contextTriggerWasSet() {
    if (ForecastAppDelegate* delegate = ForecastAppDelegate::current())
        delegate->checkForReminders();
}

Ref<NSError> TQMRemindersImporter::cancellationError() {
    return NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, NSUserCancelledError, nullptr);
}

bool TQMRemindersImporter::mayUseEditingContext(TQMEditingContext* editingContext) {
    ForecastAppDelegate* delegate = ForecastAppDelegate::current();
    return editingContext && delegate && delegate->editingContext() == editingContext &&
           delegate->mainThreadCanUseDatabase();
}

void TQMRemindersImporter::reportToDelegate(bool didIncorporateTasks, NSError* error) {
    // The delegate is cleared before it is called, so it is not told twice, and a fetch begun
    // inside the callback keeps the delegate it recorded.
    TQMRemindersImporterDelegate* delegate = _delegate;
    _delegate = nullptr;
    if (delegate)
        delegate->remindersImporter_didIncorporateTasks_withError(this, didIncorporateTasks, error);
}

bool TQMRemindersImporter::beginFetchForEditingContext_delegate(TQMEditingContext* editingContext,
                                                                TQMRemindersImporterDelegate* delegate) {
    if (isFetchingReminders() && _delegate != delegate) {
        cancelFetchReminders();
        reportToDelegate(false, cancellationError().get());
    }
    // Still fetching here means that the same delegate asked again, or that the cancelled one
    // began a new fetch from its callback. Either way the running fetch goes on and this call
    // starts nothing.
    if (isFetchingReminders())
        return false;
    setFetchingReminders(true);
    _nonretainedEditingContext = editingContext;
    _delegate = delegate;
    return true;
}

TQMContext* TQMContextMatchingReminderPlace(NSArray* contexts, CLLocationCoordinate2D coordinate, NSInteger proximity,
                                            NSString* reminderTitle) {
    if (!contexts)
        return nullptr;
    for (const id& object : *contexts) {
        auto* context = cast<TQMContext>(object.get());
        if (!context || !isFixedLocationType(context))
            continue;
        const double radius = ContextNotificationRadiusInMeters(context);
        const NSInteger trigger = locationNotificationTrigger(context);
        Ref<NSString> name = cast<NSString>(context->valueForKey(TQMNameKey));
        if (radius == 0 || radius > MatchingRadiusInMeters) {
            if (trigger != 0)
                NSLog(NS("DEBUG SIRI: We're monitoring Context %@, but the radius is incorrect for capturing Reminder named %@"),
                      name, reminderTitle);
            continue;
        }
        if (!proximityAgreesWithTrigger(trigger, proximity)) {
            if (trigger != 0)
                NSLog(NS("DEBUG SIRI: We're monitoring Context %@, but the notification direction is incorrect for "
                         "capturing Reminder name %@"),
                      name, reminderTitle);
            continue;
        }
        // The region has the fixed 200 m and not the context's own radius, so a place 150 m from a
        // context with a radius of 100 m still matches.
        Ref<CLRegion> region = CLRegion::circularRegionWithCenter_radius_identifier(
            location(context)->coordinate(), MatchingRadiusInMeters, NS(""));
        if (region->containsCoordinate(coordinate))
            return context;
    }
    return nullptr;
}

// A missing link in the chain gives an empty array, not null. The array comes from a set and has
// no defined order, so when several contexts match a place, which one is found first is not
// defined either.
Ref<NSArray> TQMAssignableContexts(TQMEditingContext* editingContext) {
    TQMDataStore* store = editingContext ? TQMDataStore::dataStoreForEditingContext(editingContext) : nullptr;
    TQMDataStoreCaches* caches = store ? store->caches() : nullptr;
    TQMLiveFetch* fetch = caches ? caches->assignableContextFetch() : nullptr;
    NSSet* contexts = fetch ? fetch->objects() : nullptr;
    return contexts ? contexts->allObjects() : NSArray::array();
}
