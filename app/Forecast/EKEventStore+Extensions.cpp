/*
 * Runs calendar queries off the main thread and lets a caller call them off. A fetch is entered in
 * a set attached to its store, queried on a global queue and completed on the main queue, where
 * the cancelled flag decides whether the caller hears of the events. Finishing and cancelling both
 * end in tarvel_removeEventFetchRequest, which marks the request and takes it out of the set.
 */
#include "app/Forecast/EKEventStore+Extensions.h"

#include <atomic>
#include <mutex>
#include <time.h>

#include "foundation/Base/KZMethodReplacement.h"
#include "platform/Foundation/AssociatedObjects.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSRunLoop.h"

VORN_DEFINE_CLASS(_EventFetchRequest, NSObject)

namespace {

using CancelImplementation = void(NSObject* self, NSObject* request);

// The store's own cancel, null until the extensions are installed.
std::atomic<IMP> platformCancel{nullptr};
// Its address serves as the key of the associated set; the value does not matter.
const char PendingRequestsKey = 0;

// Seconds on a monotonic clock, which setting the wall clock does not move; good for differences,
// not as a date.
double systemUptime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

// Does not interrupt a query that is already running; its events are dropped later, when the
// completion sees the flag.
void _EventFetchRequest::cancel() {
    _cancelled = true;
    _eventStore = nullptr;
    _predicate = nullptr;
}

void _EventFetchRequest::fetchWithCompletionHandler(Completion handler) {
    // The worker holds its own store and predicate: a cancel on the main thread drops only the
    // request's.
    Ref<EKEventStore> store = _eventStore;
    Ref<NSPredicate> predicate = _predicate;
    Ref<_EventFetchRequest> request = this;
    dispatch_async(dispatch_get_global_queue(0, 0), [request, store, predicate, handler = std::move(handler)] {
        request->_timestamp = systemUptime();
        // A missing store or predicate, as after an early cancel, yields an empty array, so the
        // handler still runs and can do its clean-up.
        Ref<NSArray> events = store && predicate ? store->eventsMatchingPredicate(predicate) : NSArray::array();
        dispatch_async(dispatch_get_main_queue(), [events, handler] { handler(events); });
    });
}

void EKEventStore_Extensions::installEKEventStoreExtensions() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        Class* cls = EKEventStore::classObject();
        [[maybe_unused]] volatile auto keepLinked = &EKEventStore::cancelFetchRequest;
        // The replacement must be registered first, as the exchange below looks it up by name.
        registerMethod<&replacement_cancelFetchRequest>(cls, "replacement_cancelFetchRequest:");
        platformCancel = KZReplaceInstanceMethodWithSelector(cls, "cancelFetchRequest:", "replacement_cancelFetchRequest:");
    });
}

Ref<_EventFetchRequest> fetchEventsMatchingPredicate_completion(EKEventStore* self, NSPredicate* predicate,
                                                                 _EventFetchRequest::Completion completion) {
    Ref<_EventFetchRequest> request = make<_EventFetchRequest>();
    request->setEventStore(self);
    request->setPredicate(predicate);
    // Entered before the query starts, so the request is already pending when its completion
    // removes it.
    tarvel_addEventFetchRequest(self, request);
    Ref<EKEventStore> store = self;
    request->fetchWithCompletionHandler([store, request, completion = std::move(completion)](NSArray* events) {
        // Tested before the removal below, which sets the flag too: a request that completed
        // normally also reads as cancelled afterwards.
        if (!request->isCancelled())
            completion(events);
        tarvel_removeEventFetchRequest(store, request);
    });
    return request;
}

void replacement_cancelFetchRequest(EKEventStore* self, NSObject* request) {
    // Requests of another class fall through to the store's own cancel.
    if (auto* eventRequest = cast<_EventFetchRequest>(request)) {
        // Kept until the end of the current event, as the caller may let go of it meanwhile.
        Ref<_EventFetchRequest> kept = eventRequest;
        tarvel_removeEventFetchRequest(self, eventRequest);
        NSRunLoop::currentRunLoop()->performBlock([kept] {});
        return;
    }
    if (IMP original = platformCancel.load())
        callReplacedImplementation<void>(original, self, request);
}

NSMutableSet* tarvel_eventFetchRequests(EKEventStore* self, bool create) {
    if (!self)
        return nullptr;
    auto* pending = cast<NSMutableSet>(objc_getAssociatedObject(self, &PendingRequestsKey));
    if (!pending && create) {
        Ref<NSMutableSet> made = NSMutableSet::set();
        // The association retains the set, which therefore outlives the local reference and lasts
        // as long as the store.
        objc_setAssociatedObject(self, &PendingRequestsKey, made, OBJC_ASSOCIATION_RETAIN_NONATOMIC);
        pending = made.get();
    }
    return pending;
}

void tarvel_addEventFetchRequest(EKEventStore* self, _EventFetchRequest* request) {
    if (NSMutableSet* pending = tarvel_eventFetchRequests(self, true))
        pending->addObject(request);
}

void tarvel_removeEventFetchRequest(EKEventStore* self, _EventFetchRequest* request) {
    if (!request)
        return;
    // The pending set may hold the last other reference, so this one keeps the request alive
    // through the removal. Removing a request twice does no harm.
    Ref<_EventFetchRequest> kept = request;
    request->cancel();
    if (NSMutableSet* pending = tarvel_eventFetchRequests(self, false))
        pending->removeObject(request);
}
