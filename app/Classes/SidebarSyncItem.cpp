/*
 * Gives the sidebar no sync item; the style call reads neither argument, so it accepts that null
 * item.
 */
#include "app/Classes/SidebarSyncItem.h"

Ref<UIBarButtonItem> SidebarMakeSyncItem() { return nullptr; }

void SidebarSetSyncItemStyle(UIBarButtonItem*, SidebarSyncItemStyle) {}
