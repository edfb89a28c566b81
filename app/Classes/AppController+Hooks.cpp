// Operations of the delegate that the database's open, save and lifecycle call, and that the
// application's other parts fill in: the saved navigation state, quick-entry parking, due-soon and
// region notifications, the nearby map, the review session, focusing on an object, the forecast
// and the lists' search.
// Until each part is there, its operation answers as not answering would: nothing happens, and a
// question gets the neutral answer.
#include "app/Classes/AppController.h"

#include "app/Classes/QuickEntryEditor.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornSidebarViewController.h"
#include "model/TQMEditingContext.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "sync/XMLData/XMLDataStore.h"

void AppController::_saveNavigationState() {}
// Until the saved navigation state is restored, an open database shows the sidebar container
// with its header over the home list, and the inbox in the content area.
void AppController::_reloadNavigationState() {
    if (!_sidebarViewController || _sidebarViewController->container())
        return;
    Ref<SidebarContainerViewController> container = make<SidebarContainerViewController>();
    _sidebarViewController->setContainer(container.get());
    _sidebarViewController->setViewControllers(NSArray::arrayWithObject(container.get()).get());
    container->openInbox(nullptr);
}
void AppController::_removeSavedNavigationState() {}

// The names parked by quick entry become inbox actions, in the order they were entered.
void AppController::_addQuickEntriesToInbox() {
    Ref<NSArray> parked = QuickEntryEditor::parkedEntries();
    if (!_dataStore || !parked || parked->count() == 0)
        return;
    for (const id& name : *parked)
        if (NSString* text = cast<NSString>(name.get()))
            TQMTask::createInboxInEditingContext(_dataStore->editingContext())->setName(text);
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(QuickEntryParkedEntriesKey);
}
void AppController::_presetNewActionFromCurrentOutline(TQMTask*) {}
void AppController::_dismissSidebarPopover() {}
void AppController::_updateReviewSession() {}

void AppController::_delegateDataStoreDidOpen() {}
void AppController::_delegateDataStoreWillClose() {}
void AppController::_delegateDataStoreWasRemoved() {}
void AppController::_requestRemindersAccessIfEnabled() {}
void AppController::_scheduleDueSoonNotificationsForCurrentApplicationState() {}
void AppController::_scheduleDueSoonNotificationsForInactiveApplication() {}
void AppController::_handleDueSoonLocalNotification(UILocalNotification*) {}
void AppController::displayMapControllerAndSelectPinForContext(VYVObject*) {}
void AppController::navigateToDetailsForModelObject(VYVObject*) {}
void AppController::openForecastWithURL(NSURL*) {}
void AppController::_beginSearchInFrontOutline(NSString*) {}

