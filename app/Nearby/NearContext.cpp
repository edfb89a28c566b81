/*
 * Gives a context a distance and the texts for its map annotation, and sorts such annotations. The
 * start location has to be set before findLocation, which either settles the distance at once or
 * starts a search whose answer comes back through the two candidateSearch callbacks; both routes
 * end in tellDelegate. A search match leaves its title, address and location in fields that the
 * subtitle, the directions and coordinate() read later. The context is held by reference yet may
 * be deleted in the model meanwhile, so methods reach it through liveContext and handle null.
 * Sorting works on DistanceKey snapshots, not on the live objects.
 */
#include "app/Nearby/NearContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/Classes/Editors/EditorStrings.h"
#include "app/Nearby/NearbyAddressFormatting.h"
#include "app/Nearby/NearbyAppDelegate.h"
#include "app/Nearby/NearbyURLEscaping.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSURL.h"

VORN_DEFINE_CLASS(NearContext, TQObject)

namespace {

// Reads a count attribute by key; a null object or a missing value counts as 0, so callers can add
// results without checks.
uint32_t unsignedValue(NSObject* object, NSString* key) {
    Ref<NSNumber> number = object ? cast<NSNumber>(object->valueForKey(key)) : nullptr;
    return number ? number->unsignedIntValue() : 0;
}

// Available tasks are worked out by the app delegate, not stored on the context, so without a
// delegate the count is 0.
NSUInteger availableTaskCount(TQMContext* context) {
    NearbyAppDelegate* delegate = NearbyAppDelegate::current();
    Ref<NSArray> tasks = delegate && context ? delegate->availableTasksInContext(context) : nullptr;
    return tasks ? tasks->count() : 0;
}

// The context's children as the cache holds them; most contexts have none, and those are not
// copied into an array.
Ref<NSArray> childrenOf(TQMContext* context) {
    Ref<NSSet> all = context ? context->allChildrenRelationshipCacheManager()->allObjectsForSourceObject(context) : nullptr;
    return all && all->count() ? all->allObjects() : nullptr;
}

// What the distance order reads of a near context, read once for a whole sort; the rank path
// only when a comparison comes to it.
struct DistanceKey {
    // The context may be null, as when it was deleted; such a key is not "always here" and has no
    // rank path.
    DistanceKey(NearContext* nearContext, TQMContext* context, CLLocationDistance distance)
        : nearContext(nearContext), context(context), distance(distance),
          alwaysHere(context && effectiveLocationType(context) == TQMContextLocationTypeAlwaysHere) {}

    // The flag, not the cached value, records that the read has happened, so a context whose path
    // is null is not asked again at each comparison. Both fields are mutable because comparisons
    // take const keys.
    id rankPath() const {
        if (!rankPathRead && context)
            cachedRankPath = context->valueForKey(TQMRankPathKey);
        rankPathRead = true;
        return cachedRankPath;
    }

