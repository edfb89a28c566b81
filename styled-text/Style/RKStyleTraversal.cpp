// Listener lists and the change traversal: every change of a style reaches every style and
// listener that depends on it, each after the styles it depends on.
#include <algorithm>

#include "foundation/Base/KZObject.h"
#include "styled-text/Style/RKNamedStyle.h"
#include "styled-text/Style/RKStyleStrings.h"
#include "styled-text/Style/RKStyleTraversal.h"

namespace {

Ref<NSString> listenerDescription(RKStyleListener* listener) {
    NSObject* object = listener->listenerObject();
    if (auto* described = cast<KZObject>(object))
        return described->shortDescription();
    return object->description();
}

}  // namespace

void RKStyleListener::_style_willChange(RKStyle* style, RKStyleTraversal& traversal) {
    style_willChange(style, traversal.kind + (style == traversal.origin ? 0 : RKStyleChangeThroughDependency));
}

void RKStyleListener::_style_didChange(RKStyle* style, RKStyleTraversal& traversal) {
    style_didChange(style, traversal.changeForStyle(style));
}

void RKStyle::addListener(NSObject* listener) {
    auto* role = dynamic_cast<RKStyleListener*>(listener);
    if (!role)
        RKStyleRaise(NSInvalidArgumentException, NS("Attempted to add a listener that doesn't conform to RKStyleListener."));
    ListenerEntry entry{listener, role};
    if (!_listener.object && !_listenerArray) {
        _listener = entry;
        return;
    }
    if (!_listenerArray) {
        if (_listener.object == listener)
            RKStyleRaise(NSInvalidArgumentException, NS("Attempted to add a listener twice."));
        _listenerArray = std::make_unique<std::vector<ListenerEntry>>();
        _listenerArray->push_back(_listener);
        _listener = {nullptr, nullptr};
    }
    auto place = std::lower_bound(_listenerArray->begin(), _listenerArray->end(), listener,
                                  [](const ListenerEntry& a, NSObject* b) { return a.object < b; });
    if (place != _listenerArray->end() && place->object == listener)
        RKStyleRaise(NSInvalidArgumentException, NS("Attempted to add a listener twice."));
    _listenerArray->insert(place, entry);
}

bool RKStyle::detachListener(NSObject* listener) {
    if (!_listenerArray) {
        if (!listener || _listener.object != listener)
            return false;
        _listener = {nullptr, nullptr};
        return true;
    }
    auto place = std::lower_bound(_listenerArray->begin(), _listenerArray->end(), listener,
                                  [](const ListenerEntry& a, NSObject* b) { return a.object < b; });
    if (place == _listenerArray->end() || place->object != listener)
        return false;
    _listenerArray->erase(place);
    if (_listenerArray->size() == 1) {
        _listener = _listenerArray->front();
        _listenerArray.reset();
    }
    return true;
}

void RKStyle::removeListener(NSObject* listener) {
    if (!listener)
        RKStyleRaise(NSInvalidArgumentException, NS("Attempted to remove a nil listener."));
    if (!detachListener(listener))
        RKStyleRaise(NSInvalidArgumentException,
                     NS("Attempted to remove a listener (%p) that hadn't been added to the style (%p)."),
                     static_cast<const void*>(listener), static_cast<const void*>(this));
}

std::vector<RKStyleListener*> RKStyle::listeners() const {
    std::vector<RKStyleListener*> snapshot;
    if (_listenerArray) {
        for (const ListenerEntry& entry : *_listenerArray)
            snapshot.push_back(entry.listener);
    } else if (_listener.listener) {
        snapshot.push_back(_listener.listener);
    }
    return snapshot;
}

void RKStyle::_postNamedStyleRemovalToListeners() {
    auto* named = cast<RKNamedStyle>(this);
    RKStyleSendToListeners(this, [named](RKStyleListener* listener) { listener->namedStyleWillBeRemoved(named); });
}

