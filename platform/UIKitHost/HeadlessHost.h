#pragma once
// A host without a display, for tests and tools: it hands the application events made by a
// script or a test, moves time forward on a virtual clock of its own (installed for its
// lifetime) running the thread's run loop once a frame, and renders the window to an image or a
// PNG file.
//
// Script lines (see HostScript.h for words and quotes):
//   touch ID began|moved|stationary|ended|cancelled X Y
//   wheel X Y ACROSS DOWN      (the wheel turned with the pointer at X Y, in lines: see HostEvent)
//   key NAME down|up            text "WORDS"
//   rotate portrait|portrait-upside-down|landscape-left|landscape-right
//   activate | resign-active | background | foreground | memory-warning | shake | terminate
//   launch [url URL [from SOURCE]] [notification INDEX]
//   open-url URL [from SOURCE]  choose-notification INDEX
//   advance SECONDS             set-time SECONDS (the clock jumps)   time-zone NAME
//   render FILE.png
//   device scale 1|2 | device version TEXT | device idiom pad|phone
// Any other line goes to the delegate (a scene's drawing commands).
#include <memory>

#include "platform/CoreGraphics/CGImage.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/UIKitHost/HostDelegate.h"

inline constexpr NSString* HostScriptErrorDomain = NS("HostScriptErrorDomain");
enum HostScriptError : NSInteger {
    HostScriptLineError = 1,   // a line that is not a command, or a command with wrong words
    HostScriptWriteError = 2,  // a rendered picture could not be written
};

class HeadlessHost {
public:
    // The clock starts at the given time (seconds since 2001).
    explicit HeadlessHost(HostDelegate* delegate, NSTimeInterval startTime = 0);

    VirtualClock& clock() { return _clock; }
    UIInterfaceOrientation orientation() const { return _orientation; }
    CGSize windowSize() const;

    // Stamps the event with the clock's time and hands it over; a rotation turns the window
    // first.
    void send(HostEvent event);
    // Moves the clock forward frame by frame (the last step may be shorter), running the run
    // loop's due timers and performs once at each frame.
    void advance(NSTimeInterval seconds);
    Ref<CGImage> renderWindow();
    [[nodiscard]] bool writeWindowPNG_error(NSString* path, Ref<NSError>* outError);
    // Runs each line in turn and stops at the first that cannot run, with an error naming it.
    // Relative file names are taken from the base folder.
    [[nodiscard]] bool runScript_baseFolder_error(NSString* script, NSString* baseFolder, Ref<NSError>* outError);

private:
    bool runLine(const std::vector<std::string>& words, NSString* baseFolder, std::string* problem,
                 Ref<NSError>* outError);

    HostDelegate* _delegate;
    VirtualClock _clock;
    UIInterfaceOrientation _orientation = UIInterfaceOrientationPortrait;
};
