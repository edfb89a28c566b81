#pragma once
// A view (not a table cell) that draws a label and a value side by side in one of three styles,
// with an optional image before the value and a grey placeholder when there is no value. Screens
// put it in the content view of a table row.
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIView.h"

class YJILabeledValueCell : public UIView {
    VORN_DECLARE_CLASS(YJILabeledValueCell)
public:
    YJILabeledValueCell(CGRect frame, NSInteger style);
    explicit YJILabeledValueCell(CGRect frame) : YJILabeledValueCell(frame, 0) {}

    // Styles 0 and 1: bold and plain system font, left-aligned label; style 2: 12 and 14 pt, a
    // right-aligned label that wraps at 90 pt. Null for other styles.
    static Ref<UIFont> labelFontForStyle(NSInteger style);
    static Ref<UIFont> valueFontForStyle(NSInteger style);
    static Ref<UIColor> labelColorForStyle_isHighlighted(NSInteger style, bool highlighted);
    static Ref<UIColor> valueColorForStyle_isHighlighted(NSInteger style, bool highlighted);

    NSInteger style() const { return _style; }
    NSString* label() const { return _label; }
    void setLabel(NSString* label);
    CGFloat minimumLabelWidth() const { return _minimumLabelWidth; }
    void setMinimumLabelWidth(CGFloat width);
    bool usesActualLabelWidth() const { return _usesActualLabelWidth; }
    void setUsesActualLabelWidth(bool uses);
    bool isHighlighted() const { return _isHighlighted; }
    void setHighlighted(bool highlighted);
    // Stored only: these do not redisplay by themselves.
    virtual NSString* value() const { return _value; }
    virtual void setValue(NSString* value);
    virtual Ref<NSString> valuePlaceholder() const;
    void setValuePlaceholder(NSString* placeholder);
    UIImage* valueImage() const { return _valueImage; }
    void setValueImage(UIImage* image);

    // Called after anything that moves the label; redisplays.
    virtual void labelChanged();
    CGRect labelRect();
    CGRect valueRectForString_labelRect(NSString* string, CGRect labelRect);
    void drawRect(CGRect rect) override;

protected:
    // The value rectangle; draws the value image when asked to.
    CGRect valueRect(CGRect labelRect, bool drawImage);

private:
    NSInteger _style;
    CGFloat _minimumLabelWidth = 0;
    bool _usesActualLabelWidth = false;
    Ref<NSString> _label;
    Ref<NSString> _value;
    Ref<NSString> _emptyValueString;
    Ref<UIImage> _valueImage;
    bool _isHighlighted = false;
};
