#pragma once
// The artwork behind a section header's title. While its disclosure indicator is pressed the
// rightmost 87 points darken, over the artwork only.
#include "platform/UIKit/UIView.h"

class UIImage;

class SectionHeaderBackgroundView : public UIView {
    VORN_DECLARE_CLASS(SectionHeaderBackgroundView)
public:
    static constexpr CGFloat PressedWidth = 87;

    explicit SectionHeaderBackgroundView(CGRect frame);

    UIImage* image() const { return _image; }
    void setImage(UIImage* image);
    bool isDisclosureIndicatorPressed() const { return _disclosureIndicatorPressed; }
    void setDisclosureIndicatorPressed(bool pressed);
    // Presses, draws at once, holds the main thread 0.1 second and releases.
    void simulateTapOnDisclosureIndicator();

    void setBounds(CGRect bounds) override;
    void setFrame(CGRect frame) override;
    void drawRect(CGRect rect) override;

private:
    Ref<UIImage> _image;
    bool _disclosureIndicatorPressed = false;
};
