#pragma once
// The user name and password a CalDAV principal signed in with, and the server they belong to.
// They answer only challenges of that server's protection space: its scheme, host and port, and
// the realm of the first challenge answered, so that a redirect or an href leading to another
// server never receives the password.
#include "platform/Foundation/NSURL.h"
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"

class JKWDavAccount : public NSObject {
    VORN_DECLARE_CLASS(JKWDavAccount)
public:
    [[nodiscard]] static Ref<JKWDavAccount> accountWithUser_password_server(NSString* user, NSString* password,
                                                                           NSURL* server);

    NSString* user() const { return _user; }
    NSString* password() const { return _password; }
    NSURL* server() const { return _server; }
    // Whether the credentials may answer a challenge of the space; the first space accepted
    // fixes the realm.
    bool answersProtectionSpace(NSURLProtectionSpace* space);
    // Names the user and the server, never the password.
    Ref<NSString> description() override;

private:
    Ref<NSString> _user;
    Ref<NSString> _password;
    Ref<NSURL> _server;
    Ref<NSString> _realm;
};
