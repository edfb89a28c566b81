/*
 * Runs the state machine against a local scripted HTTP server, with real connections delivered
 * through the current run loop. Each test adds states, starts the machine and turns the run loop
 * until the recording delegate has seen an end, then checks the blocks that ran and the answer
 * left in the machine. The fixture's recorder stands in for the machine's owner and follows each
 * redirect it is asked about.
 */
#include "foundation/HTTP/TQHTTPStateMachine.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Foundation/NSRunLoop.h"
#include "platform/URLLoading/TestSupport/ScriptedHTTPServer.h"

namespace {

// A scripted server: each path answers one fixed way.
const char* const handlerScript = R"(
class Handler(ScriptedHandler):
    def do_GET(self):
        if self.path == '/ok': self.answer(200, b'hello', [('ETag', '"v1"')])
        elif self.path == '/conflict': self.answer(409, b'conflict')
        elif self.path == '/broken': self.answer(500, b'broken', [('ETag', '"no"')])
        elif self.path == '/moved': self.answer(302, b'', [('Location', '/ok')])
        elif self.path == '/private':
            expected = 'Basic ' + base64.b64encode(b'me:pw').decode()
            if self.headers.get('Authorization') == expected: self.answer(200, b'private')
            else: self.answer(401, b'', [('WWW-Authenticate', 'Basic realm="r"')])
        else: self.answer(404)
)";

// Started on first use and shared by the tests; this works because each path's answer depends on
// the request alone.
url_test::ScriptedHTTPServer& server() {
    static url_test::ScriptedHTTPServer shared(handlerScript);
    return shared;
}

class Recorder : public TQHTTPStateMachineDelegate {
public:
    void httpStateMachineCompleted(TQHTTPStateMachine*) override { ++completed; }
    void httpStateMachine_failedWithError(TQHTTPStateMachine*, NSError* error) override { failure = error; }
    Ref<NSURLRequest> httpStateMachine_shouldSendRequest_forRedirect(TQHTTPStateMachine*, NSURLRequest* request,
                                                                    NSURLResponse*) override {
        ++redirects;
        return request;
    }
    // Either outcome ends a run. A pause reports neither, so a test that pauses has to wait for
    // something else.
    bool ended() const { return completed || failure; }

    int completed = 0;
    int redirects = 0;
    Ref<NSError> failure;
};

class TQHTTPStateMachine_Integration : public testing::Test {
protected:
    void SetUp() override { machine = TQHTTPStateMachine::initWithRootURL_delegate(server().url("/"), &recorder); }
    // The blocks capture locals of the test body by reference, and those are gone by now, so they
    // are dropped before the machine is.
    void TearDown() override { machine->invalidate(); }

    // The path has no leading slash: "ok" is resolved against the root "/" and reaches the server
    // as "/ok".
    TQHTTPState* state(const char* name, const char* path) {
        TQHTTPState* state = machine->addStateWithName(NSString::stringWithUTF8String(name));
        state->setRelativePath(NSString::stringWithUTF8String(path));
        return state;
    }
    // The 20 seconds are only an upper limit; the loop stops as soon as the recorder has an end.
    void runUntilEnded() {
        ASSERT_TRUE(NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
            NSDefaultRunLoopMode, [&] { return recorder.ended(); }, NSDate::dateWithTimeIntervalSinceNow(20)));
    }

    // Declared before the machine, and so destroyed after it, because the machine keeps a bare
    // pointer to its delegate.
    Recorder recorder;
    Ref<TQHTTPStateMachine> machine;
};

}  // namespace

TEST_F(TQHTTPStateMachine_Integration, ChoosesTheNextStateByStatusAndLooksUpConflictsAsNotFound) {
    TQHTTPState* first = state("first", "conflict");
    TQHTTPState* second = state("second", "ok");
    std::vector<std::string> visited;
    // Must not run: the 409 answer is looked up as 404, so the block below is taken and leads to
    // the second state.
    first->onStatus_transition(409, [&] { visited.push_back("409"); return nullptr; });
    first->onStatus_transition(404, [&, second] { visited.push_back("404"); return second; });
    second->setSuccess([&]() -> TQHTTPState* { visited.push_back("success"); return nullptr; });
    machine->setCurrentState(first);
    machine->start();
    runUntilEnded();
    EXPECT_EQ(visited, (std::vector<std::string>{"404", "success"}));
    EXPECT_EQ(recorder.completed, 1);
    // Only the second body is left, since start() empties the "conflict" of the first state before
    // sending again.
    EXPECT_EQ(machine->responseData()->view(), "hello");
    EXPECT_TRUE(machine->responseETag()->isEqualToString(NS("\"v1\"")));
}

