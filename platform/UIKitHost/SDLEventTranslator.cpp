/*
 * Sorts each SDL event by type and builds the host events for it, dividing positions in pixels by
 * the scale to get points. What comes out also depends on earlier events: whether the button is
 * down, whether Alt was held at the press, which numbers the fingers hold and which way the device
 * is turned. Events must therefore come in the order they happened, all to the same translator.
 * Mouse, mirrored and finger touches have separate numbers, so they can be down together. Events
 * without a counterpart give an empty list.
 */
#include "platform/UIKitHost/SDLEventTranslator.h"

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_touch.h>

#include <algorithm>
#include <cmath>

#include "platform/UIKit/OutsideText.h"

namespace {

// Fingers are numbered after the mouse's touch.
constexpr NSInteger MouseTouch = 1;
// The key that shakes the device.
constexpr SDL_Keycode ShakeKey = SDLK_F5;
constexpr SDL_Keycode RotateKey = SDLK_F6;

// Sets the type alone; for wheel, key, text and rotation events the caller fills in the rest.
HostEvent lifeEvent(HostEventType type) {
    HostEvent event;
    event.type = type;
    return event;
}

}  // namespace

HostEvent SDLEventTranslator::touch(NSInteger id, UITouchPhase phase, CGPoint location) {
    HostEvent event;
    event.type = HostEventType::Touch;
    event.touchID = id;
    event.phase = phase;
    event.location = location;
    return event;
}

// A finger keeps its number while it is down, and a new one gets one more than the highest in use.
// With 2 and 3 down and 2 then lifted, the next finger gets 4; once none is down, numbering starts
// at 2 again.
NSInteger SDLEventTranslator::fingerNumber(SDL_FingerID finger, bool lifting) {
    auto found = _fingers.find(finger);
    NSInteger number;
    if (found != _fingers.end()) {
        number = found->second;
    } else {
        number = MouseTouch + 1;
        for (const auto& [id, used] : _fingers)
            number = std::max(number, used + 1);
        _fingers[finger] = number;
    }
    // Forgotten after the number has been read, so the lifting event still carries it.
    if (lifting)
        _fingers.erase(finger);
    return number;
}

std::vector<HostEvent> SDLEventTranslator::mouse(UITouchPhase phase, CGPoint location) {
    if (phase == UITouchPhaseBegan) {
        // Alt is read at the press and holds for the whole drag, so letting go of it midway does
        // not turn two touches into one.
        _mirroring = _altDown;
        _mirrorLanded = false;
        _pressPoint = location;
        if (_mirroring)
            return {};
    }
    if (!_mirroring)
        return {touch(MouseTouch, phase, location)};
    // The pointer's place turned about the press point: pressed at (300, 300) and now at (310,
    // 350), the other finger is at (290, 250).
    const CGPoint opposite = CGPointMake(2 * _pressPoint.x - location.x, 2 * _pressPoint.y - location.y);
    if (!_mirrorLanded) {
        // A release before landing also returns here, so no touch ends that never began. The
        // mirroring flag then stays set until the next press overwrites it.
        if (phase != UITouchPhaseMoved ||
            std::hypot(location.x - _pressPoint.x, location.y - _pressPoint.y) < MirrorLandingDistance)
            return {};
        _mirrorLanded = true;
        // The motion that crosses the distance becomes the landing itself, so both touches begin
        // where they are now and not at the press point.
        phase = UITouchPhaseBegan;
    }
    if (phase == UITouchPhaseEnded)
        _mirroring = _mirrorLanded = false;
    return {touch(MouseTouch, phase, location), touch(MirrorTouch, phase, opposite)};
}

