#pragma once
// The bubble a selected annotation view shows above itself: its annotation's title and
// subtitle, the view's left and right accessory views beside them, and an arrow pointing down at
// the anchor. Its size follows its text within the minimum and maximum widths.
#include "platform/MapKit/MKAnnotationView.h"
#include "platform/UIKit/UILabel.h"

class MKCalloutView : public UIView {
    VORN_DECLARE_CLASS(MKCalloutView)
public:
    static constexpr CGFloat BodyHeight = 48;
    static constexpr CGFloat ArrowHeight = 12;
    static constexpr CGFloat MinimumWidth = 120;
    static constexpr CGFloat MaximumWidth = 320;
    static constexpr CGFloat Padding = 10;

    MKCalloutView() : MKCalloutView(nullptr) {}
    explicit MKCalloutView(MKAnnotationView* annotationView);

    MKAnnotationView* annotationView() const { return _annotationView.get(); }
    // Places the bubble with its arrow's tip on the point (in the superview's coordinates).
    void pointAt(CGPoint anchor);

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    Ref<MKAnnotationView> _annotationView;
    Ref<UILabel> _title = make<UILabel>();
    Ref<UILabel> _subtitle = make<UILabel>();
    Ref<UIView> _left;
    Ref<UIView> _right;
};
