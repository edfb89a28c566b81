/*
 * Builds an option picker from a short list of choices, presents it in a popover and returns that
 * popover for the caller to keep. The caller stores it in a reference of its own and later passes
 * the same reference to EditorClosePopover, which empties it.
 */
#include "app/Classes/Editors/Project/StatusOptionPopover.h"

#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/Editors/OptionPickerItem.h"
#include "platform/UIKit/UIImage.h"

Ref<UIPopoverController> EditorPresentStatusOptions(std::initializer_list<StatusOption> options,
                                                    NSInteger selectedIndex, NSObject* target, SEL action,
                                                    UIPopoverControllerDelegate* popoverDelegate, UIView* from) {
    Ref<NSMutableArray> items = NSMutableArray::array();
    for (const StatusOption& option : options) {
        Ref<OptionPickerItem> item = make<OptionPickerItem>(EditorLocalizedString(option.title).get());
        item->setImage(UIImage::imageNamed(option.imageName).get());
        item->setRepresentedObject(option.representedObject);
        items->addObject(item.get());
    }
    Ref<OptionPickerController> picker = make<OptionPickerController>(UITableViewStylePlain);
    picker->setItems(items.get());
    // NSNotFound fails the range check, and so does index 4 with four options; the picker then
    // gets NSNotFound and marks no row.
    const bool marked = selectedIndex >= 0 && static_cast<size_t>(selectedIndex) < options.size();
    picker->setSelectedItemIndex(marked ? selectedIndex : NSNotFound);
    // The size is asked for once the items are in place, and given to both the picker and the
    // popover.
    picker->setContentSizeForViewInPopover(picker->idealSize());
    picker->setTarget(target);
    picker->setAction(action);
    Ref<UIPopoverController> popover = make<UIPopoverController>(picker.get());
    popover->setDelegate(popoverDelegate);
    popover->setPopoverContentSize(picker->idealSize());
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(from->bounds(), from,
                                                                             UIPopoverArrowDirectionLeft, true);
    return popover;
}

void EditorClosePopover(Ref<UIPopoverController>& popover, bool animated) {
    // The caller's reference is emptied before the dismissal, so code that runs during it finds no
    // popover and a nested close returns at once. The local reference keeps the popover alive
    // until its delegate is cleared.
    Ref<UIPopoverController> closing = std::move(popover);
    popover = nullptr;
    if (!closing)
        return;
    closing->dismissPopoverAnimated(animated);
    closing->setDelegate(nullptr);
}
