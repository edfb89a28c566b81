#pragma once
// One icon of the icon menu: its image, an identifier for the client, a tooltip shown while it
// is pressed, and how far a press must slide before it counts as a move. The delegate (not
// held) decides whether the item is offered and hears every phase of a press on it.
#include "platform/UIKit/UIGestureRecognizer.h"
#include "platform/UIKit/UIImage.h"

class YJIIconMenuItem;

inline constexpr NSString* YJIIconMenuItemIdentifierArrange = NS("YJIIconMenuItemIdentifierArrange");
inline constexpr NSString* YJIIconMenuItemIdentifierDelete = NS("YJIIconMenuItemIdentifierDelete");
inline constexpr NSString* YJIIconMenuItemIdentifierDuplicate = NS("YJIIconMenuItemIdentifierDuplicate");

// Both operations are optional; the defaults do what not answering would.
class YJIIconMenuItemDelegate {
public:
    virtual ~YJIIconMenuItemDelegate() = default;
    // Whether the item is offered now.
    virtual bool canPerformIconMenuItem(YJIIconMenuItem*) { return true; }
    // Every phase of a press on the item, as its recognizer reports it.
    virtual void handleGesture_forIconMenuItem(UIGestureRecognizer*, YJIIconMenuItem*) {}
};

class YJIIconMenuItem : public NSObject {
    VORN_DECLARE_CLASS(YJIIconMenuItem)
public:
    static constexpr CGFloat DefaultHysteresisDistance = 10;

    explicit YJIIconMenuItem(UIImage* image = nullptr) : _image(image) {}

    // The stock items, each new, with their images, identifiers and tooltips.
    static Ref<YJIIconMenuItem> arrangeIconMenuItem();
    static Ref<YJIIconMenuItem> deleteIconMenuItem();
    static Ref<YJIIconMenuItem> duplicateIconMenuItem();

    YJIIconMenuItemDelegate* delegate() const { return _delegate; }
    void setDelegate(YJIIconMenuItemDelegate* delegate) { _delegate = delegate; }
    NSObject* identifier() const { return _identifier.get(); }
    void setIdentifier(NSObject* identifier) { _identifier = identifier; }
    UIImage* image() const { return _image.get(); }
    void setImage(UIImage* image) { _image = image; }
    // Empty or nil: no tooltip.
    NSString* tooltip() const { return _tooltip.get(); }
    void setTooltip(NSString* tooltip) { _tooltip = tooltip; }
    CGFloat hysteresisDistance() const { return _hysteresisDistance; }
    void setHysteresisDistance(CGFloat distance) { _hysteresisDistance = distance; }

private:
    YJIIconMenuItemDelegate* _delegate = nullptr;
    id _identifier;
    Ref<UIImage> _image;
    Ref<NSString> _tooltip;
    CGFloat _hysteresisDistance = DefaultHysteresisDistance;
};
