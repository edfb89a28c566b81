#pragma once
// The application on the desktop: a window of the device's screen in portrait, at the profile's
// scale. The window system's connection is one of the thread's run loop's descriptor sources, so
// input reaches the delegate, stamped with the clock's time, in the pass that finds it; the
// display tick draws the window again when something changed. While the window is open the
// general pasteboard shares its plain text with the desktop's clipboard.
#include "platform/Foundation/NSRunLoopDescriptorSource.h"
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

private:
    void readInput();
    void deliver(const HostEvent& event);
    void frame();

    HostDelegate* _delegate;
    SDLWindow _window;
    Ref<NSRunLoopDescriptorSource> _input;
    DisplayTick _tick;
    SDLClipboard _clipboard;
    bool _needsDisplay = true;
    std::string _title;
};
