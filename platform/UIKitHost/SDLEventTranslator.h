#pragma once
// Turns the desktop window system's events, as SDL reports them, into host events: the left
// mouse button and what it drags as touch 1 (a finger's own events are touches of their own and
// the mouse events SDL makes up from them are dropped), keys by name (F5 shakes the device), typed text, focus
// and minimising as the application's changes of state. Positions come in window pixels and go out
// in window points.
#include <SDL2/SDL_events.h>

#include <map>
#include <optional>

#include "platform/UIKitHost/HostEvent.h"

class SDLEventTranslator {
public:
    // The window's size in points and its scale (pixels per point).
    void setWindow(CGSize windowSize, CGFloat scale) {
        _windowSize = windowSize;
        _scale = scale;
    }
    std::optional<HostEvent> translate(const SDL_Event& event);

private:
    std::optional<HostEvent> touch(NSInteger id, UITouchPhase phase, CGPoint location);
    NSInteger fingerNumber(SDL_FingerID finger, bool lifting);

    CGSize _windowSize{768, 1024};
    CGFloat _scale = 1;
    bool _mouseDown = false;
    std::map<SDL_FingerID, NSInteger> _fingers;
};
