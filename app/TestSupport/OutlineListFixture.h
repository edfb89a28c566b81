#pragma once
// Tests of the list screens over an open store: each test's clock starts a second later than the
// one before (save dates are distinct across the process, and every test's clock starts at the
// same time), and actions are made under a parent or in the inbox.
#include <gtest/gtest.h>

#include "app/Controllers/OutlineController.h"
#include "app/TestSupport/TaskQueryFixture.h"
#include "platform/Foundation/NSNumber.h"

namespace vorn_test {

class OutlineListFixture : public TaskQueryFixture {
protected:
    OutlineListFixture() {
        static int testsStarted = 0;
        host.clock().advance(++testsStarted);
        openStore();
    }

    TQMTask* action(const char* key, TQMTreeObject* parent, std::initializer_list<std::pair<NSString*, id>> values = {}) {
        TQMTask* made = task(key, values);
        EXPECT_TRUE(made->setParent_error(parent, nullptr)) << key;
        return made;
    }
    // A list of the object's contents (null: the top level) in the window, as it appears.
    Ref<OutlineController> showList(NSObject* top, bool projects = true) {
        Ref<OutlineController> list = make<OutlineController>();
        list->setTopLevelObject(top);
        list->setShowProjectsAtTopLevel(projects);
        list->view()->setFrame(CGRectMake(0, 0, 703, 704));
        window->addSubview(list->view());
        list->viewWillAppear(false);
        return list;
    }
    TQMTask* inboxAction(const char* key, std::initializer_list<std::pair<NSString*, id>> values = {}) {
        TQMTask* made = task(key, values);
        made->setValue_forKey(NSNumber::numberWithBool(true), TQMInInboxKey);
        return made;
    }
};

}  // namespace vorn_test
