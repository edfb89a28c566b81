#pragma once
// Tests of the application's views: the source tree's resources as the main bundle, a shared
// application with its window and headless host, and goldens beside the application's tests.
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace vorn_test {

class AppFixture : public ToolkitFixture {
protected:
    using ToolkitFixture::ToolkitFixture;

    void expectAppGolden(const std::string& name) { expectGoldenIn(name, "/app/goldens/"); }
};

}  // namespace vorn_test
