#pragma once
// Running a piece of work with view animations or implicit layer actions switched off, and one
// pass of the run loop. Each switch is put back as it was, also when the work throws.
#include <functional>

using YJIWork = std::function<void()>;

void YJIWithoutAnimating(const YJIWork& work);
// Without animations only when the flag is set.
void YJIWithAnimationsDisabledIf(bool disabled, const YJIWork& work);

// In a layer transaction of its own with implicit actions off.
void YJIWithoutLayerActions(const YJIWork& work);
void YJIWithoutLayerActionsIf(bool disabled, const YJIWork& work);
// Layer actions follow the view animations: off while those are off.
void YJIWithLayerActionsMatchingViewAnimations(const YJIWork& work);

// One pass of the current run loop in the default mode, handling what is ready without waiting.
void YJIRunRunLoopOnce();
