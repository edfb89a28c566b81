#pragma once
// Turns the desktop window system's events, as SDL reports them, into host events: the left
// mouse button and what it drags as touch 1 (a finger's own events are touches of their own and
// the mouse events SDL makes up from them are dropped), the wheel and a touchpad's two-finger
// scrolling at the pointer, keys by name (F5 shakes the device, F6 turns it between portrait and
// landscape), typed text, focus and minimising as the application's changes of state. Positions
// come in window pixels (a finger's as fractions of the whole window, margin and all) and go out
// in the picture's points.
//
// The second finger of a desktop: a drag with Alt held is two touches mirrored about the point
// where the button went down. The fingers land once the pointer has left that point by
// MirrorLandingDistance (so they start apart, as a pinch needs); touch 1 follows the pointer and
// touch MirrorTouch stands opposite it, and both lift with the button.
#include <SDL2/SDL_events.h>

#include <map>
#include <vector>

#include "platform/UIKitHost/HostEvent.h"

class SDLEventTranslator {
public:
    // The window's size in pixels, as the window system has it, and the scale (pixels per point)
    // of the picture at its top left; the window may be larger than the picture, beside a margin.
    void setWindowInPixels(CGSize pixels, CGFloat scale) {
        _pixels = pixels;
        _scale = scale;
    }
    // The orientation the rotation key turns from.
    UIInterfaceOrientation orientation() const { return _orientation; }
    static constexpr NSInteger MirrorTouch = 0;
    static constexpr CGFloat MirrorLandingDistance = 10;

    // None, one event, or the two touches of an Alt-drag.
    std::vector<HostEvent> translate(const SDL_Event& event);

private:
    HostEvent touch(NSInteger id, UITouchPhase phase, CGPoint location);
    NSInteger fingerNumber(SDL_FingerID finger, bool lifting);
    std::vector<HostEvent> mouse(UITouchPhase phase, CGPoint location);

    CGSize _pixels{768, 1024};
    CGFloat _scale = 1;
    UIInterfaceOrientation _orientation = UIInterfaceOrientationPortrait;
    bool _mouseDown = false;
    bool _altDown = false;
    // An Alt-drag: where the button went down, and whether the two fingers have landed.
    bool _mirroring = false;
    bool _mirrorLanded = false;
    CGPoint _pressPoint{};
    std::map<SDL_FingerID, NSInteger> _fingers;
};
