#pragma once
// Calls back once a display frame, with the frame's time, until it is invalidated. The display's
// frame clock (the host's display tick) fires the links of its thread before it runs the layer
// animations, so what a link changes shows in that frame. A link fires while the run loop runs
// the mode it was added for (the common modes: any mode). The run loop's list holds the link,
// not the other way round: an owner invalidates its link before it goes away.
#include <functional>

#include "platform/Foundation/NSString.h"

class NSRunLoop;

class CADisplayLink : public NSObject {
    VORN_DECLARE_CLASS(CADisplayLink)
public:
    using Callback = std::function<void(CADisplayLink*)>;
    explicit CADisplayLink(Callback callback) : _callback(std::move(callback)) {}
    static Ref<CADisplayLink> displayLinkWithCallback(Callback callback);

    void addToRunLoop_forMode(NSRunLoop* runLoop, NSString* mode);
    void invalidate();
    bool isPaused() const { return _paused; }
    void setPaused(bool paused) { _paused = paused; }
    // The time of the frame being shown, and of the frame before it.
    NSTimeInterval timestamp() const { return _timestamp; }
    NSTimeInterval duration() const { return _duration; }

    // The frame clock: fires the thread's links added for the mode running.
    static void fireLinks(NSTimeInterval now, NSString* runningMode);
    // Whether a link of the thread waits for frames (the display keeps ticking for it).
    static bool hasActiveLinks();

private:
    Callback _callback;
    Ref<NSString> _mode;
    NSTimeInterval _timestamp = 0;
    NSTimeInterval _duration = 0;
    bool _paused = false;
    bool _added = false;
};
