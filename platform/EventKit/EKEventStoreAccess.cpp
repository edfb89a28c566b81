// Access to events and reminders, which the device's owner grants in the store's settings.
#include "platform/EventKit/EKEventStore.h"
#include "platform/EventKit/EventStoreKeys.h"
#include "platform/EventKit/StoreFolder.h"
#include "platform/EventKit/StoreValues.h"
#include "platform/Foundation/Dispatch.h"

using namespace vorn_eventkit;

namespace {

// Any type other than reminders shares the event key, so the two kinds of access are granted apart
// from each other.
NSString* authorizationKey(EKEntityType entityType) {
    return entityType == EKEntityTypeReminder ? ReminderAuthorizationKey : EventAuthorizationKey;
}

// Null settings or a missing key give not determined, the default passed to storeInteger.
EKAuthorizationStatus statusIn(NSDictionary* settings, EKEntityType entityType) {
    long long status = storeInteger(settings, authorizationKey(entityType), EKAuthorizationStatusNotDetermined);
    // A number outside the known statuses counts as never asked: a stored 9 reads as not
    // determined, and the next request then replaces it with a proper answer.
    return status >= EKAuthorizationStatusNotDetermined && status <= EKAuthorizationStatusAuthorized
               ? static_cast<EKAuthorizationStatus>(status)
               : EKAuthorizationStatusNotDetermined;
}

}  // namespace

EKAuthorizationStatus EKEventStore::authorizationStatusForEntityType(EKEntityType entityType) {
    // Being static, this has no store to lean on: it opens the default folder and reads the
    // settings afresh.
    StoreFolder folder(StoreFolder::defaultPath());
    Ref<NSDictionary> settings = folder.readSettings();
    return statusIn(settings.get(), entityType);
}

void EKEventStore::requestAccessToEntityType_completion(EKEntityType entityType, AccessCompletion completion) {
    Ref<NSDictionary> settings = _folder->readSettings();
    EKAuthorizationStatus status = statusIn(settings.get(), entityType);
    Ref<NSError> error;
    // Only an undetermined status is answered and written. A stored denial or restriction goes
    // straight to the completion and stays as it is.
    if (status == EKAuthorizationStatusNotDetermined) {
        status = storeBool(settings.get(), AccessRequestAnswerKey, true) ? EKAuthorizationStatusAuthorized
                                                                          : EKAuthorizationStatusDenied;
        // The whole dictionary is written back, so it starts as a copy of the settings; otherwise
        // the other entity type's answer and the default list would be lost.
        auto answered = settings ? NSMutableDictionary::dictionaryWithDictionary(settings.get())
                                 : NSMutableDictionary::dictionary();
        answered->setObject_forKey(NSNumber::numberWithInteger(status).get(), authorizationKey(entityType));
        // The answer stands for this run even when it cannot be kept; the error says so.
        (void)_folder->writeDictionary(StoreFolder::settingsName(), answered.get(), &error);
    }
    const bool granted = status == EKAuthorizationStatusAuthorized;
    // The lambda holds its own reference to the error, which must outlive this call.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [granted, error, completion = std::move(completion)] {
                       if (completion)
                           completion(granted, error.get());
                   });
}
