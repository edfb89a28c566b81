#pragma once
// What the sidebar's lists (home, library, review, perspectives) share: the look of their rows
// and titles, and the way a chosen row shows its screen at the content root.
#include "platform/UIKit/UITableViewCell.h"
#include "platform/UIKit/UIViewController.h"

class SidebarCellView;
class SidebarContainerViewController;
class UIBarButtonItem;
class UIView;
class UITableView;

namespace sidebar_lists {

// The sidebar container of the application's sidebar, or null.
SidebarContainerViewController* container();
// Deselects the inbox button, makes the screen (when there is one) the content root without
// animation and closes the sidebar popover.
void showAtContentRoot(UIViewController* screen);
// A new row of the sidebar's look: the bold 16-point label in dark grey (white when
// highlighted) with a white shadow, and the selected background.
Ref<SidebarCellView> newCell(UITableViewCellStyle style, NSString* reuseIdentifier);
// The title label of the lists' navigation item, sized to the title.
Ref<UIView> newTitleLabel(NSString* title);
// The button that pops the sidebar's interior stack to its root.
Ref<UIBarButtonItem> newHomeRightBarButtonItem(NSObject* target, SEL action);
// The back button that pops one level of the sidebar's interior stack.
Ref<UIBarButtonItem> newBackItem(NSString* title);
// In edit mode a list offers only its editing: the title button is disabled and the bar buttons,
// back button included, go.
void clearNavigationItemForEditing(UIViewController* list, bool animated);
// A plain table of the sidebar's look: no separators, clear background, resizing.
void styleTable(UITableView* table);
// The index of the first outline node whose persistent identifier equals the identifier.
NSInteger indexOfPersistentIdentifier(NSArray* nodes, NSString* identifier);

}  // namespace sidebar_lists
