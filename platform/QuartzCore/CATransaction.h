#pragma once
// Groups layer changes: what is set between begin and commit takes the group's animation
// duration and timing function, or no implicit animation when actions are disabled. Groups
// nest; an inner group starts from its outer group's settings. Changes made outside any
// explicit group open an implicit one that flush (the display tick's, or the caller's)
// commits. A completion block runs once every animation added inside the group has ended.
#include <functional>

#include "platform/QuartzCore/CAMediaTimingFunction.h"

// The media time: seconds on the platform's replaceable clock.
NSTimeInterval CACurrentMediaTime();

class CATransaction {
public:
    static void begin();
    static void commit();
    // Commits the implicit group, if one is open; explicit groups stay open.
    static void flush();

    static bool disableActions();
    static void setDisableActions(bool disable);
    static NSTimeInterval animationDuration();
    static void setAnimationDuration(NSTimeInterval duration);
    // Null when the group set none.
    static CAMediaTimingFunction* animationTimingFunction();
    static void setAnimationTimingFunction(CAMediaTimingFunction* function);
    static void setCompletionBlock(std::function<void()> block);

    // Counts commits of outermost groups; a layer made before the latest one has been shown.
    static uint64_t commitGeneration();

    // For animations added while a group is open: hold the group's completion until released.
    static std::function<void()> retainCompletion();
};