    // This reference keeps the near context alive during the sort, and the near context in turn
    // holds the context behind the raw pointer below.
    Ref<NearContext> nearContext;
    TQMContext* context;
    CLLocationDistance distance;
    bool alwaysHere;
    mutable id cachedRankPath;
    mutable bool rankPathRead = false;
};

DistanceKey keyOf(NearContext* nearContext) {
    return DistanceKey(nearContext, nearContext->context(), nearContext->distance());
}

// Outline order: a key with a rank path precedes one without, and two without are equal, which
// leaves them in input order in the stable sort. The message is sent only when both paths exist.
NSComparisonResult compareRankPaths(const DistanceKey& first, const DistanceKey& second) {
    id firstPath = first.rankPath();
    id secondPath = second.rankPath();
    if (!firstPath || !secondPath)
        return firstPath ? NSOrderedAscending : secondPath ? NSOrderedDescending : NSOrderedSame;
    return sendMessage<NSComparisonResult>(firstPath, "compare:", secondPath.get());
}

// The tolerance makes this order intransitive. Take A at 0 m, B at 80 m and C at 160 m, with
// outline order C, B, A: B precedes A and C precedes B by outline, yet A precedes C by distance,
// which closes a circle. std::sort requires a strict weak ordering and would have undefined
// behaviour with it.
NSComparisonResult compareByDistance(const DistanceKey& mine, const DistanceKey& theirs) {
    // Two "always here" contexts would each come first; their outline order decides instead.
    if (mine.alwaysHere && theirs.alwaysHere)
        return compareRankPaths(mine, theirs);
    if (mine.alwaysHere)
        return NSOrderedAscending;
    if (theirs.alwaysHere)
        return NSOrderedDescending;
    // The bound is exclusive: places 99 m apart go by outline order, places exactly 100 m apart by
    // distance.
    if (std::fabs(mine.distance - theirs.distance) < NearContext::SameDistanceTolerance)
        return compareRankPaths(mine, theirs);
    return mine.distance < theirs.distance ? NSOrderedAscending : NSOrderedDescending;
}

// Three decimals, latitude first: 48.8566 and 2.3522 give "48.857,2.352". A null location is
// written as "0.000,0.000".
Ref<NSString> coordinateText(CLLocation* location) {
    const CLLocationCoordinate2D at = location ? location->coordinate() : CLLocationCoordinate2D{};
    return NSString::stringWithFormat(NS("%1.3f,%1.3f"), at.latitude, at.longitude);
}

}  // namespace

// Looks at the context's own type and location, whereas the factory below goes by the effective
// ones; a context can therefore fail this test and still get a near context.
bool NearContext::isLocationAwareContext(TQMContext* context) {
    if (!context)
        return false;
    const NSInteger type = locationType(context);
    return type == TQMContextLocationTypeAlwaysHere || type == TQMContextLocationTypeSearch || location(context);
}

Ref<NearContext> NearContext::nearContextWithContext_delegate(TQMContext* context, NearContextDelegate* delegate) {
    if (!context)
        return nullptr;
    const NSInteger type = effectiveLocationType(context);
    // These two types start without a location: "always here" needs none for its distance of 0,
    // and a search obtains one when a match arrives.
    if (type == TQMContextLocationTypeAlwaysHere || type == TQMContextLocationTypeSearch)
        return make<NearContext>(context, nullptr, delegate);
    Ref<CLLocation> place = effectiveLocation(context);
    if (!place)
        return nullptr;
    return make<NearContext>(context, place.get(), delegate);
}

NearContext::NearContext(TQMContext* context, CLLocation* contextLocation, NearContextDelegate* delegate)
    : _context(context), _delegate(delegate), _contextLocation(contextLocation) {}

NearContext::~NearContext() { cleanupDelegate(); }

// The reference keeps the object in memory after the model has deleted it, so a non-null _context
// alone does not mean its values can be read. The check is made anew on each call because deletion
// can happen at any time between calls.
TQMContext* NearContext::liveContext() const {
    return _context && !_context->hasBeenDeletedOrInvalidated() ? _context.get() : nullptr;
}

TQMContext* NearContext::context() { return liveContext(); }

void NearContext::setNearestMatchTitle(NSString* title) {
    // The copy keeps the title fixed even if the caller passed a mutable string and changes it
    // later.
    _nearestMatchTitle = title ? cast<NSString>(title->copy()) : nullptr;
}

void NearContext::tellDelegate() {
    if (_delegate)
        _delegate->nearContextHasComputedDistance(this);
}

