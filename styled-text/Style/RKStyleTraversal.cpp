// Listener lists and the change traversal: every change of a style reaches every style and
// listener that depends on it, each after the styles it depends on.
#include <algorithm>

#include "foundation/Base/KZObject.h"
#include "styled-text/Style/RKNamedStyle.h"
#include "styled-text/Style/RKStyleStrings.h"
#include "styled-text/Style/RKStyleChange.h"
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

void RKStyleListener::_style_didChange(RKStyle* style, RKStyleTraversal&) {
    style_didChange(style, style->_changeInTraversal());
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
    // The text attributes were made of the values the change is about to alter.
    _cachedTextAttributes = nullptr;
    // A record still held here is an outer traversal's, whose did messages are still going out.
    traversal.marked.push_back({this, std::move(_changeRecord)});
    if (!hasListeners())
        return;
    _changeRecord = make<RKStyleChange>(this);
    // Preparing adds no listener to any style, so the list itself is walked.
    forEachListener([&](RKStyleListener* listener) {
        ++traversal.unhandledDependencies.countOf(listener);
        listener->_style_prepareForChange(origin, traversal);
    });
}

void RKStyle::_addedToOrderedListenerTraversal(RKStyleTraversal& traversal) {
    forEachListener([&](RKStyleListener* listener) {
        uint32_t* count = traversal.unhandledDependencies.unplacedCountOf(listener);
        if (!count)
            NSException::raise_format(NSInternalInconsistencyException, NS("Dependency count is missing for listener %@"),
                                      listenerDescription(listener));
        if (*count == 0)
            NSException::raise_format(NSInternalInconsistencyException, NS("Dependency count is zero for listener %@"),
                                      listenerDescription(listener));
        if (--*count == 0)
            traversal.freed.push_back(listener);
    });
}

void RKStyle::_sendWillToNonStyleListeners(RKStyleTraversal& traversal) {
    RKStyleSendToListeners(this, [this, &traversal](RKStyleListener* listener) { listener->_style_willChange(this, traversal); });
}

void RKStyle::_endTraversal(Ref<RKStyleChange> outerRecord) {
    _inChange = false;
    _changeRecord = std::move(outerRecord);
}

void RKStyle::_finalizeChange(RKStyleTraversal&) {
    if (!_inChange)
        return;
    _inChange = false;
    if (_changeRecord)
        _changeRecord->finalizeChange();
}

void RKStyle::_sendDidToNonStyleListeners(RKStyleTraversal& traversal) {
    RKStyleSendToListeners(this, [this, &traversal](RKStyleListener* listener) { listener->_style_didChange(this, traversal); });
}

namespace {

// Places the participants in rounds: the first round is the style where the change began; each
// later round takes the participants whose last dependency the round before placed.
void orderParticipants(RKStyleTraversal& traversal) {
    std::vector<RKStyleListener*> round = {traversal.origin};
    while (!traversal.unhandledDependencies.allPlaced()) {
        if (round.empty())
            NSException::raise(NSInternalInconsistencyException, NS("No listeners with zero unhandled dependencies"));
        size_t roundStart = traversal.ordered.size();
        traversal.ordered.insert(traversal.ordered.end(), round.begin(), round.end());
        traversal.freed.clear();
        for (size_t i = roundStart; i < traversal.ordered.size(); ++i) {
            traversal.unhandledDependencies.place(traversal.ordered[i]);
            traversal.ordered[i]->_addedToOrderedListenerTraversal(traversal);
        }
        round.swap(traversal.freed);
    }
}

// Clears the marks of the styles that a change prepared, however the change ends, so that no
// style is left taking part in a change that is over.
struct RKStyleTraversalMarks {
    RKStyleTraversal& traversal;
    ~RKStyleTraversalMarks() {
        for (auto& [style, outerRecord] : traversal.marked)
            style->_endTraversal(std::move(outerRecord));
    }
};

}  // namespace

void RKStyle::performChange_withAction(uint32_t kind, const std::function<void()>& action) {
    if (_changeNotificationDisableCount > 0 || _inChange) {
        _cachedTextAttributes = nullptr;
        action();
        return;
    }
    RKStyleTraversal traversal{this, kind, {}, {}, {}, {}};
    // The style's own listeners are the least the change reaches; most of a family of styles
    // hangs directly below the style that changes.
    size_t expected = 2 * (_listenerArray ? _listenerArray->size() : 1) + 1;
    traversal.unhandledDependencies.reserve(expected);
    traversal.ordered.reserve(expected);
    RKStyleTraversalMarks marks{traversal};
    _style_prepareForChange(this, traversal);
    traversal.unhandledDependencies.countOf(this) = 0;
    orderParticipants(traversal);
    for (RKStyleListener* participant : traversal.ordered)
        participant->_sendWillToNonStyleListeners(traversal);
    action();
    for (RKStyleListener* participant : traversal.ordered)
        participant->_finalizeChange(traversal);
    for (size_t i = traversal.ordered.size(); i-- > 0;)
        traversal.ordered[i]->_sendDidToNonStyleListeners(traversal);
}
