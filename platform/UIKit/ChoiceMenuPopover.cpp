/*
 * Puts a ChoiceMenuView in a popover and passes its events on to the owner. Taps come through the
 * menu's `chosen`, dismissals through the popover's delegate. Both point back here without owning
 * this object, so the destructor cuts them.
 */
#include "platform/UIKit/ChoiceMenuPopover.h"

#include "platform/UIKit/BarButtonView.h"
#include "platform/UIKit/ChoiceMenuView.h"
#include "platform/UIKit/UIBarButtonItem.h"

namespace vorn_uikit {

VORN_DEFINE_CLASS(ChoiceMenuPopover, NSObject)

ChoiceMenuPopover::ChoiceMenuPopover(const std::vector<std::string>& titles) : _menu(make<ChoiceMenuView>(titles)) {
    Ref<UIViewController> content = make<UIViewController>();
    content->setView(_menu.get());
    // The menu sizes itself from its titles, and the popover takes that size.
    content->setContentSizeForViewInPopover(_menu->frame().size);
    _popover = make<UIPopoverController>(content.get());
    _popover->setDelegate(this);
    _menu->chosen = [this](size_t index) {
        // The owner may release this object from within `chosen`; the reference keeps it alive
        // until the call returns.
        Ref<ChoiceMenuPopover> hold = this;
        if (chosen)
            chosen(index);
    };
}

ChoiceMenuPopover::~ChoiceMenuPopover() {
    // Both links are cut before dismissing, so the dismissal cannot call back into an object being
    // destroyed.
    _menu->chosen = nullptr;
    _popover->setDelegate(nullptr);
    _popover->dismissPopoverAnimated(false);
}

bool ChoiceMenuPopover::presentFromRect_inView_animated(CGRect rect, UIView* view, bool animated) {
    if (!view || !view->window())
        return false;
    _popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(rect, view, UIPopoverArrowDirectionAny,
                                                                              animated);
    return true;
}

bool ChoiceMenuPopover::presentFromBarButtonItem_animated(UIBarButtonItem* item, bool animated) {
    // An item has a bar view only while a BarButtonView shows it.
    UIView* shown = item ? item->barView() : nullptr;
    if (!shown || !shown->window())
        return false;
    _popover->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(item, UIPopoverArrowDirectionAny, animated);
    return true;
}

void ChoiceMenuPopover::dismissAnimated(bool animated) { _popover->dismissPopoverAnimated(animated); }

void ChoiceMenuPopover::popoverControllerDidDismissPopover(UIPopoverController*) {
    Ref<ChoiceMenuPopover> hold = this;
    if (dismissedOutside)
        dismissedOutside();
}

}  // namespace vorn_uikit
