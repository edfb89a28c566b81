#pragma once
// What reminders capture reads of a context's place: whether it has a point of its own (a place
// chosen on the map, an address or a contact's address, with coordinates), where, the alert
// trigger (0 none, 1 arriving, 2 leaving; bit 0 of "notificationFlags" wins) and the
// notification radius in metres ("radius" in kilometres, or the preference "NearbyAlertDistance"
// when it is 0). Values come from other devices: coordinates that are no place on Earth give no
// point, and a negative or non-finite radius counts as 0.
#include <optional>

#include "platform/CoreLocation/CLLocation.h"

class TQMContext;

struct TQMContextPlace {
    bool isFixed = false;
    std::optional<CLLocationCoordinate2D> coordinate;
    NSInteger trigger = 0;
    double notificationRadiusInMeters = 0;
};

TQMContextPlace TQMContextPlaceOfContext(TQMContext* context);
