/*
 * Feeds hand-built SDL events to the translator and checks the host events that come back, without
 * opening a window. The builders at the top start from a zeroed event and fill in just the fields
 * the translator reads. The translator remembers buttons, keys, fingers and orientation, so the
 * order of calls within a test is part of what is tested, and each test starts with a new one.
 * Most tests use a wrapper that expects at most one event per call; the Alt-drag test, where two
 * come at once, uses the translator directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "platform/UIKitHost/SDLEventTranslator.h"

namespace {

// The translator of one event at a time: its event, or none.
struct Translator : SDLEventTranslator {
    // Hides the base class's method of the same name, which is why that one is called with its
    // class name. More than one event is reported as a failure, and the first is still returned.
    std::optional<HostEvent> translate(const SDL_Event& event) {
        std::vector<HostEvent> events = SDLEventTranslator::translate(event);
        EXPECT_LE(events.size(), 1u);
        return events.empty() ? std::nullopt : std::optional<HostEvent>(events.front());
    }
};

// The default device 0 stands for a real mouse. Passing SDL_TOUCH_MOUSEID makes it an event that
// SDL derived from a finger.
SDL_Event mouseButton(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.which = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// Carries no button state; whether it counts as a drag depends on the press the translator saw
// before it.
SDL_Event mouseMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// The position is a fraction of the window from 0 to 1, not a pixel, and the type chooses between
// down, motion and up.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

// With two pixels to the point, a press at pixel (200, 100) has to come out at (100, 50).
TEST(SDLEventTranslator, TheMouseButtonDragsTouchOneInPoints) {
    Translator translator;
    translator.setWindowInPixels({1536, 2048}, 2);
    EXPECT_FALSE(translator.translate(mouseMotion(10, 10)));  // hovering is no touch
    auto began = translator.translate(mouseButton(true, 200, 100));
    ASSERT_TRUE(began);
    EXPECT_EQ(began->touchID, 1);
    EXPECT_EQ(began->phase, UITouchPhaseBegan);
    EXPECT_EQ(began->location.x, 100);
    EXPECT_EQ(began->location.y, 50);
    auto moved = translator.translate(mouseMotion(202, 104));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->phase, UITouchPhaseMoved);
    EXPECT_EQ(translator.translate(mouseButton(false, 202, 104))->phase, UITouchPhaseEnded);
    EXPECT_FALSE(translator.translate(mouseButton(false, 202, 104)));  // no second end
    // Mouse events SDL makes from fingers would count a finger twice.
    EXPECT_FALSE(translator.translate(mouseButton(true, 1, 1, SDL_TOUCH_MOUSEID)));
}

// The scale of 0.5 makes points larger in number than pixels: the pointer at (100, 30) gives (200,
// 60). The wheel's lines are not scaled.
TEST(SDLEventTranslator, TheWheelTurnsLinesAtThePointerInPoints) {
    Translator translator;
    translator.setWindowInPixels({384, 512}, 0.5);
    // The fractions used are exact in binary, so the lines can be compared for equality even
    // though they pass from float to CGFloat.
    const struct {
        const char* what;
        float preciseX, preciseY;
        Uint32 direction;
        CGPoint lines;
    } cases[] = {
        {"a notch towards the user shows later content", 0, -1, SDL_MOUSEWHEEL_NORMAL, {0, 1}},
        {"a notch away shows earlier content", 0, 1, SDL_MOUSEWHEEL_NORMAL, {0, -1}},
        {"a flipped wheel turns the other way", 0, -1, SDL_MOUSEWHEEL_FLIPPED, {0, -1}},
        {"sideways to the right", 2, 0, SDL_MOUSEWHEEL_NORMAL, {2, 0}},
        {"a touchpad's fraction of a line", 0.25f, -0.5f, SDL_MOUSEWHEEL_NORMAL, {0.25, 0.5}},
    };
    for (const auto& c : cases) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.preciseX = c.preciseX;
        event.wheel.preciseY = c.preciseY;
        event.wheel.direction = c.direction;
        event.wheel.mouseX = 100;
        event.wheel.mouseY = 30;
        auto wheel = translator.translate(event);
        // Stops the test here if nothing came back, since the checks below read the event; the
        // text names the failing case.
        ASSERT_TRUE(wheel) << c.what;
        EXPECT_EQ(wheel->type, HostEventType::Wheel) << c.what;
        EXPECT_EQ(wheel->wheelLines.x, c.lines.x) << c.what;
        EXPECT_EQ(wheel->wheelLines.y, c.lines.y) << c.what;
        EXPECT_EQ(wheel->location.x, 200) << c.what;
        EXPECT_EQ(wheel->location.y, 60) << c.what;
    }
    SDL_Event still{};
    still.type = SDL_MOUSEWHEEL;
    EXPECT_FALSE(translator.translate(still)) << "a turn of nothing is no event";
}

// Two fingers with unrelated SDL ids get 2 and 3, above the mouse's 1. At scale 1 the first one's
// fractions give 0.5 * 1024 = 512 and 0.25 * 768 = 192.
TEST(SDLEventTranslator, FingersAreTouchesOfTheirOwnNumberedWhileDown) {
    Translator translator;
    translator.setWindowInPixels({1024, 768}, 1);
    auto first = translator.translate(finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
    auto second = translator.translate(finger(SDL_FINGERDOWN, 91, 0.1f, 0.1f));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->touchID, 2);
    EXPECT_EQ(second->touchID, 3);
    EXPECT_EQ(first->location.x, 512);
    EXPECT_EQ(first->location.y, 192);
    // The number follows the SDL id, so a motion of the second finger is still touch 3 although it
    // has moved.
    EXPECT_EQ(translator.translate(finger(SDL_FINGERMOTION, 91, 0.2f, 0.1f))->touchID, 3);
    EXPECT_EQ(translator.translate(finger(SDL_FINGERUP, 77, 0.5f, 0.25f))->phase, UITouchPhaseEnded);
    // A finger put down later takes the first free number above those still down.
    EXPECT_EQ(translator.translate(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f))->touchID, 4);
}

// A finger comes as a fraction of the whole window, the mouse in its pixels: at the same pixel
// both touch the same point, also where the window is larger than its picture.
TEST(SDLEventTranslator, AFingerTouchesWhereTheMouseDoesAtTheSamePixel) {
    // The window's size and scale are set apart because a margin breaks the tie between them. In
    // the second case the picture is 1024 * 712 / 768, about 949 pixels wide, in a window of 987,
    // so a fraction must be taken of 987 and not of the picture.
    const struct {
        const char* what;
        CGSize pixels;
        CGFloat scale;
        int x, y;
    } cases[] = {
        {"portrait at the device's scale of 2", {1536, 2048}, 2, 700, 90},
        {"landscape shrunk to a low desktop, a margin at the right", {987, 712}, 712.0 / 768, 900, 40},
        {"portrait made wider from outside, a margin at the right", {900, 1024}, 1, 700, 500},
        {"landscape made higher from outside, a margin below", {1024, 900}, 1, 1000, 700},
    };
    for (const auto& c : cases) {
        Translator translator;
        translator.setWindowInPixels(c.pixels, c.scale);
        auto pressed = translator.translate(mouseButton(true, c.x, c.y));
        ASSERT_TRUE(pressed) << c.what;
        // Lifts the mouse before the finger lands, so the two presses are compared one after the
        // other.
        translator.translate(mouseButton(false, c.x, c.y));
        // The pixel is divided by the window's size, as SDL reports a finger; the translator
        // multiplies it back. For x 900 of 987 both ways give 900 / (712 / 768), about 970.8
        // points.
        auto touched =
            translator.translate(finger(SDL_FINGERDOWN, 1, float(c.x / c.pixels.width), float(c.y / c.pixels.height)));
        ASSERT_TRUE(touched) << c.what;
        // The fraction passes through a float, so the two points agree closely but not to the last
        // digit.
        EXPECT_NEAR(touched->location.x, pressed->location.x, 1e-3) << c.what;
        EXPECT_NEAR(touched->location.y, pressed->location.y, 1e-3) << c.what;
    }
}

TEST(SDLEventTranslator, KeysTextFocusAndMinimisingBecomeTheirEvents) {
    Translator translator;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    auto pressed = translator.translate(key);
    ASSERT_TRUE(pressed);
    // The key's name is the one SDL gives it, so it is compared as text and not as a code.
    EXPECT_EQ(pressed->key, "Return");
    EXPECT_TRUE(pressed->keyDown);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Five bytes of UTF-8 that make three characters, so a length of 3 shows that the text was
    // decoded and not counted in bytes.
    std::strcpy(text.text.text, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(translator.translate(text)->text->length(), 3u);

    // An empty type stands for a window event that must give no host event, such as a move.
    struct Case {
        Uint8 windowEvent;
        std::optional<HostEventType> type;
    };
    const Case cases[] = {{SDL_WINDOWEVENT_FOCUS_GAINED, HostEventType::BecomeActive},
                          {SDL_WINDOWEVENT_FOCUS_LOST, HostEventType::ResignActive},
                          {SDL_WINDOWEVENT_MINIMIZED, HostEventType::EnterBackground},
                          {SDL_WINDOWEVENT_RESTORED, HostEventType::EnterForeground},
                          {SDL_WINDOWEVENT_MOVED, std::nullopt}};
    for (const Case& c : cases) {
        SDL_Event window{};
        window.type = SDL_WINDOWEVENT;
        window.window.event = c.windowEvent;
        auto translated = translator.translate(window);
        // Compares presence first, so the type below is read only when there is an event.
        ASSERT_EQ(translated.has_value(), c.type.has_value());
        if (translated)
            EXPECT_EQ(translated->type, *c.type);
    }
}

// Starting from portrait, three presses give landscape left, portrait and landscape left again, so
// the turn goes back and forth and not round.
TEST(SDLEventTranslator, TheRotationKeyTurnsTheDeviceBetweenPortraitAndLandscape) {
    Translator translator;
    // Sends the rotation key as a press or a release; a repeat of 1 is what SDL reports while a
    // key is held.
    auto press = [&](Uint32 type, Uint8 repeat) {
        SDL_Event key{};
        key.type = type;
        key.key.repeat = repeat;
        key.key.keysym.sym = SDLK_F6;
        return translator.translate(key);
    };
    std::vector<UIInterfaceOrientation> turns;
    for (int i = 0; i < 3; ++i) {
        auto turned = press(SDL_KEYDOWN, 0);
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->type, HostEventType::Rotate);
        turns.push_back(turned->orientation);
        // The release gives nothing, so one press and release is one turn.
        EXPECT_FALSE(press(SDL_KEYUP, 0));
    }
    EXPECT_EQ(turns, (std::vector<UIInterfaceOrientation>{UIInterfaceOrientationLandscapeLeft,
                                                          UIInterfaceOrientationPortrait,
                                                          UIInterfaceOrientationLandscapeLeft}));
    EXPECT_FALSE(press(SDL_KEYDOWN, 1));  // a held key turns it once
}

// The key has to be sent before the mouse press, since the translator reads Alt at that moment.
SDL_Event altKey(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = SDLK_LALT;
    return event;
}

// Follows one Alt-drag from press to release, then checks that neither a plain click nor an
// Alt-click is affected by it.
TEST(SDLEventTranslator, AnAltDragIsTwoTouchesMirroredAboutThePressPoint) {
    SDLEventTranslator translator;
    translator.setWindowInPixels({768, 1024}, 1);
    translator.translate(altKey(true));
    EXPECT_TRUE(translator.translate(mouseButton(true, 300, 300)).empty());
    // Not yet away from the press point: the fingers have not landed.
    EXPECT_TRUE(translator.translate(mouseMotion(305, 300)).empty());
    // The motion before was 5 points from the press, under the landing distance of 10; this one is
    // 20 away, so both fingers begin here. The mirrored y is 2 * 300 - 320 = 280.
    const auto landed = translator.translate(mouseMotion(300, 320));
    ASSERT_EQ(landed.size(), 2u);
    EXPECT_EQ(landed[0].touchID, 1);
    EXPECT_EQ(landed[1].touchID, SDLEventTranslator::MirrorTouch);
    for (const HostEvent& event : landed)
        EXPECT_EQ(event.phase, UITouchPhaseBegan);
    EXPECT_EQ(landed[1].location.x, 300);
    EXPECT_EQ(landed[1].location.y, 280);
    // Landed fingers just move from here on, the second one opposite: 600 - 310 = 290 and 600 -
    // 350 = 250.
    const auto moved = translator.translate(mouseMotion(310, 350));
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[1].phase, UITouchPhaseMoved);
    EXPECT_EQ(moved[1].location.x, 290);
    EXPECT_EQ(moved[1].location.y, 250);
    // Both touches end in the same call, so neither finger is left down.
    const auto lifted = translator.translate(mouseButton(false, 310, 350));
    ASSERT_EQ(lifted.size(), 2u);
    EXPECT_EQ(lifted[0].phase, UITouchPhaseEnded);
    EXPECT_EQ(lifted[1].phase, UITouchPhaseEnded);

    // Without Alt the mouse is one finger again.
    translator.translate(altKey(false));
    // One event each for press and release shows that the mirroring of the drag before has ended.
    EXPECT_EQ(translator.translate(mouseButton(true, 300, 300)).size(), 1u);
    EXPECT_EQ(translator.translate(mouseButton(false, 300, 300)).size(), 1u);
    // An Alt-click that never moves away touches nothing.
    translator.translate(altKey(true));
    // The release has to be empty as well: the fingers never landed, so there is no touch to end.
    EXPECT_TRUE(translator.translate(mouseButton(true, 300, 300)).empty());
    EXPECT_TRUE(translator.translate(mouseButton(false, 300, 300)).empty());
}

}  // namespace
