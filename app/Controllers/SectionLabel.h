#pragma once
// A type image followed by a line of text, 64 points high: the image view at the left edge with
// the image's width and its picture centred, the text 10 points after it in "Helvetica" 20,
// black with a white shadow one point down. The start and end frames are only kept, for whoever
// moves the label from one place to another.
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"

class SectionLabel : public UIView {
    VORN_DECLARE_CLASS(SectionLabel)
public:
    static constexpr CGFloat Height = 64;
    static constexpr CGFloat TextGap = 10;

    SectionLabel() : SectionLabel(CGRectZero) {}
    explicit SectionLabel(CGRect frame);

    UIImage* typeImage() const { return _typeImage.get(); }
    // Replaces the image view with a new one of the image, then places the text after it.
    void setTypeImage(UIImage* image);
    void setText(NSString* text);
    UIImageView* imageView() const { return _imageView.get(); }
    UILabel* textLabel() const { return _textLabel.get(); }
    // The right edge of the text.
    CGFloat labelWidth() const;

    CGRect startFrame() const { return _startFrame; }
    void setStartFrame(CGRect frame) { _startFrame = frame; }
    CGRect endFrame() const { return _endFrame; }
    void setEndFrame(CGRect frame) { _endFrame = frame; }

private:
    void positionTextLabel();

    Ref<UIImage> _typeImage;
    Ref<UIImageView> _imageView;
    Ref<UILabel> _textLabel;
    CGRect _startFrame = CGRectZero;
    CGRect _endFrame = CGRectZero;
};
