#pragma once
// The layer of one audio meter: the bar image clipped to the part the level fills, or, for the
// peak indicator, to a 3-point strip at the level's end. A change of the level glides from what
// the layer shows to the new value; the layer redraws on every frame of that glide.
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIImage.h"

inline constexpr NSString* AudioLevelMeterCurrentLevelKey = NS("currentLevel");
inline constexpr NSString* AudioLevelMeterPeakIndicatorKey = NS("peakLevelIndicator");

class AudioLevelMeterLayer : public CALayer {
    VORN_DECLARE_CLASS(AudioLevelMeterLayer)
public:
    static constexpr CGFloat PeakStripWidth = 3;

    AudioLevelMeterLayer();

    CGFloat currentLevel() const { return _currentLevel; }
    // Animates from the level on screen to the new one.
    void setCurrentLevel(CGFloat level);
    bool isPeakLevelIndicator() const { return _peakLevelIndicator; }
    void setPeakLevelIndicator(bool peak);
    UIImage* backgroundImage() const { return _backgroundImage.get(); }

    // The part of the bounds the bar image shows at the level.
    static CGRect clipRectForLevel(CGRect bounds, CGFloat level, bool peak);

    bool needsDisplayForKey(NSString* key) const override;
    void drawInContext(CGContextRef context) override;

protected:
    Ref<CALayer> makeShallowCopy() const override;
    bool readProperty(NSString* key, id* value) const override;
    bool writeProperty(NSString* key, NSObject* value) override;

private:
    CGFloat _currentLevel = 0;
    bool _peakLevelIndicator = false;
    Ref<UIImage> _backgroundImage;
};
