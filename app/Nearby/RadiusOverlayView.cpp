/*
 * Draws the alert circle through the radius editor's own routine, so that both places show the
 * same picture for a trigger.
 */
#include "app/Nearby/RadiusOverlayView.h"

#include "app/Nearby/RadiusEditorOverlayView.h"
#include "platform/MapKit/MKOverlay.h"

VORN_DEFINE_CLASS(RadiusOverlayView, MKOverlayView)

void RadiusOverlayView::setIdentifier(NSString* identifier) {
    _identifier = identifier ? cast<NSString>(identifier->copy()) : nullptr;
}

void RadiusOverlayView::setLocationNotificationTrigger(NSInteger trigger) {
    _trigger = trigger;
    // The trigger is read only while drawing, so a change needs a redraw to show.
    setNeedsDisplay();
}

void RadiusOverlayView::drawMapRect_zoomScale_inContext(MKMapRect, double, CGContextRef context) {
    MKOverlay* overlay = MKOverlayOf(this->overlay());
    if (!overlay)
        return;
    RadiusEditorOverlayView::drawRadiusOverlayInContext_inRect_forNotificationTrigger(
        context, rectForMapRect(overlay->boundingMapRect()), _trigger);
}
