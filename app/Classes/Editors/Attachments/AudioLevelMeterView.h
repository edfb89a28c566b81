/*
 * Wraps an AudioLevelMeterLayer in a view and passes the level and the peak flag straight through,
 * keeping no copy of its own.
 */
#pragma once
// One audio meter: a clear view whose layer draws the level (or its peak strip).
#include "app/Classes/Editors/Attachments/AudioLevelMeterLayer.h"
#include "platform/UIKit/UIView.h"

class AudioLevelMeterView : public UIView {
    VORN_DECLARE_CLASS(AudioLevelMeterView)
public:
    AudioLevelMeterView() : AudioLevelMeterView(CGRectZero) {}
    explicit AudioLevelMeterView(CGRect frame);

    Class* layerClass() const override { return AudioLevelMeterLayer::classObject(); }
    // The cast holds because layerClass names AudioLevelMeterLayer as the class of the view's
    // backing layer; the two must change together.
    AudioLevelMeterLayer* meterLayer() const { return static_cast<AudioLevelMeterLayer*>(layer()); }
    CGFloat currentLevel() const { return meterLayer()->currentLevel(); }
    void setCurrentLevel(CGFloat level) { meterLayer()->setCurrentLevel(level); }
    bool isPeakLevelIndicator() const { return meterLayer()->isPeakLevelIndicator(); }
    void setPeakLevelIndicator(bool peak) { meterLayer()->setPeakLevelIndicator(peak); }
};
