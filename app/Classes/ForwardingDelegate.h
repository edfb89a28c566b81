#pragma once
// A stand-in delegate that passes one protocol's operations on to a target, so that an object
// can be given as a delegate what answers only that protocol. For an operation of the protocol
// that the target answers, the proxy answers as the target does (respondsToSelector,
// methodForSelector, methodSignatureForSelector) and sends the call on; for any other name it
// answers as an object of its own class would.
//
// The target is not kept alive, yet the proxy never reaches it after it has gone: the target
// must carry a delegate lifetime (vorn_uikit::DelegateLifetime, as every platform delegate
// protocol does), and once that ends the proxy answers as if the target answered nothing.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSInvocation.h"
#include "platform/UIKit/WeakDelegate.h"

// A protocol by the names of its instance operations.
struct ForwardedProtocol {
    std::string name;
    std::vector<std::string> requiredOperations;
    std::vector<std::string> optionalOperations;
};

class ForwardingDelegate : public NSObject {
    VORN_DECLARE_CLASS(ForwardingDelegate)
public:
    // Raises NSInvalidArgumentException for a target without a delegate lifetime.
    ForwardingDelegate(NSObject* target, ForwardedProtocol protocol);

    // Null once the target has gone.
    NSObject* target() const;
    const ForwardedProtocol& protocol() const { return _protocol; }

    bool respondsToSelector(SEL selector) const;
    Method* methodForSelector(SEL selector) const;
    // The operation's type signature; empty when there is none to give.
    std::string methodSignatureForSelector(SEL selector) const;
    // Sends the invocation to the target for an operation forwarded; otherwise, as an object
    // that does not answer the operation, raises NSInvalidArgumentException.
    void forwardInvocation(NSInvocation* invocation);
    // The same for an operation with arguments; R as for sendMessage.
    template <class R = void, class... A>
    R forward(SEL selector, const A&... arguments) {
        NSObject* receiver = forwardedTarget(selector);
        if (!receiver)
            return sendMessage<R>(static_cast<NSObject*>(this), selector, arguments...);
        Ref<NSObject> hold = receiver;
        return sendMessage<R>(receiver, selector, arguments...);
    }

private:
    // The target when the operation belongs to the protocol and the living target answers it.
    NSObject* forwardedTarget(SEL selector) const;

    NSObject* _target = nullptr;
    std::weak_ptr<const char> _targetLifetime;
    ForwardedProtocol _protocol;
    std::set<std::string, std::less<>> _protocolSelectors;
};
