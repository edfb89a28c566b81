#pragma once
// A store test whose store is the application's open store while the test runs, as the shell
// registers it.
#include "model/TQMApplicationDataStore.h"
#include "model/TestSupport/TQMStoreTest.h"

namespace tqm_test {

class TQMApplicationStoreTest : public TQMStoreTest {
protected:
    void SetUp() override {
        TQMStoreTest::SetUp();
        TQMSetApplicationDataStoreProvider([this] { return Ref<TQMDataStore>(store.get()); });
    }
    void TearDown() override {
        TQMSetApplicationDataStoreProvider(nullptr);
        TQMStoreTest::TearDown();
    }
};

}  // namespace tqm_test
