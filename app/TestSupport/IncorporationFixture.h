#pragma once
// Tests of folding another device's transactions into the open database: the application
// launched with a new database and nothing in front that holds automatic changes back, and
// transactions written as a sync would have pulled them.
#include <algorithm>
#include <string>
#include <vector>

#include "app/TestSupport/AppControllerFixture.h"
#include "sync/TestSupport/XMLTestContexts.h"
#include "sync/XMLData/XMLDataStore.h"

namespace vorn_test {

class IncorporationFixture : public AppControllerFixture {
protected:
    void SetUp() override {
        launchWithNewDatabase();
        ASSERT_TRUE(controller->shouldApplyAutomaticChanges());
    }
    // A transaction of another device after this one's tail, as a sync would have pulled it.
    void pullContext(const std::string& identifier, const std::string& name) {
        xml_test::writeTestTransaction(
            controller->dataStoreURL()->path()->UTF8String(),
            "20260105000000=" + std::string(controller->dataStore()->tailTransactionIdentifier()->UTF8String()) + "+" +
                identifier + ".zip",
            "<context id=\"" + identifier + "\"><name>" + name + "</name></context>");
    }
    bool hasContext(const std::string& name) {
        std::vector<std::string> names = xml_test::contextNames(controller->dataStore());
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

}  // namespace vorn_test
