#pragma once
// The application on the desktop: a window of the device's screen in portrait, at the profile's
// scale. The window system's connection is one of the thread's run loop's descriptor sources, so
// input reaches the delegate, stamped with the clock's time, in the pass that finds it; the
// display tick draws again the part of the window that changed. A window where nothing changed
// for a few frames ticks slowly, until input comes or a pass of the run loop (a timer, a job
// finished) leaves something changed. While the window is open the general pasteboard shares
// its plain text with the desktop's clipboard.
#include "platform/Foundation/NSRunLoopDescriptorSource.h"
#include "platform/Foundation/NSRunLoopObserver.h"
#include "platform/UIKitHost/DisplayTick.h"
#include "platform/UIKitHost/SDLClipboard.h"
#include "platform/UIKitHost/SDLWindow.h"

class SDLHost {
public:
    explicit SDLHost(HostDelegate* delegate);
    ~SDLHost() { close(); }
    SDLHost(const SDLHost&) = delete;
    SDLHost& operator=(const SDLHost&) = delete;

    // Opens the window on the current thread's run loop; false with the reason when there is no
    // display.
    [[nodiscard]] bool open_error(Ref<NSError>* outError);
    void close();
    bool isOpen() const { return _window.isOpen(); }
    // Draws the window again at the next frame.
    void setNeedsDisplay() { _needsDisplay = true; }
    // Runs the thread's run loop until the user closes the window, the delegate says the program
    // has ended or the program calls close().
    void run();
    // The X window, for tools that capture or drive it.
    unsigned long nativeWindow() const { return _window.nativeWindow(); }
    // Brings the process's open window (there is one at most) in front of the desktop's others;
    // false when no window is open.
    static bool bringOpenWindowForward();
    // Hands the event to the open window's delegate, stamped with the clock's time, as input is;
    // false when no window is open.
    static bool deliverToOpenWindow(const HostEvent& event);
    // Whether the display ticks slowly, the window being idle.
    bool isIdle() const { return _tick.interval() != DisplayTick::FrameInterval; }
    // How many times the window was drawn, whole or in part, and the pixels drawn last time.
    uint64_t presentCount() const { return _presentCount; }
    CGRect lastPresentedPixels() const { return _window.lastPresentedPixels(); }

private:
    // Frames with nothing to draw before the tick slows.
    static constexpr int IdleFramesBeforeSlowing = 3;

    void readInput();
    void deliver(const HostEvent& event);
    void frame();
    void wake();

    HostDelegate* _delegate;
    SDLWindow _window;
    Ref<NSRunLoopDescriptorSource> _input;
    Ref<NSRunLoopObserver> _endOfPass;
    int _idleFrames = 0;
    uint64_t _presentCount = 0;
    DisplayTick _tick;
    SDLClipboard _clipboard;
    bool _needsDisplay = true;
    std::string _title;
};
