/*
 * Defines the two annotation classes that the header declares by macro.
 */
#include "platform/MapKit/MKAnnotation.h"

VORN_DEFINE_CLASS(MKPointAnnotation, NSObject)
VORN_DEFINE_CLASS(MKUserLocation, NSObject)
