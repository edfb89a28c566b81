#pragma once
// The one-choice pickers of the project and folder editors (status, project type): an option
// picker in the plain style, shown directly in a popover (no navigation bar) from a button's
// bounds with the arrow on the left, telling the target with the picker when a row is chosen.
#include <initializer_list>

#include "platform/UIKit/UIPopoverController.h"

class UIView;

struct StatusOption {
    NSString* title;  // English; shown localized
    NSString* imageName;
    NSString* representedObject;  // none for options told apart by position
};

// The selected index is NSNotFound (or any index past the options) for no marked row.
Ref<UIPopoverController> EditorPresentStatusOptions(std::initializer_list<StatusOption> options,
                                                    NSInteger selectedIndex, NSObject* target, SEL action,
                                                    UIPopoverControllerDelegate* popoverDelegate, UIView* from);
// Dismisses the popover (animated), detaches its delegate and forgets it.
void EditorClosePopover(Ref<UIPopoverController>& popover, bool animated);
