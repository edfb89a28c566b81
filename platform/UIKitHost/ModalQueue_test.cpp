// A presentation queue of the kind the toolkit builds over the platform, installed as
// replacements of the presentation operations in the method table: a presentation that arrives
// while its presenter's animated dismissal runs waits, and is made once the dismissed controller
// is gone, found by checking every 0.05 s. It relies on the dismissal keeping the presenter's
// modal controller until its animation ends, and on every presentation and dismissal passing
// through the table, which these cases check on the headless host's clock.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/TestSupport/ObservedController.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

namespace {

struct Queued {
    Ref<UIViewController> controller;
    bool animated;
};

// One presenter's queue, as the replacements keep it.
struct PresenterQueue {
    UIViewController* presenter = nullptr;
    bool dismissingAnimated = false;
    std::deque<Queued> waiting;
};

PresenterQueue* queue = nullptr;
IMP platformPresent = nullptr;
IMP platformDismiss = nullptr;
std::vector<std::string>* queueLog = nullptr;

void check() {
    if (!queue->dismissingAnimated)
        return;
    if (queue->presenter->modalViewController()) {
        std::ignore = NSTimer::scheduledTimerWithTimeInterval_repeats_block(0.05, false, [](NSTimer*) { check(); });
        return;
    }
    queue->dismissingAnimated = false;
    NSRunLoop::currentRunLoop()->performBlock([] {
        if (queue->waiting.empty())
            return;
        Queued next = queue->waiting.front();
        queue->waiting.pop_front();
        queueLog->push_back("queue presents");
        sendMessage<void>(queue->presenter, "presentModalViewController:animated:", next.controller.get(), next.animated);
    });
}

void queueingPresent(UIViewController* self, UIViewController* controller, bool animated) {
    if (self == queue->presenter && queue->dismissingAnimated) {
        queueLog->push_back("queued");
        queue->waiting.push_back({controller, animated});
        return;
    }
    callReplacedImplementation<void>(platformPresent, self, controller, animated);
}

void queueingDismiss(UIViewController* self, bool animated) {
    if (animated && (self == queue->presenter || self->presentingViewController() == queue->presenter) &&
        !queue->dismissingAnimated) {
        queue->dismissingAnimated = true;
        std::ignore = NSTimer::scheduledTimerWithTimeInterval_repeats_block(0.05, false, [](NSTimer*) { check(); });
    }
    callReplacedImplementation<void>(platformDismiss, self, animated);
}

// Installs the two replacements for a test's life.
class InstalledQueue {
public:
    explicit InstalledQueue(PresenterQueue* installed, std::vector<std::string>* trace) {
        queue = installed;
        queueLog = trace;
        Class* cls = UIViewController::classObject();
        static const bool registered = registerMethod<&queueingPresent>(cls, "test_queueingPresent:animated:") &&
                                       registerMethod<&queueingDismiss>(cls, "test_queueingDismiss:");
        EXPECT_TRUE(registered);
        _present = cls->ownInstanceMethod("presentModalViewController:animated:");
        _dismiss = cls->ownInstanceMethod("dismissModalViewControllerAnimated:");
        platformPresent = _present->implementation();
        platformDismiss = _dismiss->implementation();
        _present->setImplementation(cls->ownInstanceMethod("test_queueingPresent:animated:")->implementation());
        _dismiss->setImplementation(cls->ownInstanceMethod("test_queueingDismiss:")->implementation());
    }
    ~InstalledQueue() {
        _present->setImplementation(platformPresent);
        _dismiss->setImplementation(platformDismiss);
        queue = nullptr;
    }

private:
    Method* _present;
    Method* _dismiss;
};

struct ModalQueue : vorn_test::ApplicationFixture {
    ModalQueue() { window->setRootViewController(root.get()); }
    std::vector<std::string> taken() { return std::exchange(trace, {}); }
    void present(UIViewController* controller, bool animated) {
        sendMessage<void>(root.get(), "presentModalViewController:animated:", controller, animated);
    }
    void dismiss(UIViewController* from, bool animated) {
        sendMessage<void>(from, "dismissModalViewControllerAnimated:", animated);
    }

    std::vector<std::string> trace;
    Ref<ObservedController> root = make<ObservedController>("root", &trace);
    Ref<ObservedController> first = make<ObservedController>("first", &trace);
    Ref<ObservedController> second = make<ObservedController>("second", &trace);
    Ref<ObservedController> third = make<ObservedController>("third", &trace);
    PresenterQueue presenterQueue{root.get(), false, {}};
    InstalledQueue installed{&presenterQueue, &trace};
};

TEST_F(ModalQueue, APresentationDuringAnAnimatedDismissalWaitsUntilTheDismissedControllerIsGone) {
    for (UIModalPresentationStyle style : {UIModalPresentationFullScreen, UIModalPresentationFormSheet}) {
        SCOPED_TRACE(style);
        first->setModalPresentationStyle(style);
        present(first.get(), false);
        host.advance(0.1);
        taken();
        dismiss(first.get(), true);
        present(second.get(), true);
        present(third.get(), false);
        EXPECT_EQ(root->modalViewController(), first.get()) << "the dismissal keeps it while it animates";
        // The dismissal ends at 0.3 s; the check after it, at 0.35 s at the latest, finds it gone.
        host.advance(0.29);
        EXPECT_EQ(root->modalViewController(), first.get());
        host.advance(0.02);
        EXPECT_EQ(root->modalViewController(), nullptr);
        host.advance(0.05);
        EXPECT_EQ(root->modalViewController(), second.get());
        const bool covering = style == UIModalPresentationFullScreen;
        std::vector<std::string> expected = {"first willDisappear animated"};
        if (covering)
            expected.push_back("root willAppear animated");
        expected.insert(expected.end(), {"queued", "queued", "first didDisappear animated"});
        if (covering)
            expected.push_back("root didAppear animated");
        expected.insert(expected.end(), {"queue presents", "second willAppear animated", "root willDisappear animated"});
        EXPECT_EQ(taken(), expected);

        // The third waits for the next animated dismissal; one without animation leaves it queued.
        host.advance(0.5);
        dismiss(root.get(), false);
        host.advance(0.5);
        EXPECT_EQ(root->modalViewController(), nullptr);
        EXPECT_EQ(presenterQueue.waiting.size(), 1u);
        present(second.get(), false);
        dismiss(second.get(), true);
        host.advance(0.5);
        EXPECT_EQ(root->modalViewController(), third.get());
        dismiss(third.get(), false);
        taken();
    }
}

TEST_F(ModalQueue, APresentationAfterADismissalWithoutAnimationGoesStraightThrough) {
    present(first.get(), true);
    host.advance(0.5);
    dismiss(first.get(), false);
    present(second.get(), false);
    EXPECT_EQ(root->modalViewController(), second.get());
    EXPECT_TRUE(presenterQueue.waiting.empty());
}

}  // namespace
