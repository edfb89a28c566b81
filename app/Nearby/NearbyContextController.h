#pragma once
// The list mode of the nearby map: an outline list whose sections are the contexts with places
// near the device, nearest first ("always here" contexts before all), each followed by its
// subcontexts that share its place, every one listing its available actions. Contexts beyond the
// distance limit and contexts without available actions are left out, except the one context the
// map asked to show alone. A burst of refresh requests makes one refresh a second after the
// first.
#include "app/Controllers/OutlineController.h"
#include "app/Nearby/LocationManager.h"
#include "app/Nearby/NearbyContextsManager.h"

class NearbyContextController : public OutlineController,
                                public NearbyContextsManagerDelegate,
                                public LocationManagerClient {
    VORN_DECLARE_CLASS(NearbyContextController)
public:
    static constexpr NSTimeInterval DeferredRefreshDelay = 1.0;

    NearbyContextController();
    ~NearbyContextController() override;

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void placeholderViewWillAppear() override;
    NSInteger viewStyle() override;
    bool viewItemEnabled() override { return false; }
    void viewStylePicked(NSObject* sender) override;
    bool shouldApplyAutomaticChanges() override { return true; }
    Ref<NSArray> currentTopLevelObjects() override;

    void update();
    // A NearContext to show alone, or null for every nearby context.
    void showWithTopLevelObject(NSObject* nearContext);
    void scrollToTop();
    void addActionedEffectiveLocationSubcontexts_context_toArray(NearContext* nearContext, TQMContext* context,
                                                                 NSMutableArray* array);

    NearbyContextsManager* nearbyContextsManager() const { return _nearbyContextsManager.get(); }
    void setNearbyContextsManager(NearbyContextsManager* manager);
    NSArray* nearContextsList() const { return _nearContextsList.get(); }
    CLLocation* searchLocation() const { return _searchLocation.get(); }

    void nearbyContextsManager_didFindNearbyContexts(NearbyContextsManager* manager, NSArray* nearContexts) override;
    void locationManager_didUpdateToLocation_meetsDesiredAccuracyThreshold(LocationManager* manager,
                                                                          CLLocation* location,
                                                                          bool meetsThreshold) override;
    void locationManager_didFailWithError(LocationManager* manager, NSError* error) override;

    void applicationDidBecomeActive(NSNotification* notification);
    void _deferredUpdateOutline();

private:
    void _findContexts();
    void _updateOutlineAfterDistancesComputed();

    Ref<NearbyContextsManager> _nearbyContextsManager = make<NearbyContextsManager>();
    LocationManager* _locationManager = nullptr;
    Ref<CLLocation> _searchLocation;
    Ref<NSMutableArray> _nearContextsList = NSMutableArray::array();
    Ref<NSTimer> _deferredRefreshTimer;
    bool _observingActivation = false;
};

// The texts the nearby screens show, as keys of the application's strings.
inline constexpr NSString* NearbySearchingText = NS("Searching ...");
inline constexpr NSString* NearbyNoActionsText = NS("No available actions nearby.");
inline constexpr NSString* NearbyNoLocationsText =
    NS("You can set locations for your contexts to find out what’s nearby. Locations can be exact addresses, "
       "business searches, or map pins placed manually.");
inline constexpr NSString* NearbyDeniedText =
    NS("To use the map, you need to allow Vornix to use your location. If you have Location Services turned off for "
       "this device, you can turn it back on in the Settings app.");
inline constexpr NSString* NearbyLocationFailedText = NS("Unable to get your location. To retry, tap Map in the sidebar again.");
