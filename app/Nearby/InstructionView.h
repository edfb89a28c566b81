#pragma once
// The map's plain bubble: a dark rounded box with a centred bold text and, while `animating`, a
// white spinner just left of the text. The map makes one, reuses it for every message and takes
// it off with disable. A featured bubble keeps its height on screen when the device turns; any
// other stands 25 points above the bottom of its parent. It ignores touches.
#include "platform/UIKit/UIActivityIndicatorView.h"
#include "platform/UIKit/UIFont.h"

class InstructionView : public UIView {
    VORN_DECLARE_CLASS(InstructionView)
public:
    static constexpr CGFloat CornerRadius = 20;
    static constexpr CGFloat BackgroundAlpha = 0.65;
    static constexpr CGFloat FontSize = 18;
    // Above the bottom of the parent, for a bubble that is not featured.
    static constexpr CGFloat BottomMargin = 25;

    InstructionView() : InstructionView(CGRectZero) {}
    explicit InstructionView(CGRect frame);

    static UIFont* font();

    NSString* instruction() const { return _instruction.get(); }
    void setInstruction(NSString* instruction);
    bool isFeatured() const { return _featured; }
    void setFeatured(bool featured) { _featured = featured; }
    bool isAnimating() const { return _animating; }
    void setAnimating(bool animating);
    UIActivityIndicatorView* activityView() const { return _activityView.get(); }

    // The text's size for a width: zero without a text.
    CGSize textSizeForWidth(CGFloat width) const;
    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    // Back to its place in the parent, keeping its size.
    void viewDidRotate();
    void disable();

private:
    CGFloat spinnerWidth() const;
    CGRect placeInParent() const;

    Ref<NSString> _instruction;
    bool _featured = false;
    bool _animating = false;
    Ref<UIActivityIndicatorView> _activityView = make<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhite);
};

// The origin rounded down to the screen's pixels.
CGRect InstructionPixelAlignedRect(CGRect rect);
