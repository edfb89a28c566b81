/*
 * Decides which challenges a stored user name and password may answer. The first space accepted is
 * remembered by its realm, so later answers depend on that call.
 */
#include "calendar/JKWDavAccount.h"

#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(JKWDavAccount, NSObject)

namespace {

NSInteger portOf(NSURL* url) {
    if (NSNumber* port = url->port())
        return port->intValue();
    NSString* scheme = url->scheme();
    // A space has a port number even where the URL names none, so an https URL without a port
    // counts as 443.
    return scheme && scheme->caseInsensitiveCompare(NS("https")) == NSOrderedSame ? 443 : 80;
}

bool sameText(NSString* a, NSString* b) { return a && b && a->caseInsensitiveCompare(b) == NSOrderedSame; }

}  // namespace

Ref<JKWDavAccount> JKWDavAccount::accountWithUser_password_server(NSString* user, NSString* password, NSURL* server) {
    auto account = make<JKWDavAccount>();
    account->_user = user;
    account->_password = password;
    account->_server = server;
    return account;
}

bool JKWDavAccount::answersProtectionSpace(NSURLProtectionSpace* space) {
    if (!_server || !space || !sameText(space->protocol(), _server->scheme()) ||
        !sameText(space->host(), _server->host()) || space->port() != portOf(_server))
        return false;
    NSString* realm = space->realm() ? space->realm() : NS("");
    // A null _realm means that no space was accepted yet, so a space without a realm is stored as
    // a non-null text.
    if (!_realm)
        _realm = realm;
    return _realm->isEqualToString(realm);
}

Ref<NSString> JKWDavAccount::description() {
    return NSString::stringWithFormat(NS("<JKWDavAccount %@ at %@://%@>"), _user, _server->scheme(),
                                      _server->host());
}
