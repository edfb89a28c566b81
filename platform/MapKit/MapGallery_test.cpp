// The map's look: the graticule, pins of the three colours, a selected pin's callout with its
// accessory, a circle overlay and the user's location, at scale 1 and 2.
#include <gtest/gtest.h>

#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/MapKit/TestSupport/MapTrace.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

namespace {

class MapGallery : public vorn_test::ApplicationFixture {
protected:
    explicit MapGallery(CGFloat scale = 1) : ApplicationFixture(scale) {}
    // A window that still holds the map can keep it alive after this fixture's own members are
    // gone; clearing the pointer first leaves the map no destroyed delegate to call.
    ~MapGallery() override { map->setDelegate(nullptr); }

    // Sets up the whole scene, ending with the Louvre pin selected; each test calls it once,
    // before the comparison.
    void build() {
        fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
        map->setDelegate(&delegate);
        window->addSubview(map.get());
        map->setRegion(MKCoordinateRegionMake(CLLocationCoordinate2DMake(48.856, 2.345), MKCoordinateSpanMake(0.03, 0.04)));
        // Returns the annotation so that the caller can select it later; a null subtitle is passed
        // on as null, not as an empty string.
        auto add = [&](double latitude, double longitude, const char* title, const char* subtitle) {
            auto annotation = make<MKPointAnnotation>(CLLocationCoordinate2DMake(latitude, longitude),
                                                      NSString::stringWithUTF8String(title).get(),
                                                      subtitle ? NSString::stringWithUTF8String(subtitle).get() : nullptr);
            map->addAnnotation(annotation.get());
            return annotation;
        };
        Ref<MKPointAnnotation> louvre = add(48.8606, 2.3376, "Louvre", "Rue de Rivoli, Paris");
        add(48.8462, 2.3464, "Pantheon", nullptr);
        add(48.8443, 2.3644, "Gare de Lyon", nullptr);
        map->addOverlay(MKCircle::circleWithCenterCoordinate_radius(CLLocationCoordinate2DMake(48.8564, 2.3524), 600).get());
        map->setShowsUserLocation(true);
        // The location is delivered once the map shows the user, and the pending events are run so
        // that it is handled before the render.
        fresh.service().deliverLocation(make<CLLocation>(48.8530, 2.3300).get());
        vorn_test::runPendingLocationEvents();
        render();
        // Without animation the callout is not caught partway when the picture is compared.
        map->selectAnnotation_animated(louvre.get(), false);
    }

    // Members are destroyed in reverse order, so this fixture lets go of the map before the
    // delegate and the location service.
    vorn_test::FreshLocationService fresh;
    vorn_test::TracingMapDelegate delegate;
    Ref<MKMapView> map = make<MKMapView>(CGRectMake(0, 20, 768, 1004));
};

// The scale is fixed when the fixture is constructed, so the second scale needs a fixture of its
// own.
struct MapGalleryAtScaleTwo : MapGallery {
    MapGalleryAtScaleTwo() : MapGallery(2) {}
};

TEST_F(MapGallery, PinsCalloutOverlayAndUserLocationDrawAsTheGolden) {
    build();
    expectGolden("map-gallery");
}

// Hairlines of the graticule, the pins' heads and the callout's outline fall on other pixels.
TEST_F(MapGalleryAtScaleTwo, PinsCalloutOverlayAndUserLocationDrawAsTheGolden) {
    build();
    expectGolden("map-gallery@2x");
}

}  // namespace
