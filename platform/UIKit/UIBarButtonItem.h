#pragma once
// A button for a toolbar or a navigation bar: a system item, a title, an image or a view of the
// caller's, with a style, a width and a target and action. The bar that shows the item makes
// the view that draws it and sends the action through the application when it is tapped, with
// the item as the sender (a null target means the responder chain). The target is not held.
// Changing the item changes what its bar shows. What it is to assistive technology (its label)
// is set on the item and read from the view that shows it.
#include <string>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/StateTable.h"
#include "platform/UIKit/UIAccessibility.h"
#include "platform/UIKit/UIImage.h"

class UIView;
namespace vorn_uikit {
class BarButtonView;
}

// The platform's numbers.
enum UIBarButtonSystemItem : NSInteger {
    UIBarButtonSystemItemDone = 0,
    UIBarButtonSystemItemCancel = 1,
    UIBarButtonSystemItemEdit = 2,
    UIBarButtonSystemItemSave = 3,
    UIBarButtonSystemItemAdd = 4,
    UIBarButtonSystemItemFlexibleSpace = 5,
    UIBarButtonSystemItemFixedSpace = 6,
    UIBarButtonSystemItemCompose = 7,
    UIBarButtonSystemItemReply = 8,
    UIBarButtonSystemItemAction = 9,
    UIBarButtonSystemItemOrganize = 10,
    UIBarButtonSystemItemBookmarks = 11,
    UIBarButtonSystemItemSearch = 12,
    UIBarButtonSystemItemRefresh = 13,
    UIBarButtonSystemItemStop = 14,
    UIBarButtonSystemItemCamera = 15,
    UIBarButtonSystemItemTrash = 16,
    UIBarButtonSystemItemPlay = 17,
    UIBarButtonSystemItemPause = 18,
    UIBarButtonSystemItemRewind = 19,
    UIBarButtonSystemItemFastForward = 20,
    UIBarButtonSystemItemUndo = 21,
    UIBarButtonSystemItemRedo = 22,
};

enum UIBarButtonItemStyle : NSInteger {
    UIBarButtonItemStylePlain = 0,
    UIBarButtonItemStyleBordered = 1,
    UIBarButtonItemStyleDone = 2,
};

enum UIBarMetrics : NSInteger {
    UIBarMetricsDefault = 0,
    UIBarMetricsLandscapePhone = 1,
};

class UIBarButtonItem : public NSObject, public UIAccessibility {
    VORN_DECLARE_CLASS(UIBarButtonItem)
public:
    UIBarButtonItem() = default;
    ~UIBarButtonItem() override;
    static Ref<UIBarButtonItem> itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItem item, NSObject* target,
                                                                          SEL action);
    static Ref<UIBarButtonItem> itemWithTitle_style_target_action(NSString* title, UIBarButtonItemStyle style,
                                                                  NSObject* target, SEL action);
    static Ref<UIBarButtonItem> itemWithImage_style_target_action(UIImage* image, UIBarButtonItemStyle style,
                                                                  NSObject* target, SEL action);
    static Ref<UIBarButtonItem> itemWithCustomView(UIView* view);

    // -1: not a system item.
    NSInteger systemItem() const { return _systemItem; }
    bool isSpace() const;
    NSString* title() const { return _title.get(); }
    void setTitle(NSString* title);
    UIImage* image() const { return _image.get(); }
    void setImage(UIImage* image);
    UIBarButtonItemStyle style() const { return _style; }
    void setStyle(UIBarButtonItemStyle style);
    // 0: as wide as the content (a flexible space: a share of the room left).
    CGFloat width() const { return _width; }
    void setWidth(CGFloat width);
    // The item is as wide as the widest of these titles, so that changing among them keeps
    // the bar still.
    NSSet* possibleTitles() const { return _possibleTitles.get(); }
    void setPossibleTitles(NSSet* titles);
    UIView* customView() const { return _customView.get(); }
    void setCustomView(UIView* view);
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);
    NSInteger tag() const { return _tag; }
    void setTag(NSInteger tag) { _tag = tag; }
    NSObject* target() const { return _target; }
    void setTarget(NSObject* target) { _target = target; }
    SEL action() const { return _action; }
    void setAction(SEL action) { _action = std::string(action); }

    void setBackgroundImage_forState_barMetrics(UIImage* image, NSUInteger state, UIBarMetrics metrics);
    Ref<UIImage> backgroundImageForState_barMetrics(NSUInteger state, UIBarMetrics metrics) const;
    void setBackButtonBackgroundImage_forState_barMetrics(UIImage* image, NSUInteger state, UIBarMetrics metrics);
    Ref<UIImage> backButtonBackgroundImageForState_barMetrics(NSUInteger state, UIBarMetrics metrics) const;

    // The view a bar shows the item in; the bar sets and clears it.
    vorn_uikit::BarButtonView* barView() const { return _barView; }
    void setBarView(vorn_uikit::BarButtonView* view) { _barView = view; }

private:
    void changed();
    static size_t metricsIndex(UIBarMetrics metrics) { return metrics == UIBarMetricsLandscapePhone ? 1 : 0; }

    NSInteger _systemItem = -1;
    Ref<NSString> _title;
    Ref<UIImage> _image;
    UIBarButtonItemStyle _style = UIBarButtonItemStylePlain;
    CGFloat _width = 0;
    Ref<NSSet> _possibleTitles;
    Ref<UIView> _customView;
    bool _enabled = true;
    NSInteger _tag = 0;
    NSObject* _target = nullptr;
    std::string _action;
    vorn_uikit::StateTable<Ref<UIImage>> _backgrounds[2];
    vorn_uikit::StateTable<Ref<UIImage>> _backButtonBackgrounds[2];
    vorn_uikit::BarButtonView* _barView = nullptr;
};