// May be called again after the start location changes. For a search, _distance keeps its previous
// value until a callback replaces it; the other types are answered before this method returns.
void NearContext::findLocation() {
    TQMContext* context = liveContext();
    const NSInteger type = context ? effectiveLocationType(context) : TQMContextLocationTypeNone;
    if (type == TQMContextLocationTypeAlwaysHere) {
        _distance = 0;
        tellDelegate();
        return;
    }
    if (type == TQMContextLocationTypeSearch) {
        // The earlier search is cut off first, so that a late answer for an old start location
        // cannot overwrite the result of the new search.
        if (_candidateSearch)
            _candidateSearch->setDelegate(nullptr);
        _candidateSearch = make<NearbyContextCandidateSearch>();
        _candidateSearch->setDelegate(this);
        _candidateSearch->setFindCount(1);
        Ref<NSString> text = effectiveLocationSearchString(context);
        _candidateSearch->startBusinessSearch_relativeToLocation(text.get(), _startLocation.get());
        return;
    }
    // Both ends are needed: with no place or no start location the distance becomes -1, and the
    // delegate is still told.
    _distance = _contextLocation && _startLocation ? _contextLocation->distanceFromLocation(_startLocation.get())
                                                   : UnknownDistance;
    tellDelegate();
}

void NearContext::candidateSearch_didFindPlacemarks_boundingRegion(NearbyContextCandidateSearch*, NSArray* mapItems,
                                                                   MKCoordinateRegion) {
    auto* nearest = mapItems && mapItems->count() ? cast<MKMapItem>(mapItems->objectAtIndex(0)) : nullptr;
    MKPlacemark* placemark = nearest ? nearest->placemark() : nullptr;
    // The start location is checked again here because the distance is measured from it. Once a
    // match is stored, coordinate() and hasTransientLocation() reflect the found place.
    if (placemark && placemark->location() && _startLocation) {
        // The map item's own name is preferred; the placemark's name stands in when there is none.
        setNearestMatchTitle(nearest->name() ? nearest->name() : placemark->name());
        _nearestMatchAddress = NearbyOneLinePlacemarkAddress(placemark);
        _contextLocation = placemark->location();
        _distance = _contextLocation->distanceFromLocation(_startLocation.get());
    } else {
        _distance = UnknownDistance;
    }
    tellDelegate();
}

// A failed search is reported like an empty one, as an unknown distance, so the delegate needs no
// separate error path.
void NearContext::candidateSearch_didFailWithError(NearbyContextCandidateSearch*, NSError*) {
    _distance = UnknownDistance;
    tellDelegate();
}

NSComparisonResult NearContext::compareByDistance(NearContext* other) {
    // The leading :: picks the free function, which this member's name would otherwise hide. A
    // null argument gets a key without a context, so nothing is dereferenced.
    return ::compareByDistance(keyOf(this), other ? keyOf(other) : DistanceKey(nullptr, nullptr, UnknownDistance));
}

CLLocationCoordinate2D NearContext::coordinate() const {
    return _contextLocation ? _contextLocation->coordinate() : CLLocationCoordinate2D{};
}

Ref<NSString> NearContext::title() const {
    TQMContext* context = liveContext();
    return context ? cast<NSString>(context->valueForKey(TQMNameKey)) : nullptr;
}

// Adds to the counts it is given, so the caller must start them at zero. It walks the whole
// subtree below the given contexts, at any depth, and the owner stays the same throughout the
// recursion.
void NearContext::computeEffectiveTaskCounts_forSubcontexts(EffectiveTaskCounts* counts, NSArray* subcontexts) {
    TQMContext* owner = liveContext();
    if (!subcontexts)
        return;
    for (const id& object : *subcontexts) {
        auto* subcontext = cast<TQMContext>(object.get());
        if (!subcontext)
            continue;
        // A subcontext is counted if it has no place and takes its effective one from this
        // context. One with a place of its own is left out, since its actions belong to that
        // place.
        if (locationType(subcontext) == TQMContextLocationTypeNone && effectiveLocationParent(subcontext) == owner) {
            counts->availableCount += static_cast<uint32_t>(availableTaskCount(subcontext));
            counts->dueSoonCount += unsignedValue(subcontext, TQMLocalNumberOfDueSoonTasksKey);
            counts->overdueCount += unsignedValue(subcontext, TQMLocalNumberOfOverdueTasksKey);
        }
        // The descent happens even below a subcontext that was not counted; the test above decides
        // afresh for each descendant.
        if (Ref<NSArray> children = childrenOf(subcontext))
            computeEffectiveTaskCounts_forSubcontexts(counts, children.get());
    }
}

