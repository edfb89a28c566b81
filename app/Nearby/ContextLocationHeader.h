#pragma once
// A header strip for a list of a context's actions: the context's full name and, for a context
// found nearby, a second line saying what the directions button does and the button itself,
// titled with the distance to the place, which opens directions in the maps. Drawn over a grey
// gradient with a light line along the top and a darker one along the bottom.
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UILabel.h"

class NearContext;
class TQMContext;
class UIViewController;

class ContextLocationHeader : public UIView {
    VORN_DECLARE_CLASS(ContextLocationHeader)
public:
    static constexpr CGFloat Width = 320;
    static constexpr CGFloat NearContextHeight = 44;
    static constexpr CGFloat LeftMargin = 7;
    static constexpr CGFloat ButtonRightMargin = 4;
    static constexpr CGFloat ButtonExtraWidth = 24;
    static constexpr CGFloat ButtonHeight = 31;

    static CGFloat locationHeaderHeight() { return 25; }
    static Ref<ContextLocationHeader> locationHeaderForContext(TQMContext* context);
    static Ref<ContextLocationHeader> locationHeaderForNearContext(NearContext* nearContext);
    // The button's title for a distance in metres: "here", "< 1 km", "1 km", "%d km" (or miles).
    static Ref<NSString> directionsTitleForDistance(double metres, bool metric);

    explicit ContextLocationHeader(CGRect frame);

    TQMContext* context() const { return _context.get(); }
    void setContext(TQMContext* context);
    NearContext* nearContext() const { return _nearContext.get(); }
    void setNearContext(NearContext* nearContext);
    UIViewController* delegate() const { return _delegate; }
    void setDelegate(UIViewController* delegate) { _delegate = delegate; }
    UILabel* nameLabel() const { return _nameLabel.get(); }
    UILabel* specificLabel() const { return _specificLabel.get(); }
    UIButton* directionsButton() const { return _directionsButton.get(); }

    void gotoDirections(NSObject* sender);
    void drawRect(CGRect rect) override;

private:
    Ref<TQMContext> _context;
    Ref<NearContext> _nearContext;
    Ref<UILabel> _nameLabel;
    Ref<UILabel> _specificLabel;
    Ref<UIButton> _directionsButton;
    UIViewController* _delegate = nullptr;
};
