#pragma once
// A row's drawn content: a bold label in a column at the left and, beside it, a value (or a grey
// placeholder, "None" unless told otherwise), in one of three styles that the device's idiom
// chooses. Placed inside a table cell's content view.
//
// Setting the label (to another string object), the minimum label width, the actual-width flag
// or the highlight redraws; setting the value, the placeholder or an image does not, so screens
// set those before the cell shows or ask for a redraw themselves. The styles are class
// operations so that screens can measure a column without making a cell.
#include "platform/UIKit/NSText.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIView.h"

class LabeledValueCell : public UIView {
    VORN_DECLARE_CLASS(LabeledValueCell)
public:
    // Styles 0 and 1 are the tablet's look, 2 the phone's.
    static constexpr NSInteger TabletStyle = 0;
    static constexpr NSInteger PhoneStyle = 2;
    // Gaps in points: from the bounds' left edge to the label, between the columns and the value
    // image, and from the value to the right edge.
    static constexpr CGFloat EdgeInset = 10;
    static constexpr CGFloat MinimumConstrainedLabelWidth = 60;
    static constexpr CGFloat PhoneLabelWrapWidth = 90;
    // A bound that stands for no bound at all when measuring.
    static constexpr CGFloat Unconstrained = 1000000000;

    // The style of the device's idiom.
    explicit LabeledValueCell(CGRect frame = CGRectZero);
    LabeledValueCell(CGRect frame, NSInteger style);

    static NSInteger cellStyleForCurrentUserInterfaceIdiom();
    static NSInteger cellStyleForUserInterfaceIdiom(UIUserInterfaceIdiom idiom);
    // Null fonts and colours, and left alignment, for a style that is not one of the three.
    static Ref<UIFont> labelFontForStyle(NSInteger style);
    static Ref<UIFont> valueFontForStyle(NSInteger style);
    static Ref<UIColor> labelColorForStyle_isHighlighted(NSInteger style, bool highlighted);
    static Ref<UIColor> valueColorForStyle_isHighlighted(NSInteger style, bool highlighted);
    static NSTextAlignment labelTextAlignmentForStyle(NSInteger style);
    // The label's width on one line; 0 without a label.
    static CGFloat labelWidthForString_style(NSString* string, NSInteger style);
    // The label's size, wrapped at 90 points in the phone style; zero without a label.
    static CGSize labelSizeForStyle_label(NSInteger style, NSString* label);
    // The label's width, at least 60 points.
    static CGFloat constrainedLabelWidthForStyle_label(NSInteger style, NSString* label);

    NSInteger style() const { return _style; }
    CGFloat minimumLabelWidth() const { return _minimumLabelWidth; }
    void setMinimumLabelWidth(CGFloat width);
    bool usesActualLabelWidth() const { return _usesActualLabelWidth; }
    void setUsesActualLabelWidth(bool uses);
    NSString* label() const { return _label.get(); }
    void setLabel(NSString* label);
    virtual Ref<NSString> value() const { return _value; }
    virtual void setValue(NSString* value);
    // The text drawn in place of an absent value: the one set, or the localized "None".
    virtual Ref<NSString> valuePlaceholder() const;
    void setValuePlaceholder(NSString* placeholder);
    UIImage* valueImage() const { return _valueImage.get(); }
    void setValueImage(UIImage* image) { _valueImage = image; }
    UIImage* highlightedValueImage() const { return _highlightedValueImage.get(); }
    void setHighlightedValueImage(UIImage* image) { _highlightedValueImage = image; }
    bool isHighlighted() const { return _isHighlighted; }
    void setHighlighted(bool highlighted);

    // After the label changed: redraws. Subclasses that place views by the label extend it.
    virtual void labelChanged();
    CGRect labelRect();
    // Where a value string goes after the label's rectangle. The value image, when there is
    // one, is drawn into the current context on the way (drawRect relies on it).
    CGRect valueRectForString_labelRect(NSString* string, CGRect labelRect);

    void drawRect(CGRect rect) override;

private:
    NSInteger _style;
    CGFloat _minimumLabelWidth = 0;
    bool _usesActualLabelWidth = false;
    Ref<NSString> _label;
    Ref<NSString> _value;
    Ref<NSString> _emptyValueString;
    Ref<UIImage> _valueImage;
    Ref<UIImage> _highlightedValueImage;
    bool _isHighlighted = false;
};
