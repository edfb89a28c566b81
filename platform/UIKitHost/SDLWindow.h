#pragma once
// A desktop window, through SDL on the X window system, that shows what a host's delegate draws
// and hands on the window system's input as host events. The window's pixels are the window's
// points times the scale, made smaller when the device's screen in its current orientation would
// not fit the desktop's (a 768-pixel-high laptop), the picture and the input scaled together: a
// turn chooses the scale again, so each orientation is as large as the desktop lets it be. A
// window the window system gives another size (a window manager's resize, a maximize) is not
// asked back: the picture is scaled to the largest that fits the window, input with it, and the
// rest of the window is a plain margin.
#include <functional>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/Foundation/NSError.h"
#include "platform/UIKitHost/HostDelegate.h"
#include "platform/UIKitHost/SDLEventTranslator.h"
#include "platform/UIKitHost/WindowRenderer.h"

struct SDL_Window;
struct SDL_Surface;

inline constexpr NSString* SDLHostErrorDomain = NS("SDLHostErrorDomain");
enum SDLHostError : NSInteger {
    SDLHostOpenError = 1,  // no display, or the window could not be made
};

class SDLWindow {
public:
    SDLWindow() = default;
    ~SDLWindow() { close(); }
    SDLWindow(const SDLWindow&) = delete;
    SDLWindow& operator=(const SDLWindow&) = delete;

    // False with the window system's reason when there is no X display or no window.
    [[nodiscard]] bool open_error(CGSize windowSize, CGFloat scale, Ref<NSError>* outError);
    void close();
    bool isOpen() const { return _window != nullptr; }
    CGSize windowSize() const { return _windowSize; }
    // Pixels per point on the desktop: the device's scale, times the fit.
    CGFloat scale() const { return _scale; }
    // The colour (0xRRGGBB) of the window beside the picture when its shape is not the picture's.
    static constexpr uint32_t MarginColour = 0x3c3f44;
    // The device turned: the window takes the new size in points, at the scale that fits it.
    void resize(CGSize windowSize);
    // The factor (at most 1) that fits a window of the size, as it stands, at the scale into the
    // usable area of the desktop.
    static CGFloat fitFactor(CGSize windowSize, CGFloat scale, CGSize usableArea);
    void setTitle(const std::string& title);
    // Puts the window in front of the desktop's others, restoring it when it was minimized.
    void bringForward();
    // Tells the user something when no window is open: on standard error, and in a message box
    // on the desktop that waits for OK (none without a display).
    static void showMessage(const std::string& title, const std::string& text);
    // Draws the area of the delegate's window (in points) at the scale and shows it; the whole
    // window when the last picture is gone (the first, or the size changed).
    void present(HostDelegate* delegate, CGRect area);
    // The area drawn by the last present, in pixels of the window, for tests.
    CGRect lastPresentedPixels() const { return _lastPresented; }

    // The window system connection, which becomes readable when it has input; -1 when closed.
    int connectionDescriptor() const { return _descriptor; }
    // The X window, for tools that capture or drive it.
    unsigned long nativeWindow() const { return _nativeWindow; }
    // Reads all the input the window system has queued, translating each event it knows; false
    // once the user has asked to close the window. Asks for presenting again when the window
    // was uncovered.
    bool pumpEvents(const std::function<void(const HostEvent&)>& deliver, bool* needsPresenting);

private:
    // Takes the scale that fits the picture into the window as the window system has it.
    void fitActualSize();
    // A turn makes the window wider or taller where it stands; it is moved back as far as it must
    // be to lie whole on the display.
    void keepOnDisplay();
    // Paints the window's pixels right of and below the picture's.
    void paintMargins(SDL_Surface* window, int pictureWidth, int pictureHeight);

    SDL_Window* _window = nullptr;
    // The bitmaps each frame is drawn into, kept while the window's pixel size stays.
    vorn_host::WindowFrames _frames;
    CGRect _lastPresented = CGRectNull;
    // The window system dropped what the window showed: the next present shows all of it.
    bool _surfaceLost = true;
    CGSize _windowSize{};
    CGFloat _scale = 1;
    // The scale of the size the window asks for, which fits the desktop.
    CGFloat _askedScale = 1;
    // The device's own scale and the desktop's usable area, from which each size's scale comes.
    CGFloat _deviceScale = 1;
    CGSize _usableArea{};
    int _descriptor = -1;
    unsigned long _nativeWindow = 0;
    SDLEventTranslator _translator;
};
