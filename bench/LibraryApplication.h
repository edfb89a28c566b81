#pragma once
// The launched application with a library of 10,000 actions in 100 projects saved in its
// database; no projects when the save failed.
#include <vector>

#include "bench/ActionLibrary.h"
#include "bench/LaunchedApplication.h"
#include "bench/PairedComparison.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSUndoManager.h"

namespace vorn_bench {

class LibraryApplication : public LaunchedApplication {
public:
    explicit LibraryApplication(const char* home) : LaunchedApplication(home) {
        if (!ready())
            return;
        projects = ActionLibrary{}.insertInto(controller->dataStore()->editingContext());
        if (!controller->dataStore()->saveTransaction(nullptr))
            projects.clear();
    }

    std::vector<TQMTask*> projects;

    // Completes the action, or takes its completion back, without an undo step, and saves it with
    // the store's bare saveTransaction; the wall seconds of both, negative when the save failed.
    // The loop then takes a pass, as it does after the application's own saves.
    double toggleCompletionAndSaveDirectly(TQMTask* action) {
        NSUndoManager* undo = AppController::sharedUndoManager();
        bool saved = false;
        double seconds = wallSecondsOf([&] {
            undo->disableUndoRegistration();
            toggleCompletion(action);
            undo->enableUndoRegistration();
            saved = controller->dataStore()->saveTransaction(nullptr);
        });
        host.advance(0);
        return saved ? seconds : -1;
    }

    static void toggleCompletion(TQMTask* action) {
        action->setDateCompleted_updateProjectState(action->completed() ? nullptr : NSDate::date().get(), true);
    }
};

}  // namespace vorn_bench
