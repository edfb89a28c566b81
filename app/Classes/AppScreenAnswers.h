#pragma once
// What a screen may answer the application delegate, whatever its superclass: whether automatic
// changes (pulled sync data, captured reminders, passing dates) may be applied while it shows,
// and the request to update its outline after a save. A screen that does not adopt one of these
// answers as not answering would.
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIViewController.h"

class AutomaticChangesAnswering {
public:
    virtual ~AutomaticChangesAnswering() = default;
    virtual bool shouldApplyAutomaticChanges() = 0;
};

class OutlineUpdating {
public:
    virtual ~OutlineUpdating() = default;
    virtual void updateOutlineWithAnimation(bool animated) = 0;
};

// The screen's answer, or answerWhenSilent when it does not answer. The application's screens
// answer by name (their base registers the operation, with its default "no"); others may adopt
// AutomaticChangesAnswering.
inline bool AppScreenAllowsAutomaticChanges(UIViewController* controller, bool answerWhenSilent) {
    if (auto* answering = dynamic_cast<AutomaticChangesAnswering*>(controller))
        return answering->shouldApplyAutomaticChanges();
    if (controller && respondsToSelector(controller, "shouldApplyAutomaticChanges"))
        return sendMessage<bool>(controller, "shouldApplyAutomaticChanges");
    return answerWhenSilent;
}

// Tells the screen to update its outline when it answers that request.
inline void AppScreenUpdateOutline(UIViewController* controller, bool animated) {
    if (auto* updating = dynamic_cast<OutlineUpdating*>(controller))
        updating->updateOutlineWithAnimation(animated);
}
