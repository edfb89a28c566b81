#pragma once
// Sending a stored action to a stored target, as the editors' cells and pickers do: nothing when
// either is missing or the target does not answer the action; the argument goes along when the
// action's name takes one.
#include <string>

#include "platform/Foundation/MessageSend.h"

inline void sendActionToTarget(const std::string& action, NSObject* target, NSObject* argument) {
    if (!target || action.empty() || !respondsToSelector(target, action))
        return;
    if (action.find(':') == std::string::npos)
        sendMessageForAnyResult(target, action);
    else
        sendMessageForAnyResult(target, action, argument);
}
