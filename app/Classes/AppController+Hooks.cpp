// Operations of the delegate that the database's open, save and lifecycle call, and that the
// application's other parts fill in: quick-entry parking, the sidebar's popover and the lists'
// search.
// Until each part is there, its operation answers as not answering would: nothing happens, and a
// question gets the neutral answer.
#include "app/Classes/AppController.h"

#include "app/Classes/QuickEntryEditor.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/OutlineController.h"
#include "model/TQMEditingContext.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UISearchBar.h"
#include "platform/UIKit/UISearchDisplayController.h"
#include "sync/XMLData/XMLDataStore.h"

// The entries parked by quick entry become inbox actions, in the order they were entered.
void AppController::_addQuickEntriesToInbox() {
    if (_dataStore)
        QuickEntryEditor::addQuickEntriesToInbox();
}
// The list in front presets what it stands for: the flagged list a flag, the forecast its day.
void AppController::_presetNewActionFromCurrentOutline(TQMTask* action) {
    if (OutlineController* outline = OutlineController::currentOutline())
        outline->setPropertiesOnNewAction(action);
}
void AppController::_dismissSidebarPopover() {
    if (_contentViewController)
        _contentViewController->dismissSidebarPopoverAnimated(true);
}

// The search link searches the list in front, the inbox when no list is in front; a list already
// searching keeps its search and takes the new text.
void AppController::_beginSearchInFrontOutline(NSString* text) {
    OutlineController* outline = OutlineController::currentOutline();
    if (!outline) {
        if (SidebarContainerViewController* sidebar = _sidebarContainerViewController())
            sidebar->openInbox(nullptr);
        outline = OutlineController::currentOutline();
    }
    if (!outline)
        return;
    if (!outline->isSearchActive())
        outline->beginSearch(nullptr);
    if (UISearchDisplayController* search = outline->searchController())
        search->searchBar()->setText(text ? text : NS(""));
}

