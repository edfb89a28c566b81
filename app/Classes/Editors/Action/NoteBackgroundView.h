#pragma once
// The white rounded card behind the note, with a soft inner edge, that passes a tap on its
// empty part to the note's text view inside it.
#include "platform/CoreGraphics/CGPath.h"
#include "platform/UIKit/UIView.h"

class NoteBackgroundView : public UIView {
    VORN_DECLARE_CLASS(NoteBackgroundView)
public:
    static constexpr CGFloat CornerRadius = 10;

    NoteBackgroundView() : NoteBackgroundView(CGRectZero) {}
    explicit NoteBackgroundView(CGRect frame);

    // The card's outline: the bounds inset by half a point, one more point off the bottom.
    CGRect backgroundRect() const;
    Ref<CGPath> backgroundPath() const;
    bool backgroundPathContainsPoint(CGPoint point) const;

    void drawRect(CGRect rect) override;
    UIView* hitTest_withEvent(CGPoint point, UIEvent* event) override;
};
