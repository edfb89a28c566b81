/*
 * Builds named states that map status codes to transition blocks, and one shared paused state.
 */
#include "foundation/HTTP/TQHTTPState.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQHTTPState, NSObject)

Ref<TQHTTPState> TQHTTPState::initWithName(NSString* name) {
    auto state = make<TQHTTPState>();
    state->_name = name ? cast<NSString>(name->copy()) : nullptr;
    return state;
}

void TQHTTPState::onStatus_transition(NSInteger status, TQHTTPStateTransition block) {
    // A second block for the same status replaces the first.
    _transitions[status] = std::move(block);
}

// Releases the blocks and whatever they captured; the name stays for description().
void TQHTTPState::invalidate() {
    _setupRequest = nullptr;
    _success = nullptr;
    _redirect = nullptr;
    _failure = nullptr;
    _transitions.clear();
}

Ref<NSString> TQHTTPState::description() { return NSString::stringWithFormat(NS("<TQHTTPState %@>"), _name); }

TQHTTPState* TQHTTPStatePaused() {
    // Leaked on purpose, so the pointer stays valid until exit.
    static TQHTTPState* const paused = TQHTTPState::initWithName(NS("<paused>")).leakRef();
    return paused;
}
