#pragma once
// A desktop window, through SDL on the X window system, that shows what a host's delegate draws
// and hands on the window system's input as host events. The window's pixels are the window's
// points times the scale, made smaller when the device's screen in either orientation would not
// fit the desktop's (a 768-pixel-high laptop), the picture and the input scaled together.
#include <functional>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/Foundation/NSError.h"
#include "platform/UIKitHost/HostDelegate.h"
#include "platform/UIKitHost/SDLEventTranslator.h"

struct SDL_Window;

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
    // The device turned: the window takes the new size in points at the same scale.
    void resize(CGSize windowSize);
    // The factor (at most 1) that fits a window of the size, turned either way, at the scale into
    // the usable area of the desktop.
    static CGFloat fitFactor(CGSize windowSize, CGFloat scale, CGSize usableArea);
    void setTitle(const std::string& title);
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
    SDL_Window* _window = nullptr;
    // The bitmap each frame is drawn into, kept while the window's pixel size stays.
    Ref<CGContext> _frame;
    CGRect _lastPresented = CGRectNull;
    // The window system dropped what the window showed: the next present shows all of it.
    bool _surfaceLost = true;
    CGSize _windowSize{};
    CGFloat _scale = 1;
    int _descriptor = -1;
    unsigned long _nativeWindow = 0;
    SDLEventTranslator _translator;
};
