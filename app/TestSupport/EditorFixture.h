#pragma once
// Tests of the item editors: the application delegate launched with a new database open (its
// split view in the window, its editing context, caches and undo manager), helpers that make
// model objects in it, and taps on views by their frames.
#include <gtest/gtest.h>

#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/TestSupport/AppControllerFixture.h"
#include "model/TQMContext.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "model/TestSupport/TQMTestObjects.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUndoManager.h"

namespace vorn_test {

class EditorFixture : public AppControllerFixture {
protected:
    void SetUp() override {
        AppControllerFixture::SetUp();
        launch();
        if (UIViewController* firstRun = controller->splitViewController()->modalViewController())
            firstRun->dismissModalViewControllerAnimated(false);
        controller->createLocalDataStore();
        finishWorkers();
        ASSERT_TRUE(controller->_mainThreadCanUseDatabase());
        undoManager()->removeAllActions();
    }
    void TearDown() override {
        if (ItemEditor* editor = ItemEditor::currentItemEditor())
            editor->dismissEditorAnimated(false);
        // Animations still running hold their views through their completions: let them end.
        host.advance(1);
        AppControllerFixture::TearDown();
    }

    TQMEditingContext* context() { return controller->editingContext(); }
    NSUndoManager* undoManager() { return AppController::sharedUndoManager(); }
    // Lets the current event end: its undo group closes and the application saves.
    void endEvent() { host.advance(0); }

    TQMTask* task(const char* key, tqm_test::TestValues values = {}) {
        return tqm_test::insertTestTask(context(), key, values);
    }
    TQMTask* inboxTask(const char* key) {
        return task(key, {{TQMInInboxKey, NSNumber::numberWithBool(true).get()}});
    }
    TQMContext* contextObject(const char* key, tqm_test::TestValues values = {}) {
        return cast<TQMContext>(tqm_test::insertNamedTestObject(context(), TQMContextEntityName, key, values));
    }
    TQMProjectInfo* project(const char* key) {
        TQMTask* root = task(key);
        VYVObject* info = tqm_test::insertTestObject(context(), TQMProjectInfoEntityName, key,
                                                     {{TQMStatusKey, TQMStatusActive}, {TQMTaskKey, root}});
        return cast<TQMProjectInfo>(info);
    }
    // Makes the objects' insertion one finished, saved step that the editor's tests start from.
    void settle() {
        context()->processPendingChanges();
        endEvent();
        undoManager()->removeAllActions();
    }
    void tap(UIView* view) {
        const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
        const std::string x = std::to_string(CGRectGetMidX(frame)), y = std::to_string(CGRectGetMidY(frame));
        run("touch 1 began " + x + " " + y + "\ntouch 1 ended " + x + " " + y);
    }
};

}  // namespace vorn_test
