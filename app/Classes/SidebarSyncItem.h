#pragma once
// The sync item of the sidebar header and its two looks: dark on the light bar beside the
// content, light on the dark bar of the popover of older systems. The sync button itself comes
// with the sync glue; until then the header has no sync item and the look changes nothing.
#include "platform/UIKit/UIBarButtonItem.h"

enum SidebarSyncItemStyle : NSInteger {
    SidebarSyncItemStyleDark = 0,
    SidebarSyncItemStyleLight = 1,
};

// Null while the application has no sync button.
Ref<UIBarButtonItem> SidebarMakeSyncItem();
void SidebarSetSyncItemStyle(UIBarButtonItem* item, SidebarSyncItemStyle style);
