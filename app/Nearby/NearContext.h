#pragma once
// One context with a place, as the nearby map and list show it: a map annotation at the place,
// titled with the context's name, whose subtitle counts the available, due-soon and overdue
// actions, and the place's distance from a reference location. The distance is computed on
// findLocation: at once for exact, address and contact places (0 for "always here"), through a
// one-result business search around the reference location for a search place. -1 stands for
// "not known". A near context is equal only to itself. Main thread only.
#include "app/Nearby/NearbyContextCandidateSearch.h"
#include "foundation/Base/TQObject.h"
#include "platform/MapKit/MKAnnotation.h"

class NearContext;
class NSURL;
class TQMContext;

class NearContextDelegate {
public:
    virtual ~NearContextDelegate() = default;
    virtual void nearContextHasComputedDistance(NearContext* nearContext) = 0;
};

// What a context and its subcontexts without a place of their own hold.
struct EffectiveTaskCounts {
    uint32_t availableCount = 0;
    uint32_t dueSoonCount = 0;
    uint32_t overdueCount = 0;
};

class NearContext : public TQObject, public MKAnnotation, public NearbyLocalSearchDelegate {
    VORN_DECLARE_CLASS(NearContext)
public:
    static constexpr CLLocationDistance UnknownDistance = -1;
    // Contexts nearer each other than this keep their outline order.
    static constexpr CLLocationDistance SameDistanceTolerance = 100;

    // A place of its own: "always here", a search, or coordinates.
    static bool isLocationAwareContext(TQMContext* context);
    // Null when the context's effective place is neither "always here" nor a search and has no
    // location.
    static Ref<NearContext> nearContextWithContext_delegate(TQMContext* context, NearContextDelegate* delegate);
    NearContext(TQMContext* context, CLLocation* contextLocation, NearContextDelegate* delegate);
    ~NearContext() override;

    void findLocation();
    // The "always here" contexts first (two of them by outline order), then by distance, except
    // that distances within SameDistanceTolerance order by outline order. Not a consistent
    // order: sort with NearContextsSortedByDistance.
    NSComparisonResult compareByDistance(NearContext* other);

    // Null once the context has been deleted or invalidated.
    TQMContext* context();
    CLLocation* contextLocation() const { return _contextLocation.get(); }
    void setContextLocation(CLLocation* location) { _contextLocation = location; }
    CLLocationDistance distance() const { return _distance; }
    void setDistance(CLLocationDistance distance) { _distance = distance; }
    NSString* nearestMatchTitle() const { return _nearestMatchTitle.get(); }
    void setNearestMatchTitle(NSString* title);
    NSString* nearestMatchAddress() const { return _nearestMatchAddress.get(); }
    CLLocation* startLocation() const { return _startLocation.get(); }
    void setStartLocation(CLLocation* location) { _startLocation = location; }
    NearContextDelegate* delegate() const { return _delegate; }
    NearbyContextCandidateSearch* candidateSearch() const { return _candidateSearch.get(); }

    CLLocationCoordinate2D coordinate() const override;
    Ref<NSString> title() const override;
    Ref<NSString> subtitle() const override;
    void computeEffectiveTaskCounts_forSubcontexts(EffectiveTaskCounts* counts, NSArray* subcontexts);
    Ref<NSURL> directionsURL();
    Ref<NSString> directionsActionTitle();
    Ref<NSString> otherMatchesActionTitle() { return nullptr; }
    bool hasKnownDistance() const { return _distance != UnknownDistance; }
    bool hasTransientLocation() const { return !_contextLocation; }
    bool hasOwnLocation() const { return false; }
    void cleanupDelegate();

    bool isEqual(NSObject* other) override { return other == this; }
    NSUInteger hash() override;
    id copy() override { return id(this); }
    Ref<NSMutableDictionary> debugDictionary() override;

    void candidateSearch_didFindPlacemarks_boundingRegion(NearbyContextCandidateSearch* search, NSArray* mapItems,
                                                          MKCoordinateRegion boundingRegion) override;
    void candidateSearch_didFailWithError(NearbyContextCandidateSearch* search, NSError* error) override;

private:
    TQMContext* liveContext() const;
    void tellDelegate();

    Ref<TQMContext> _context;
    NearContextDelegate* _delegate = nullptr;
    Ref<CLLocation> _startLocation;
    Ref<CLLocation> _contextLocation;
    CLLocationDistance _distance = UnknownDistance;
    Ref<NSString> _nearestMatchTitle;
    Ref<NSString> _nearestMatchAddress;
    Ref<NearbyContextCandidateSearch> _candidateSearch;
};

// The near contexts ordered by compareByDistance, by a merge sort that stays defined (and keeps
// every element) although that comparison is not transitive.
Ref<NSArray> NearContextsSortedByDistance(NSArray* nearContexts);
