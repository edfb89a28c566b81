#pragma once
// The label under a picker tile: the item's name in bold 17 points over its date in bold 12
// points, both white with a soft shadow, centred; an optional badge sits right of the name. The
// two lines overlap by one point. Setting an unchanged value neither measures nor redraws.
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIView.h"

class UIFont;

class YJIDocumentPickerItemNameAndDateView : public UIView {
    VORN_DECLARE_CLASS(YJIDocumentPickerItemNameAndDateView)
public:
    explicit YJIDocumentPickerItemNameAndDateView(CGRect frame = CGRectZero);

    NSString* name() const { return _name.get(); }
    void setName(NSString* name);
    NSString* dateString() const { return _dateString.get(); }
    void setDateString(NSString* dateString);
    UIImage* nameBadgeImage() const { return _nameBadgeImage.get(); }
    void setNameBadgeImage(UIImage* image);

    CGSize sizeThatFits(CGSize size) override;
    void drawRect(CGRect rect) override;

    static UIFont* nameFont();
    static UIFont* dateFont();

private:
    Ref<NSString> _name;
    Ref<NSString> _dateString;
    Ref<UIImage> _nameBadgeImage;
    CGSize _nameSize = CGSizeZero;
    CGSize _dateSize = CGSizeZero;
};
