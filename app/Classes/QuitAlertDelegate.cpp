/*
 * Shows an alert and ends the process once it is dismissed, through a replaceable function that
 * defaults to std::exit.
 */
#include "app/Classes/QuitAlertDelegate.h"

#include <cstdlib>

#include "platform/Foundation/NSBundle.h"

namespace {

// A static object, so the delegate is still there when the alert is dismissed, long after
// quitWithMessage_description() has returned.
QuitAlertDelegate& sharedDelegate() {
    static QuitAlertDelegate delegate;
    return delegate;
}

std::function<void(int)>& exitFunction() {
    static std::function<void(int)> exit = [](int status) { std::exit(status); };
    return exit;
}

}  // namespace

void QuitAlertDelegate::quitWithMessage_description(NSString* title, NSString* message) {
    Ref<NSString> quit = NSBundle::mainBundle()->localizedStringForKey_value_table(NS("Quit"), NS("Quit"), nullptr);
    Ref<UIAlertView> alert = make<UIAlertView>(title, message, &sharedDelegate(), quit.get(), nullptr);
    alert->show();
}

void QuitAlertDelegate::alertView_didDismissWithButtonIndex(UIAlertView*, NSInteger) { exitProcess(0); }

void QuitAlertDelegate::exitProcess(int status) { exitFunction()(status); }

void QuitAlertDelegate::setExitFunction(std::function<void(int)> exit) {
    // An empty function restores std::exit, so exitProcess() has something to call.
    exitFunction() = exit ? std::move(exit) : [](int status) { std::exit(status); };
}
