#pragma once
// The inspector's sunken field: a well of a corner type and a background type with an optional
// view in a square at each end (a navigation arrow, say). It shows pressed only while someone
// listens to it.
#include "platform/UIKit/UIControl.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImage.h"
#include "ui-library/iPad/Inspectors/YJIBorderEdgeInsets.h"
#include "ui-library/iPad/Inspectors/YJIInspectorWellDrawing.h"

enum YJIInspectorWellBackgroundType : NSInteger {
    // A pale-blue gradient with an inner shadow; stronger blue while pressed.
    YJIInspectorWellBackgroundTypeNormal = 0,
    // Flat very pale blue without inner shadow; a saturated blue gradient while pressed.
    YJIInspectorWellBackgroundTypeButton = 1,
};

class YJIInspectorWell : public UIControl, public YJIBorderEdgeInsets {
    VORN_DECLARE_CLASS(YJIInspectorWell)
public:
    // Space beside the contents at an end without a view.
    static constexpr CGFloat EndPadding = 10;

    YJIInspectorWell() : YJIInspectorWell(CGRectZero) {}
    explicit YJIInspectorWell(CGRect frame);
    ~YJIInspectorWell() override;

    // The class's look.
    static CGFloat fontSize();
    static Ref<UIFont> italicFormatFont();
    static Ref<UIColor> classTextColor();
    static Ref<UIColor> highlightedTextColor();
    static Ref<UIColor> highlightedButtonTextColor();
    static Ref<UIImage> navigationArrowImage();
    static Ref<UIImage> navigationArrowImageHighlighted();

    NSInteger cornerType() const { return _cornerType; }
    void setCornerType(NSInteger cornerType);
    NSInteger backgroundType() const { return _backgroundType; }
    void setBackgroundType(NSInteger backgroundType);
    UIView* leftView() const { return _leftView; }
    void setLeftView(UIView* view);
    UIView* rightView() const { return _rightView; }
    void setRightView(UIView* view);
    // An arrow at the right end, and the target's action on a tap.
    void setNavigationArrowRightView();
    void setNavigationTarget_action(NSObject* target, SEL action);

    // Pressed and listened to.
    virtual bool shouldDrawHighlighted() const;
    void setHighlighted(bool highlighted) override;
    // The colour for text in the well in its current state.
    Ref<UIColor> textColor() const;
    // The interior less the end squares, or 10 points at an end without a view.
    CGRect contentsRect() const;
    // The highlight under the bottom edge.
    UIEdgeInsets borderEdgeInsets() const override { return UIEdgeInsetsMake(0, 0, 1, 0); }
    // A subclass may draw another interior.
    virtual void drawInteriorFillWithRect(CGRect rect);

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    void replaceEndView(Ref<UIView>& slot, UIView* view);

    Ref<UIView> _leftView;
    Ref<UIView> _rightView;
    NSInteger _cornerType = YJIInspectorWellCornerTypeNone;
    NSInteger _backgroundType = YJIInspectorWellBackgroundTypeNormal;
};