TEST_F(TQHTTPStateMachine_Integration, EndsByTheDefaultRulesWithoutBlocks) {
    machine->setCurrentState(state("ok", "ok"));
    machine->start();
    runUntilEnded();
    EXPECT_EQ(recorder.completed, 1);

    // Assigning resets the counts in place; the recorder's address, which the machine holds, stays
    // the same.
    recorder = Recorder();
    machine->setCurrentState(state("broken", "broken"));
    machine->start();
    runUntilEnded();
    ASSERT_TRUE(recorder.failure);
    EXPECT_EQ(recorder.failure->code(), 500);
    // The tag of the earlier answer is gone, and a failing answer gives none.
    EXPECT_FALSE(machine->responseETag());
}

TEST_F(TQHTTPStateMachine_Integration, HandsRedirectsToTheRedirectBlockOrTheDelegate) {
    TQHTTPState* moved = state("moved", "moved");
    bool redirectBlockRan = false;
    // With this block set the delegate is not consulted, which the redirect count of 0 shows.
    moved->setRedirect([&]() -> TQHTTPState* { redirectBlockRan = true; return nullptr; });
    machine->setCurrentState(moved);
    machine->start();
    runUntilEnded();
    EXPECT_TRUE(redirectBlockRan);
    EXPECT_EQ(recorder.redirects, 0);

    recorder = Recorder();
    // Same path but no redirect block: the recorder is asked once and returns the request, so
    // loading goes on to "/ok" and ends with its 200.
    machine->setCurrentState(state("followed", "moved"));
    machine->start();
    runUntilEnded();
    EXPECT_EQ(recorder.redirects, 1);
    EXPECT_EQ(machine->statusCode(), 200);
    EXPECT_EQ(machine->responseData()->view(), "hello");
}

TEST_F(TQHTTPStateMachine_Integration, OffersItsCredentialOnceAndPausesWhenABlockSaysSo) {
    TQHTTPState* secret = state("secret", "private");
    secret->setSuccess([] { return TQHTTPStatePaused(); });
    machine->setUsername(NS("me"));
    machine->setPassword(NS("pw"));
    machine->setCurrentState(secret);
    machine->start();
    // The pause reaches no delegate method, so the wait watches the answer itself: status 200 and
    // a body that has begun to arrive.
    ASSERT_TRUE(NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
        NSDefaultRunLoopMode, [&] { return machine->statusCode() == 200 && machine->responseData()->length(); },
        NSDate::dateWithTimeIntervalSinceNow(20)));
    EXPECT_EQ(machine->currentState(), secret);
    EXPECT_FALSE(recorder.ended());

    machine->setPassword(NS("wrong"));
    // Without the pausing block a run can end by the default rules. The wrong password is offered
    // once, the second challenge goes on without a credential, and the resulting 401 finds no
    // block and becomes the error.
    secret->setSuccess(nullptr);
    machine->start();
    runUntilEnded();
    ASSERT_TRUE(recorder.failure);
    EXPECT_EQ(recorder.failure->code(), 401);
}

TEST_F(TQHTTPStateMachine_Integration, CancelCompletesTheRunAndIgnoresTheAnswer) {
    machine->setCurrentState(state("ok", "ok"));
    machine->start();
    // Completion is reported from within cancel(), before the run loop has turned at all.
    machine->cancel();
    EXPECT_EQ(recorder.completed, 1);
    // Gives late callbacks 0.2 seconds to show up; a second completion or received body data would
    // fail the checks below.
    NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0.2));
    EXPECT_EQ(recorder.completed, 1);
    EXPECT_EQ(machine->responseData()->length(), 0u);
}
