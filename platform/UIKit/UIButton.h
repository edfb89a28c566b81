#pragma once
// A control that shows a title and an image side by side over a background, each chosen by the
// control's state from values set per state (a state without its own value shows the normal
// state's). The title is a UILabel and the image a UIImageView, subviews the button places in
// layout through the overridable content, title and image rectangles; the background image is
// stretched between its caps. A rounded-rect button draws a neutral bezel, a detail disclosure
// button a round badge. The title and image views are the button's own: set them through the
// per-state setters.
#include "platform/UIKit/StateTable.h"
#include "platform/UIKit/UIControl.h"
#include "platform/UIKit/UIGeometry.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"

// The platform's numbers.
enum UIButtonType : NSInteger {
    UIButtonTypeCustom = 0,
    UIButtonTypeRoundedRect = 1,
    UIButtonTypeDetailDisclosure = 2,
};

class UIButton : public UIControl {
    VORN_DECLARE_CLASS(UIButton)
public:
    UIButton() : UIButton(CGRectZero) {}
    explicit UIButton(CGRect frame, UIButtonType type = UIButtonTypeCustom);
    static Ref<UIButton> buttonWithType(UIButtonType type);

    // Rounded rect: the bezel's corners.
    static constexpr CGFloat BezelCornerRadius = 8;
    // Detail disclosure: its size.
    static constexpr CGFloat DetailDisclosureSize = 22;

    UIButtonType buttonType() const { return _type; }

    void setTitle_forState(NSString* title, NSUInteger state);
    void setTitleColor_forState(UIColor* color, NSUInteger state);
    void setTitleShadowColor_forState(UIColor* color, NSUInteger state);
    void setImage_forState(UIImage* image, NSUInteger state);
    void setBackgroundImage_forState(UIImage* image, NSUInteger state);
    Ref<NSString> titleForState(NSUInteger state) const { return _titles.get(state); }
    Ref<UIColor> titleColorForState(NSUInteger state) const { return _titleColors.get(state); }
    Ref<UIColor> titleShadowColorForState(NSUInteger state) const { return _titleShadowColors.get(state); }
    Ref<UIImage> imageForState(NSUInteger state) const { return _images.get(state); }
    Ref<UIImage> backgroundImageForState(NSUInteger state) const { return _backgroundImages.get(state); }
    Ref<NSString> currentTitle() const { return titleForState(state()); }
    Ref<UIColor> currentTitleColor() const { return titleColorForState(state()); }
    Ref<UIImage> currentImage() const { return imageForState(state()); }
    Ref<UIImage> currentBackgroundImage() const { return backgroundImageForState(state()); }

    UILabel* titleLabel() const { return _titleLabel.get(); }
    UIImageView* imageView() const { return _imageView.get(); }

    UIEdgeInsets contentEdgeInsets() const { return _contentEdgeInsets; }
    void setContentEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets titleEdgeInsets() const { return _titleEdgeInsets; }
    void setTitleEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets imageEdgeInsets() const { return _imageEdgeInsets; }
    void setImageEdgeInsets(UIEdgeInsets insets);

    // A light at the centre while highlighted.
    static constexpr CGFloat TouchGlowSize = 40;
    bool showsTouchWhenHighlighted() const { return _showsTouchWhenHighlighted; }
    void setShowsTouchWhenHighlighted(bool shows);
    // The title's shadow falls the other way while highlighted.
    bool reversesTitleShadowWhenHighlighted() const { return _reversesTitleShadowWhenHighlighted; }
    void setReversesTitleShadowWhenHighlighted(bool reverses);

    // Where the parts go; subclasses move them.
    virtual CGRect backgroundRectForBounds(CGRect bounds);
    virtual CGRect contentRectForBounds(CGRect bounds);
    virtual CGRect titleRectForContentRect(CGRect contentRect);
    virtual CGRect imageRectForContentRect(CGRect contentRect);

    // The content with its insets; a rounded rect adds room around it.
    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

protected:
    bool defaultIsAccessibilityElement() const override { return true; }
    Ref<NSString> defaultAccessibilityLabel() const override { return currentTitle(); }
    UIAccessibilityTraits defaultAccessibilityTraits() const override {
        return UIAccessibilityTraitButton | (isSelected() ? UIAccessibilityTraitSelected : 0) |
               (isEnabled() ? 0 : UIAccessibilityTraitNotEnabled);
    }
    void controlStateDidChange() override;

private:
    void showState();
    void contentChanged();
    CGSize titleSize(CGFloat width);

    UIButtonType _type;
    vorn_uikit::StateTable<Ref<NSString>> _titles;
    vorn_uikit::StateTable<Ref<UIColor>> _titleColors;
    vorn_uikit::StateTable<Ref<UIColor>> _titleShadowColors;
    vorn_uikit::StateTable<Ref<UIImage>> _images;
    vorn_uikit::StateTable<Ref<UIImage>> _backgroundImages;
    Ref<UIImageView> _backgroundView = make<UIImageView>();
    Ref<UIImageView> _imageView = make<UIImageView>();
    Ref<UILabel> _titleLabel = make<UILabel>();
    // The light shown while highlighted, above the title and image.
    Ref<UIView> _touchGlow = make<UIView>();
    UIEdgeInsets _contentEdgeInsets;
    UIEdgeInsets _titleEdgeInsets;
    UIEdgeInsets _imageEdgeInsets;
    bool _showsTouchWhenHighlighted = false;
    bool _reversesTitleShadowWhenHighlighted = false;
};