// Builds "match • actions • due soon • overdue", leaving out the parts that do not apply. The
// due-soon and overdue figures combine the context's local counts with those of the subcontexts
// gathered first.
Ref<NSString> NearContext::subtitle() const {
    // The counting method is not const, though it changes nothing in the object but the counts
    // passed to it.
    auto* self = const_cast<NearContext*>(this);
    TQMContext* context = liveContext();
    EffectiveTaskCounts counts;
    self->computeEffectiveTaskCounts_forSubcontexts(&counts, childrenOf(context).get());
    NearbyAppDelegate* delegate = NearbyAppDelegate::current();
    Ref<NSArray> own = delegate && context ? delegate->availableTasksInContext(context) : NSArray::array();
    const uint32_t total = static_cast<uint32_t>(own->count()) + counts.availableCount;

    Ref<NSMutableString> text = NSMutableString::string();
    if (context && effectiveLocationType(context) == TQMContextLocationTypeSearch && _nearestMatchTitle)
        text->appendString(NSString::stringWithFormat(EditorLocalizedString(NS("%@ • ")), _nearestMatchTitle.get()));
    // A single action is named only if it is the context's own. With none of its own and one in a
    // subcontext, the total is 1 and the text is "1 action" instead.
    if (own->count() == 1 && counts.availableCount == 0) {
        id name = own->objectAtIndex(0)->valueForKey(TQMNameKey);
        if (auto* actionName = cast<NSString>(name.get()))
            text->appendString(actionName);
    } else if (total == 1) {
        text->appendString(EditorLocalizedString(NS("1 action")));
    } else if (total > 1) {
        text->appendString(NSString::stringWithFormat(EditorLocalizedString(NS("%u available actions")), total));
    } else {
        text->appendString(EditorLocalizedString(NS("No available actions")));
    }
    // With a total of 1 the number is dropped, as it can only mean that action: "1 action • due
    // soon". With a total of 3, one due action gives "3 available actions • 1 due soon", and two
    // give "• 2 due soon".
    auto appendCount = [&](uint32_t count, NSString* single, NSString* one, NSString* many) {
        if (count == 1)
            text->appendString(EditorLocalizedString(total == 1 ? single : one));
        else if (count > 1)
            text->appendString(NSString::stringWithFormat(EditorLocalizedString(many), count));
    };
    appendCount(unsignedValue(context, TQMLocalNumberOfDueSoonTasksKey) + counts.dueSoonCount, NS(" • due soon"),
                NS(" • 1 due soon"), NS(" • %u due soon"));
    appendCount(unsignedValue(context, TQMLocalNumberOfOverdueTasksKey) + counts.overdueCount, NS(" • overdue"),
                NS(" • 1 overdue"), NS(" • %u overdue"));
    return text;
}

// The destination is the address of a search match if there is one, then the context's own
// address, then bare coordinates. A search context skips its own address and falls through to the
// coordinates.
Ref<NSURL> NearContext::directionsURL() {
    TQMContext* context = liveContext();
    Ref<NSString> destination = _nearestMatchAddress;
    if (!destination) {
        Ref<NSString> address = context ? locationAddress(context) : nullptr;
        const bool search = context && effectiveLocationType(context) == TQMContextLocationTypeSearch;
        destination = address && !search ? address : coordinateText(_contextLocation.get());
    }
    Ref<NSString> base = NSString::stringWithFormat(NS("%@/maps"), NearbyMapsWebServiceBase().get());
    // Each name=value pair is passed through NearbyQueryParameterString on its own; the "?" and
    // "&" that separate them are added afterwards, so they stay outside that conversion.
    Ref<NSString> destinationParameter =
        NearbyQueryParameterString(NSString::stringWithFormat(NS("daddr=%@"), destination.get()));
    Ref<NSString> startParameter =
        NearbyQueryParameterString(NSString::stringWithFormat(NS("saddr=%@"), coordinateText(_startLocation.get()).get()));
    return NSURL::URLWithString(NSString::stringWithFormat(NS("%@?%@&%@"), base.get(), destinationParameter.get(),
                                                           startParameter.get()));
}

