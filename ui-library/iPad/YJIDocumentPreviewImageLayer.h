#pragma once
// The layer that shows a preview image: its geometry and shadow animate in step with the view
// animations around them, and it renders its bitmap (with its shadow) into a context for
// snapshots.
#include "platform/QuartzCore/CALayer.h"

class YJIDocumentPreviewImageLayer : public CALayer {
    VORN_DECLARE_CLASS(YJIDocumentPreviewImageLayer)
public:
    // "bounds", "position", "shadowPath" and "shadowOpacity" ease in and out from what shows
    // now, filling both ways; every other key takes the usual action.
    id actionForKey(NSString* key) override;
    void renderInContext(CGContextRef context) override;
};