void RKStyle::_style_prepareForChange(RKStyle* origin, RKStyleTraversal& traversal) {
    if (_inChange)
        return;
    _inChange = true;
    traversal.marked.push_back(this);
    if (!hasListeners())
        return;
    traversal.changes.emplace(this, make<RKStyleChange>(this));
    // Preparing adds no listener to any style, so the list itself is walked.
    forEachListener([&](RKStyleListener* listener) {
        auto [place, added] = traversal.unhandledDependencies.try_emplace(listener, 0);
        if (added)
            traversal.joined.push_back(listener);
        ++place->second;
        listener->_style_prepareForChange(origin, traversal);
    });
}

void RKStyle::_addedToOrderedListenerTraversal(RKStyleTraversal& traversal) {
    forEachListener([&](RKStyleListener* listener) {
        auto found = traversal.unhandledDependencies.find(listener);
        if (found == traversal.unhandledDependencies.end())
            NSException::raise_format(NSInternalInconsistencyException, NS("Dependency count is missing for listener %@"),
                                      listenerDescription(listener));
        if (found->second == 0)
            NSException::raise_format(NSInternalInconsistencyException, NS("Dependency count is zero for listener %@"),
                                      listenerDescription(listener));
        --found->second;
    });
}

void RKStyle::_sendWillToNonStyleListeners(RKStyleTraversal& traversal) {
    RKStyleSendToListeners(this, [this, &traversal](RKStyleListener* listener) { listener->_style_willChange(this, traversal); });
}

void RKStyle::_finalizeChange(RKStyleTraversal& traversal) {
    if (!_inChange)
        return;
    _inChange = false;
    if (RKStyleChange* change = traversal.changeForStyle(this))
        change->finalizeChange();
}

void RKStyle::_sendDidToNonStyleListeners(RKStyleTraversal& traversal) {
    RKStyleSendToListeners(this, [this, &traversal](RKStyleListener* listener) { listener->_style_didChange(this, traversal); });
}

namespace {

// Places the participants in rounds: each round takes every participant whose dependencies are
// all placed, in the order they joined.
void orderParticipants(RKStyleTraversal& traversal) {
    while (!traversal.unhandledDependencies.empty()) {
        size_t roundStart = traversal.ordered.size();
        for (RKStyleListener* participant : traversal.joined) {
            auto found = traversal.unhandledDependencies.find(participant);
            if (found != traversal.unhandledDependencies.end() && found->second == 0)
                traversal.ordered.push_back(participant);
        }
        if (traversal.ordered.size() == roundStart)
            NSException::raise(NSInternalInconsistencyException, NS("No listeners with zero unhandled dependencies"));
        for (size_t i = roundStart; i < traversal.ordered.size(); ++i) {
            traversal.unhandledDependencies.erase(traversal.ordered[i]);
            traversal.ordered[i]->_addedToOrderedListenerTraversal(traversal);
        }
        std::erase_if(traversal.joined,
                      [&](RKStyleListener* participant) { return !traversal.unhandledDependencies.contains(participant); });
    }
}

// Clears the marks of the styles that a change prepared, however the change ends, so that no
// style is left taking part in a change that is over.
struct RKStyleTraversalMarks {
    RKStyleTraversal& traversal;
    ~RKStyleTraversalMarks() {
        for (RKStyle* style : traversal.marked)
            style->_clearChangeMark();
    }
};

}  // namespace

void RKStyle::performChange_withAction(uint32_t kind, const std::function<void()>& action) {
    if (_changeNotificationDisableCount > 0 || _inChange) {
        action();
        return;
    }
    RKStyleTraversal traversal{this, kind, {}, {}, {}, {}, {}};
    RKStyleTraversalMarks marks{traversal};
    _style_prepareForChange(this, traversal);
    traversal.unhandledDependencies[this] = 0;
    traversal.joined.insert(traversal.joined.begin(), this);
    orderParticipants(traversal);
    for (RKStyleListener* participant : traversal.ordered)
        participant->_sendWillToNonStyleListeners(traversal);
    action();
    for (RKStyleListener* participant : traversal.ordered)
        participant->_finalizeChange(traversal);
    for (size_t i = traversal.ordered.size(); i-- > 0;)
        traversal.ordered[i]->_sendDidToNonStyleListeners(traversal);
}
