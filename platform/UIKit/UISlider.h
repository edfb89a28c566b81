#pragma once
// A control that picks a value between a minimum and a maximum by dragging a thumb along a
// track, with an optional image at each end. A touch that begins on the thumb drags it; the
// value follows the touch, held within the ends. A continuous slider sends value changed as
// the value moves, another once after the touch's up event if the value moved; setting the
// value in code sends nothing. Subclasses move the parts through the rectangle operations.
#include "platform/UIKit/StateTable.h"
#include "platform/UIKit/UIControl.h"
#include "platform/UIKit/UIImage.h"

class UISlider : public UIControl {
    VORN_DECLARE_CLASS(UISlider)
public:
    static constexpr CGFloat DefaultHeight = 23;
    static constexpr CGFloat ThumbSize = 23;
    static constexpr CGFloat TrackHeight = 4;
    // The gap between a value image and the track.
    static constexpr CGFloat ImageGap = 6;

    UISlider() : UISlider(CGRectZero) {}
    explicit UISlider(CGRect frame);

    float value() const { return _value; }
    void setValue(float value) { setValue_animated(value, false); }
    void setValue_animated(float value, bool animated);
    float minimumValue() const { return _minimumValue; }
    // The other end and the value follow when they would fall outside.
    void setMinimumValue(float value);
    float maximumValue() const { return _maximumValue; }
    void setMaximumValue(float value);
    bool isContinuous() const { return _continuous; }
    void setContinuous(bool continuous) { _continuous = continuous; }

    UIImage* minimumValueImage() const { return _minimumValueImage.get(); }
    void setMinimumValueImage(UIImage* image);
    UIImage* maximumValueImage() const { return _maximumValueImage.get(); }
    void setMaximumValueImage(UIImage* image);
    void setThumbImage_forState(UIImage* image, NSUInteger state);
    void setMinimumTrackImage_forState(UIImage* image, NSUInteger state);
    void setMaximumTrackImage_forState(UIImage* image, NSUInteger state);
    Ref<UIImage> thumbImageForState(NSUInteger state) const { return _thumbImages.get(state); }
    Ref<UIImage> currentThumbImage() const { return thumbImageForState(state()); }

    virtual CGRect minimumValueImageRectForBounds(CGRect bounds);
    virtual CGRect maximumValueImageRectForBounds(CGRect bounds);
    virtual CGRect trackRectForBounds(CGRect bounds);
    virtual CGRect thumbRectForBounds_trackRect_value(CGRect bounds, CGRect trackRect, float value);

    CGSize sizeThatFits(CGSize size) override;
    void drawRect(CGRect rect) override;

    bool beginTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    bool continueTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    void endTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;

private:
    CGSize thumbSize() const;
    float clamped(float value) const;

    float _value = 0;
    float _minimumValue = 0;
    float _maximumValue = 1;
    bool _continuous = true;
    Ref<UIImage> _minimumValueImage;
    Ref<UIImage> _maximumValueImage;
    vorn_uikit::StateTable<Ref<UIImage>> _thumbImages;
    vorn_uikit::StateTable<Ref<UIImage>> _minimumTrackImages;
    vorn_uikit::StateTable<Ref<UIImage>> _maximumTrackImages;
    // Tracking: the value when the touch began, and where on the thumb it took hold.
    float _valueAtBegin = 0;
    CGFloat _grabOffset = 0;
};