// A search match wins over the context's own data; types other than address and contact have no
// title and give null.
Ref<NSString> NearContext::directionsActionTitle() {
    if (_nearestMatchTitle)
        return _nearestMatchTitle;
    TQMContext* context = liveContext();
    const NSInteger type = context ? locationType(context) : TQMContextLocationTypeNone;
    if (type == TQMContextLocationTypeAddress)
        return locationAddress(context);
    if (type == TQMContextLocationTypeContact)
        return locationContactName(context);
    return nullptr;
}

// After this the object reports to nobody, since tellDelegate tests for null. The destructor
// relies on it too: the search was given this object as its delegate and could otherwise call it
// after its end.
void NearContext::cleanupDelegate() {
    if (_candidateSearch) {
        _candidateSearch->cancel();
        _candidateSearch->setDelegate(nullptr);
    }
    _delegate = nullptr;
}

// Fits isEqual, which compares identity. The shift drops the low address bits, which alignment
// tends to leave equal between objects.
NSUInteger NearContext::hash() { return static_cast<NSUInteger>(reinterpret_cast<uintptr_t>(this) >> 4); }

Ref<NSMutableDictionary> NearContext::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    if (Ref<NSString> name = title())
        dictionary->setObject_forKey(name.get(), NS("context"));
    if (_contextLocation)
        dictionary->setObject_forKey(_contextLocation.get(), NS("location"));
    return dictionary;
}

// Keys are taken up front, so a distance that changes later does not affect the order. A null
// array gives an empty result, and elements that are not near contexts are dropped.
Ref<NSArray> NearContextsSortedByDistance(NSArray* nearContexts) {
    std::vector<DistanceKey> items;
    if (nearContexts)
        for (const id& object : *nearContexts)
            if (auto* nearContext = cast<NearContext>(object.get()))
                items.push_back(keyOf(nearContext));
    // A bottom-up merge sort: each step takes one element from one run or the other, so any
    // answers of the comparison leave a permutation of the input, and equal keys keep their
    // order.
    std::vector<DistanceKey> merged;
    merged.reserve(items.size());
    for (size_t width = 1; width < items.size(); width *= 2) {
        merged.clear();
        for (size_t start = 0; start < items.size(); start += 2 * width) {
            // Both bounds are clamped for a short tail. With 5 items and width 2, the last run
            // starts at 4 and has middle and end at 5, so its right half is empty and the item is
            // simply carried over.
            const size_t middle = std::min(start + width, items.size());
            const size_t end = std::min(start + 2 * width, items.size());
            size_t left = start, right = middle;
            // The right element goes first only if it is strictly before the left one; a tie takes
            // the left, which keeps equal keys in input order.
            while (left < middle && right < end)
                merged.push_back(::compareByDistance(items[right], items[left]) == NSOrderedAscending
                                     ? std::move(items[right++])
                                     : std::move(items[left++]));
            while (left < middle)
                merged.push_back(std::move(items[left++]));
            while (right < end)
                merged.push_back(std::move(items[right++]));
        }
        // The merged pass becomes the input of the next one. The moved-from keys land in merged,
        // which is cleared before it is filled again.
        items.swap(merged);
    }
    Ref<NSMutableArray> sorted = NSMutableArray::array();
    for (const DistanceKey& item : items)
        sorted->addObject(item.nearContext.get());
    return sorted;
}
