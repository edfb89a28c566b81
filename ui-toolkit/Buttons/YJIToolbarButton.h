#pragma once
// A toolbar button that draws its background from stretchable images in one of a few colours
// (background types) rather than the bar's own look: a bold white title over the image, 30
// points high. Given the titles it may show, it keeps the width of the widest, so that a bar
// does not move when the title changes.
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UIButton.h"

// The platform's numbers, shared with YJIBarButtonItem and the theming of bar button items.
enum YJIToolbarButtonBackgroundType : NSInteger {
    YJIToolbarButtonBackgroundTypeNone = 0,
    YJIToolbarButtonBackgroundTypeBlack = 1,
    YJIToolbarButtonBackgroundTypeRed = 2,
    YJIToolbarButtonBackgroundTypeBlue = 3,
    YJIToolbarButtonBackgroundTypeClear = 4,
    YJIToolbarButtonBackgroundTypeBlackBackButton = 5,
};

struct YJIToolbarButtonImageNames {
    NSString* normal;
    NSString* highlighted;
};

class YJIToolbarButton : public UIButton {
    VORN_DECLARE_CLASS(YJIToolbarButton)
public:
    static constexpr CGFloat Height = 30;

    explicit YJIToolbarButton(CGRect frame = CGRectZero);

    // The black images, unstretched.
    static Ref<UIImage> normalBackgroundImage();
    static Ref<UIImage> highlightedBackgroundImage();
    // 9 points for types 1 to 4, 20 for the back button, 0 for anything else.
    static NSInteger leftImageStretchCapForBackgroundType(NSInteger type);
    // The images of a type; the black ones for a type outside 0 to 5, none for type 0.
    static YJIToolbarButtonImageNames imageNamesForBackgroundType(NSInteger type);

    void configureForBackgroundType(NSInteger type);
    void setNormalBackgroundImage(UIImage* image);
    void setHighlightedBackgroundImage(UIImage* image);

    NSSet* possibleTitles() const { return _possibleTitles.get(); }
    void setPossibleTitles(NSSet* titles);

    // The fitted size, as wide as the widest possible title while there are some.
    CGSize sizeThatFits(CGSize size) override;
    // Fits and then makes the button 30 points high. Hides UIView's: call it on the button.
    void sizeToFit();

protected:
    // For subclasses that start from other background images than the black ones.
    YJIToolbarButton(CGRect frame, UIImage* normalBackground, UIImage* highlightedBackground);

private:
    void setUp(UIImage* normalBackground, UIImage* highlightedBackground);

    Ref<NSSet> _possibleTitles;
    CGFloat _maxWidth = 0;
};
