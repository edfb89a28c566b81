#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIViewController.h"

namespace {

std::vector<std::string> calls;

class TracingController : public UIViewController {
public:
    void viewWillAppear(bool animated) override {
        UIViewController::viewWillAppear(animated);
        calls.push_back(std::string("subclass ") + (animated ? "animated" : "at once"));
    }
};

IMP replaced = nullptr;

void replacementWillAppear(UIViewController* self, bool animated) {
    callReplacedImplementation<void>(replaced, self, animated);
    calls.push_back("replacement");
}

}  // namespace

// A replacement installed on the base class runs for subclasses too, around their own override.
TEST(UIViewControllerMethodTable, AppearanceOperationsCanBeReplacedForEveryController) {
    for (const char* operation : {"viewWillAppear:", "viewDidAppear:", "viewWillDisappear:", "viewDidDisappear:"})
        EXPECT_NE(UIViewController::classObject()->ownInstanceMethod(operation), nullptr) << operation;

    ASSERT_TRUE(registerMethod<&replacementWillAppear>(UIViewController::classObject(), "test_viewWillAppear:"));
    Method* method = UIViewController::classObject()->ownInstanceMethod("viewWillAppear:");
    replaced = method->implementation();
    method->setImplementation(UIViewController::classObject()->ownInstanceMethod("test_viewWillAppear:")->implementation());

    sendMessage<void>(make<TracingController>().get(), "viewWillAppear:", true);
    sendMessage<void>(make<UIViewController>().get(), "viewWillAppear:", false);
    method->setImplementation(replaced);
    sendMessage<void>(make<TracingController>().get(), "viewWillAppear:", false);

    EXPECT_EQ(calls, (std::vector<std::string>{"subclass animated", "replacement", "replacement", "subclass at once"}));
}
