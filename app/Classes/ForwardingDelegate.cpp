/*
 * Stands in for a delegate by choosing a receiver for each selector at the time of the call. One
 * private lookup makes that choice, and the queries and the calls go through it, so what the proxy
 * claims to answer agrees with what it sends on. The constructor fixes the protocol's selectors
 * and takes the target's lifetime token, on which the lookup depends.
 */
#include "app/Classes/ForwardingDelegate.h"

#include "platform/Foundation/NSException.h"

VORN_DEFINE_CLASS(ForwardingDelegate, NSObject)

ForwardingDelegate::ForwardingDelegate(NSObject* target, ForwardedProtocol protocol)
    : _target(target), _protocol(std::move(protocol)) {
    // A null target passes without an exception: its token stays empty, which counts as expired,
    // so nothing is forwarded.
    auto* lifetime = dynamic_cast<vorn_uikit::DelegateLifetime*>(target);
    if (target && !lifetime)
        NSException::raise(NSInvalidArgumentException,
                           NSString::stringWithFormat(NS("ForwardingDelegate: a %s cannot tell when it goes away"),
                                                      target->objectClass()->name().c_str())
                               .get());
    if (lifetime)
        _targetLifetime = lifetime->lifetimeToken();
    // Read from the member, since the parameter has been moved from.
    _protocolSelectors.insert(_protocol.requiredOperations.begin(), _protocol.requiredOperations.end());
    _protocolSelectors.insert(_protocol.optionalOperations.begin(), _protocol.optionalOperations.end());
}

NSObject* ForwardingDelegate::target() const { return _targetLifetime.expired() ? nullptr : _target; }

NSObject* ForwardingDelegate::forwardedTarget(SEL selector) const {
    NSObject* living = target();
    if (!living || !_protocolSelectors.contains(selector))
        return nullptr;
    // An optional operation that the target lacks gives null here, so the proxy does not claim it.
    return ::respondsToSelector(living, selector) ? living : nullptr;
}

bool ForwardingDelegate::respondsToSelector(SEL selector) const {
    NSObject* self = const_cast<ForwardingDelegate*>(this);
    return forwardedTarget(selector) || ::respondsToSelector(self, selector);
}

Method* ForwardingDelegate::methodForSelector(SEL selector) const {
    NSObject* receiver = forwardedTarget(selector);
    return ::methodForSelector(receiver ? receiver : const_cast<ForwardingDelegate*>(this), selector);
}

std::string ForwardingDelegate::methodSignatureForSelector(SEL selector) const {
    Method* method = methodForSelector(selector);
    return method ? method->types() : std::string();
}

void ForwardingDelegate::forwardInvocation(NSInvocation* invocation) {
    NSObject* receiver = forwardedTarget(invocation->selector());
    if (!receiver)
        NSException::raise(NSInvalidArgumentException,
                           NSString::stringWithFormat(NS("ForwardingDelegate: nothing answers %s"),
                                                      std::string(invocation->selector()).c_str())
                               .get());
    // The invocation is retargeted in place, so it names the real receiver afterwards.
    invocation->setTarget(receiver);
    invocation->invoke();
}
