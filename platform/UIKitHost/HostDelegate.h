#pragma once
// What a host drives: the application receives its events and draws its window when asked.
#include <string>
#include <vector>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/UIKitHost/HostEvent.h"

// The mode a host runs its loop in while the application is suspended: only the host's own
// input and display tick are in it, so nothing of the application runs.
inline NSString* const HostSuspendedRunLoopMode = NS("VornixHostSuspendedRunLoopMode");

class HostDelegate {
public:
    virtual ~HostDelegate() = default;
    virtual void hostDidReceiveEvent(const HostEvent& event) = 0;
    // Draws the window's content into a flipped (y-down) context in points, which is also the
    // current UIKit graphics context.
    virtual void hostDrawWindow(CGContextRef context, CGSize windowSize) = 0;
    // A line of a host script the host itself does not know (a scene's drawing, say), split into
    // words. False when the delegate does not know it either, or with a problem to report when
    // it knows the command but not its words.
    virtual bool hostHandleScriptCommand(const std::vector<std::string>&, std::string* /*problem*/) { return false; }
    // Once a display frame, before the window may be drawn: runs what moves with time
    // (animations). Answers whether the window must be drawn again.
    virtual bool hostWillDrawFrame(NSTimeInterval /*timestamp*/) { return false; }
    // The part of the window, in points, that may show otherwise than in the picture last drawn:
    // asked once before each drawing of a host that keeps its picture, which then draws only
    // there. Null when nothing shows otherwise; the whole window when the delegate cannot tell.
    virtual CGRect hostTakeDamage(CGSize windowSize) { return CGRect{{0, 0}, windowSize}; }
    // Whether something changed since the window was last drawn, or moves on: asked after each
    // pass of the run loop, so that a host that slowed its frames for an idle window speeds them
    // up again when a timer or a finished job changed what shows.
    virtual bool hostHasChanges() { return true; }
    // The run loop mode the host runs in: the tracking mode while a finger is down, so that
    // what waits for the default mode waits.
    virtual NSString* hostRunLoopMode() { return NSDefaultRunLoopMode; }
    // The title of the desktop window.
    virtual std::string hostWindowTitle() { return "Vornix"; }
    // Whether the program has ended, so that the host closes its window.
    virtual bool hostShouldClose() { return false; }
};
