#pragma once
// A bar button item whose custom view is a YJIToolbarButton of one of the background types.
// Made empty and set up by one of its init operations; the item's own taps go to its target
// and action through the application, as a plain item's would.
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "ui-toolkit/Buttons/YJIToolbarButton.h"

class YJIBarButtonItem : public UIBarButtonItem {
    VORN_DECLARE_CLASS(YJIBarButtonItem)
public:
    // A fixed space of the width.
    static Ref<UIBarButtonItem> spacerWithWidth(CGFloat width);
    // "Edit", "Cancel" and "Done" from the string table "TarvelUI", made once.
    static NSSet* possibleTitlesForEditBarButtonItems();

    // The class of the custom view; subclasses answer their own.
    virtual Class* buttonClass() const { return YJIToolbarButton::classObject(); }

    // The designated set-up.
    void initWithBackgroundType_image_title_target_action(NSInteger type, UIImage* image, NSString* title,
                                                          NSObject* target, SEL action);
    // Type 1, nothing else.
    void init();
    // Plain gives type 0 with a glow under the finger, done type 3, bordered type 1.
    void initWithImage_style_target_action(UIImage* image, UIBarButtonItemStyle style, NSObject* target, SEL action);
    // Done gives type 3, bordered type 1; plain is refused.
    void initWithTitle_style_target_action(NSString* title, UIBarButtonItemStyle style, NSObject* target, SEL action);
    // Done, Cancel and Edit, with the edit titles as possible titles; any other is refused.
    void initWithBarButtonSystemItem_target_action(UIBarButtonSystemItem item, NSObject* target, SEL action);
    // Refused: the item's view is always its button.
    [[noreturn]] void initWithCustomView(UIView* view);

    // The platform's factories made for this class, hiding UIBarButtonItem's.
    static Ref<YJIBarButtonItem> itemWithImage_style_target_action(UIImage* image, UIBarButtonItemStyle style,
                                                                   NSObject* target, SEL action);
    static Ref<YJIBarButtonItem> itemWithTitle_style_target_action(NSString* title, UIBarButtonItemStyle style,
                                                                   NSObject* target, SEL action);
    static Ref<YJIBarButtonItem> itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItem item,
                                                                           NSObject* target, SEL action);
    [[noreturn]] static Ref<YJIBarButtonItem> itemWithCustomView(UIView* view);

    YJIToolbarButton* button() const;
    void setNormalBackgroundImage(UIImage* image);
    void setHighlightedBackgroundImage(UIImage* image);
    // Kept by the item and passed to the button.
    void setPossibleTitles(NSSet* titles);

    // The button's touch up inside: the item's action to its target, the item as sender.
    void buttonAction(NSObject* sender);
};
