#pragma once
// The password prompt through which the sync manager asks for a sync password: its fields and
// the delegate told of its dismissal. The user interface shows it (show); this class keeps what
// the fields hold. The password field may hold the placeholder of eight asterisks, which stands
// for a password that is already stored and is never itself a password.
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"

class SyncPasswordPrompt;

enum SyncPasswordPromptAction : NSInteger {
    SyncPasswordPromptActionCancel = 0,
    SyncPasswordPromptActionOK = 1,
};

// Options: both low bits set ask for user name and password; otherwise only the password, and
// bit 1 alone shows the user name as the prompt's message.
enum SyncPasswordPromptOptions : NSInteger {
    SyncPasswordPromptPasswordOnly = 0,
    SyncPasswordPromptShowsUsername = 1,
    SyncPasswordPromptUsernameAndPassword = 3,
};

inline constexpr NSString* SyncPasswordPromptPlaceholder = NS("********");

class SyncPasswordPromptDelegate {
public:
    virtual void passwordAlert_didDismissWithAction(SyncPasswordPrompt* prompt, NSInteger action) = 0;

protected:
    ~SyncPasswordPromptDelegate() = default;
};

class SyncPasswordPrompt : public NSObject {
    VORN_DECLARE_CLASS(SyncPasswordPrompt)
public:
    SyncPasswordPrompt() = default;
    SyncPasswordPrompt(NSURLProtectionSpace* protectionSpace, NSString* title, NSInteger options);

    NSURLProtectionSpace* protectionSpace() const { return _protectionSpace; }
    // The title shown: the given one, else the space's realm when the title was empty, else its host.
    Ref<NSString> title() const;
    NSInteger options() const { return _options; }

    // Not held.
    void setDelegate(SyncPasswordPromptDelegate* delegate) { _delegate = delegate; }
    SyncPasswordPromptDelegate* delegate() const { return _delegate; }
    void setUsername(NSString* username);
    void setPassword(NSString* password);
    // Shows the prompt; the user interface keeps it alive until it is dismissed.
    virtual void show() {}

    // Why the prompt asks again (a password the server refused), or null.
    Ref<NSString> message() const { return _message; }
    void setMessage(NSString* message) { _message = message; }

    Ref<NSString> username() const { return _username; }
    // Null while the field holds the placeholder.
    Ref<NSString> password() const;
    bool isUsingObfuscatedPasswordPlaceholder() const;

    // The user closed the prompt: tells the delegate.
    void dismissWithAction(NSInteger action);

private:
    Ref<NSURLProtectionSpace> _protectionSpace;
    Ref<NSString> _title;
    NSInteger _options = 0;
    SyncPasswordPromptDelegate* _delegate = nullptr;
    Ref<NSString> _username;
    Ref<NSString> _password;
    Ref<NSString> _message;
};
