/*
 * Draws one audio meter by clipping a bar image, and animates its level. Setting the level stores
 * the final value at once and adds an animation that runs from the level on screen. Because
 * needsDisplayForKey names the level, each animated value leads to a redraw, where drawInContext
 * clips to the current field. readProperty and writeProperty let the level and the peak flag be
 * reached by key.
 */
#include "app/Classes/Editors/Attachments/AudioLevelMeterLayer.h"

#include <algorithm>
#include <cmath>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/QuartzCore/CAAnimation.h"

VORN_DEFINE_CLASS(AudioLevelMeterLayer, CALayer)

AudioLevelMeterLayer::AudioLevelMeterLayer() : _backgroundImage(UIImage::imageNamed(NS("AudioLevelsBar.png"))) {}

void AudioLevelMeterLayer::setCurrentLevel(CGFloat level) {
    // While a glide is running, the presentation layer holds the value on screen; starting there
    // avoids a jump when samples arrive faster than glides end. Without a presentation layer the
    // old stored level is the start, so this must be read before the field changes.
    Ref<CALayer> shown = presentationLayer();
    const CGFloat from = shown ? static_cast<AudioLevelMeterLayer*>(shown.get())->_currentLevel : _currentLevel;
    Ref<CABasicAnimation> glide = CABasicAnimation::animationWithKeyPath(AudioLevelMeterCurrentLevelKey);
    glide->fromValue = id(NSNumber::numberWithDouble(from));
    glide->toValue = id(NSNumber::numberWithDouble(level));
    willChangeKey(AudioLevelMeterCurrentLevelKey);
    _currentLevel = level;
    didChangeKey(AudioLevelMeterCurrentLevelKey);
    // Adding under the same key replaces a glide still running, so they don't pile up.
    addAnimation_forKey(glide.get(), AudioLevelMeterCurrentLevelKey);
    setNeedsDisplay();
}

void AudioLevelMeterLayer::setPeakLevelIndicator(bool peak) {
    _peakLevelIndicator = peak;
    setNeedsDisplay();
}

bool AudioLevelMeterLayer::needsDisplayForKey(NSString* key) const {
    return key->isEqualToString(AudioLevelMeterCurrentLevelKey) || key->isEqualToString(AudioLevelMeterPeakIndicatorKey) ||
           CALayer::needsDisplayForKey(key);
}

// With bounds 250 wide starting at 0, level 0.5 gives a bar of 125 points, or a peak strip from
// 125 to 128. At level 1 the strip would start at 250, so it is held at 247 to stay inside the
// right edge.
CGRect AudioLevelMeterLayer::clipRectForLevel(CGRect bounds, CGFloat level, bool peak) {
    const CGFloat filled = std::round(bounds.size.width * level);
    if (!peak)
        return CGRectMake(bounds.origin.x, bounds.origin.y, filled, bounds.size.height);
    const CGFloat start = std::min(filled, CGRectGetMaxX(bounds) - PeakStripWidth);
    return CGRectMake(start, bounds.origin.y, PeakStripWidth, bounds.size.height);
}

void AudioLevelMeterLayer::drawInContext(CGContextRef context) {
    if (!_backgroundImage)
        return;
    const CGRect bounds = this->bounds();
    CGContextSaveGState(context);
    // The clip is set before the flip below, so its rectangle is in the layer's plain coordinates.
    CGContextClipToRect(context, clipRectForLevel(bounds, _currentLevel, _peakLevelIndicator));
    // The image is drawn in the layer's own (flipped) space, so it stands upright.
    CGContextTranslateCTM(context, 0, CGRectGetMaxY(bounds) + bounds.origin.y);
    // Together with the translation this maps y to top + bottom - y, so the bounds land on
    // themselves: with a height of 30, 0 becomes 30 and 30 becomes 0.
    CGContextScaleCTM(context, 1, -1);
    CGContextDrawImage(context, bounds, _backgroundImage->CGImage());
    CGContextRestoreGState(context);
}

// The fields of this subclass are copied by hand. A copy without them would start at level 0 and
// as a plain bar, not a peak strip.
Ref<CALayer> AudioLevelMeterLayer::makeShallowCopy() const {
    Ref<AudioLevelMeterLayer> copy = make<AudioLevelMeterLayer>();
    copyPropertiesTo(copy.get());
    copy->_currentLevel = _currentLevel;
    copy->_peakLevelIndicator = _peakLevelIndicator;
    copy->_backgroundImage = _backgroundImage;
    return copy;
}

bool AudioLevelMeterLayer::readProperty(NSString* key, id* value) const {
    if (key->isEqualToString(AudioLevelMeterCurrentLevelKey))
        *value = id(NSNumber::numberWithDouble(_currentLevel));
    else if (key->isEqualToString(AudioLevelMeterPeakIndicatorKey))
        *value = id(NSNumber::numberWithBool(_peakLevelIndicator));
    else
        return CALayer::readProperty(key, value);
    return true;
}

// Writes the fields directly and not through setCurrentLevel, which would start another glide. A
// null or non-number value counts as 0 or false.
bool AudioLevelMeterLayer::writeProperty(NSString* key, NSObject* value) {
    auto* number = cast<NSNumber>(value);
    if (key->isEqualToString(AudioLevelMeterCurrentLevelKey))
        _currentLevel = number ? number->doubleValue() : 0;
    else if (key->isEqualToString(AudioLevelMeterPeakIndicatorKey))
        _peakLevelIndicator = number && number->boolValue();
    else
        return CALayer::writeProperty(key, value);
    return true;
}
