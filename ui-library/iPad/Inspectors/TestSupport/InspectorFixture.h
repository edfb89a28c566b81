#pragma once
// Tests of the inspectors: slices of a given size and appropriateness, and an application with
// the toolkit's popover arbitration as its delegate and a toolbar whose item an inspector shows
// from.
#include <functional>
#include <string>
#include <vector>

#include "platform/UIKit/UIToolbar.h"
#include "ui-library/iPad/Inspectors/YJIBorderEdgeInsets.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"
#include "ui-toolkit/Popovers/YJIAppControllerBase.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace inspector_test {

// A view whose frame holds a border beyond what it draws.
class BorderedView : public UIView, public YJIBorderEdgeInsets {
public:
    BorderedView(CGRect frame, UIEdgeInsets insets) : UIView(frame), _insets(insets) {}
    UIEdgeInsets borderEdgeInsets() const override { return _insets; }

private:
    UIEdgeInsets _insets;
};

// A slice whose view is `height` high (stretching when flexible), appropriate for the objects the
// predicate accepts (all when it is empty), that notes what it is told.
class SizedSlice : public YJIInspectorSlice {
public:
    explicit SizedSlice(CGFloat height = 44, bool flexible = false, UIEdgeInsets insets = UIEdgeInsetsMake(0, 0, 0, 0))
        : _height(height), _flexible(flexible), _insets(insets) {}

    std::function<bool(NSObject*)> accepts;
    std::vector<YJIInspectorUpdateReason> updates;
    int memoryWarnings = 0;

    void loadView() override {
        Ref<BorderedView> view = make<BorderedView>(CGRectMake(0, 0, 302, _height), _insets);
        if (_flexible)
            view->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
        setView(view);
    }
    bool isAppropriateForInspectedObject(NSObject* object) override { return !accepts || accepts(object); }
    void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) override { updates.push_back(reason); }
    void fakeDidReceiveMemoryWarning() override {
        ++memoryWarnings;
        YJIInspectorSlice::fakeDidReceiveMemoryWarning();
    }

private:
    CGFloat _height;
    bool _flexible;
    UIEdgeInsets _insets;
};

inline Ref<NSArray> arrayOf(std::initializer_list<NSObject*> objects) {
    std::vector<id> items(objects.begin(), objects.end());
    return make<NSArray>(std::move(items));
}

// The text, or "none" for no text.
inline std::string stringOf(NSString* string) {
    return string ? string->UTF8String() : "none";
}

inline std::string frameOf(UIView* view) {
    return NSStringFromCGRect(view->frame())->UTF8String();
}

// The toolkit's application controller as the application's delegate, and a toolbar along the
// top of the window with one item.
class InspectorStage : public vorn_test::ToolkitFixture {
protected:
    explicit InspectorStage(CGFloat scale = 1) : ToolkitFixture(scale) {
        application->setDelegate(appController.get());
        toolbar->setFrame(CGRectMake(0, 0, window->bounds().size.width, 44));
        window->addSubview(toolbar.get());
        toolbar->setItems(NSArray::arrayWithObjects({item.get()}).get());
        render();
    }
    ~InspectorStage() override { application->setDelegate(nullptr); }

    Ref<YJIAppControllerBase> appController = make<YJIAppControllerBase>();
    Ref<UIToolbar> toolbar = make<UIToolbar>();
    Ref<UIBarButtonItem> item =
        UIBarButtonItem::itemWithTitle_style_target_action(NS("Info"), UIBarButtonItemStyleBordered, nullptr, "");
};

}  // namespace inspector_test
