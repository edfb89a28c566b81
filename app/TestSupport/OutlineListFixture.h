#pragma once
// Tests of the list screens over an open store: each test's clock starts a second later than the
// one before (save dates are distinct across the process, and every test's clock starts at the
// same time), and actions are made under a parent or in the inbox.
#include <gtest/gtest.h>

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
    TQMTask* inboxAction(const char* key, std::initializer_list<std::pair<NSString*, id>> values = {}) {
        TQMTask* made = task(key, values);
        made->setValue_forKey(NSNumber::numberWithBool(true), TQMInInboxKey);
        return made;
    }
};

}  // namespace vorn_test