std::vector<HostEvent> SDLEventTranslator::translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return {};
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // A press while already down, or a release without a press, is dropped, so began and
            // ended stay paired.
            if (down == _mouseDown)
                return {};
            _mouseDown = down;
            return mouse(down ? UITouchPhaseBegan : UITouchPhaseEnded, {event.button.x / _scale, event.button.y / _scale});
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown)
                return {};
            return mouse(UITouchPhaseMoved, {event.motion.x / _scale, event.motion.y / _scale});
        case SDL_MOUSEWHEEL: {
            // A touchpad's two fingers come as fractions of a notch; SDL counts a wheel turned
            // away from the user as up, and a flipped wheel the other way round.
            const CGFloat flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            // Only the vertical sign is turned: a preciseY of -1, towards the user, becomes +1
            // line, while a preciseX of 2 stays 2.
            const CGPoint lines = CGPointMake(flip * event.wheel.preciseX, -flip * event.wheel.preciseY);
            if (lines.x == 0 && lines.y == 0)
                return {};
            HostEvent wheel = lifeEvent(HostEventType::Wheel);
            wheel.location = {event.wheel.mouseX / _scale, event.wheel.mouseY / _scale};
            wheel.wheelLines = lines;
            return {wheel};
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            UITouchPhase phase = event.type == SDL_FINGERDOWN   ? UITouchPhaseBegan
                                 : event.type == SDL_FINGERUP ? UITouchPhaseEnded
                                                              : UITouchPhaseMoved;
            NSInteger number = fingerNumber(event.tfinger.fingerId, phase == UITouchPhaseEnded);
            // A fraction of the whole window, which is wider or higher than the picture when it
            // has a margin: read in the window's pixels, like the mouse.
            return {touch(number, phase,
                          {event.tfinger.x * _pixels.width / _scale, event.tfinger.y * _pixels.height / _scale})};
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Repeats and the release are swallowed too, so the application does not see this key
            // as a key.
            if (event.key.keysym.sym == ShakeKey) {
                if (event.type == SDL_KEYDOWN && !event.key.repeat)
                    return {lifeEvent(HostEventType::Shake)};
                return {};
            }
            if (event.key.keysym.sym == RotateKey) {
                if (event.type != SDL_KEYDOWN || event.key.repeat)
                    return {};
                // Either landscape goes back to portrait, and portrait goes to landscape left. The
                // orientation is kept here and changes with this key alone.
                _orientation = UIInterfaceOrientationIsLandscape(_orientation) ? UIInterfaceOrientationPortrait
                                                                               : UIInterfaceOrientationLandscapeLeft;
                HostEvent rotate = lifeEvent(HostEventType::Rotate);
                rotate.orientation = _orientation;
                return {rotate};
            }
            HostEvent key = lifeEvent(HostEventType::Key);
            key.key = SDL_GetKeyName(event.key.keysym.sym);
            key.keyDown = event.type == SDL_KEYDOWN;
            // Alt still goes out as a key event; the flag is what the next mouse press reads.
            if (event.key.keysym.sym == SDLK_LALT || event.key.keysym.sym == SDLK_RALT)
                _altDown = key.keyDown;
            return {key};
        }
        case SDL_TEXTINPUT: {
            HostEvent text = lifeEvent(HostEventType::Text);
            text.text = vorn_uikit::stringFromOutsideUTF8(event.text.text);
            return {text};
        }
        case SDL_TEXTEDITING: {
            HostEvent marked = lifeEvent(HostEventType::MarkedText);
            marked.text = vorn_uikit::stringFromOutsideUTF8(event.edit.text);
            // SDL counts the selection in characters; the text counts UTF-16 units.
            const std::u16string_view units = marked.text->characters();
            // Steps over a surrogate pair as one character. In an emoji followed by "ab",
            // character 2 is unit 3. It stops at the end of the text, so a count that is too large
            // gives the text's length.
            auto unitIndex = [&](Sint32 characters) {
                size_t i = 0;
                for (Sint32 n = 0; n < characters && i < units.size(); ++n)
                    i += (units[i] >= 0xD800 && units[i] < 0xDC00 && i + 1 < units.size()) ? 2 : 1;
                return static_cast<NSUInteger>(i);
            };
            const NSUInteger start = unitIndex(std::max<Sint32>(0, event.edit.start));
            // The end is converted by itself and the start taken off, because a length in
            // characters is not one in units: a selected emoji counts 1 for SDL and 2 here.
            marked.markedSelection = NSMakeRange(start, unitIndex(std::max<Sint32>(0, event.edit.start + event.edit.length)) - start);
            return {marked};
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: return {lifeEvent(HostEventType::BecomeActive)};
                case SDL_WINDOWEVENT_FOCUS_LOST: return {lifeEvent(HostEventType::ResignActive)};
                case SDL_WINDOWEVENT_MINIMIZED: return {lifeEvent(HostEventType::EnterBackground)};
                case SDL_WINDOWEVENT_RESTORED: return {lifeEvent(HostEventType::EnterForeground)};
                default: return {};
            }
        default: return {};
    }
}
