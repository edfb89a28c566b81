#pragma once
// The strip of the icon menu: one item view per active item, left to right at their images'
// natural sizes with 10 points between them, tops aligned.
#include "platform/UIKit/UIView.h"

class YJIIconMenuController;

class YJIIconMenuView : public UIView {
    VORN_DECLARE_CLASS(YJIIconMenuView)
public:
    static constexpr CGFloat ItemSpacing = 10;

    YJIIconMenuView(CGRect frame, YJIIconMenuController* controller);
    // A menu view needs its controller: this one stops the program.
    explicit YJIIconMenuView(CGRect frame);

    YJIIconMenuController* controller() const { return _controller; }
    NSArray* imiViews() const { return _imiViews.get(); }

    // Replaces the item views by new ones for the controller's active items.
    void createIMIViews();
    void layoutSubviews() override;
    // The offered size is not used.
    CGSize sizeThatFits(CGSize size) override;

private:
    YJIIconMenuController* _controller = nullptr;
    Ref<NSMutableArray> _imiViews = make<NSMutableArray>();
};
