#pragma once
// A cancellable event fetch on the calendar store: the query runs on the global queue and its
// events are handed to the completion on the main queue, unless the request was cancelled first.
// The store keeps its pending requests; once the extensions are installed, the store's
// cancelFetchRequest: cancels such a request and sends any other to the store's own cancel.
#include <functional>

#include "platform/EventKit/EKEventStore.h"
#include "platform/Foundation/NSSet.h"

class _EventFetchRequest : public NSObject {
    VORN_DECLARE_CLASS(_EventFetchRequest)
public:
    using Completion = std::function<void(NSArray* events)>;

    // Marks the request cancelled and lets go of the store and the predicate.
    void cancel();
    bool isCancelled() const { return _cancelled; }
    // Queries the store on the global queue with the store and predicate held now, and hands the
    // events to the handler on the main queue unless the request is cancelled by then.
    void fetchWithCompletionHandler(Completion handler);

    double timestamp() const { return _timestamp; }
    EKEventStore* eventStore() const { return _eventStore; }
    void setEventStore(EKEventStore* store) { _eventStore = store; }
    NSPredicate* predicate() const { return _predicate; }
    void setPredicate(NSPredicate* predicate) { _predicate = predicate; }

private:
    double _timestamp = 0;
    bool _cancelled = false;
    EKEventStore* _eventStore = nullptr;
    Ref<NSPredicate> _predicate;
};

struct EKEventStore_Extensions {
    // Puts replacement_cancelFetchRequest: in place of the store's cancelFetchRequest:, once.
    static void installEKEventStoreExtensions();
};

// Starts the fetch and answers its request, which the store keeps until the completion has run.
Ref<_EventFetchRequest> fetchEventsMatchingPredicate_completion(EKEventStore* self, NSPredicate* predicate,
                                                                 _EventFetchRequest::Completion completion);
void replacement_cancelFetchRequest(EKEventStore* self, NSObject* request);
// The store's pending requests; null when there are none and create is not set.
NSMutableSet* tarvel_eventFetchRequests(EKEventStore* self, bool create);
void tarvel_addEventFetchRequest(EKEventStore* self, _EventFetchRequest* request);
// Cancels the request and forgets it.
void tarvel_removeEventFetchRequest(EKEventStore* self, _EventFetchRequest* request);
