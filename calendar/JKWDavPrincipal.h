#pragma once
// The signed-in user of a CalDAV server. From a server URL, a user name and a password it finds
// the user's principal (trying the usual principal paths when the URL names none), reads its
// properties (display name, addresses, calendar home, scheduling outbox, proxy groups, principal
// collection) and lists the calendars of its calendar home as connections. It can also ask for
// another user's free-busy time through the outbox, search principals by address and create a
// calendar. Its requests run one at a time, apart from those of its calendars.
#include "calendar/JKWDavPrincipalDelegate.h"
#include "calendar/JKWDavRequestor.h"

class JKWDavConnection;
class JKWPrincipalInfo;
class TQXMLDocument;
class TQXMLElement;

class JKWDavPrincipal : public JKWDavRequestor {
    VORN_DECLARE_CLASS(JKWDavPrincipal)
public:
    // The server URL is where the principal and the principal collection are looked for first.
    // The delegate is not retained: the owner clears it before it goes.
    [[nodiscard]] static Ref<JKWDavPrincipal> initWithDelegate_username_andPassword_forServer_isCurrent(
        JKWDavPrincipalDelegate* delegate, NSString* user, NSString* password, NSURL* server, bool isCurrent);
    [[nodiscard]] static Ref<JKWDavPrincipal> initWithDelegate_username_andPassword_forServer(
        JKWDavPrincipalDelegate* delegate, NSString* user, NSString* password, NSURL* server);

    void setDelegate(JKWDavPrincipalDelegate* delegate) { _delegate = delegate; }
    NSString* user() const { return _account->user(); }
    NSString* password() const { return _account->password(); }
    NSURL* principalURL() const { return _principalURL; }
    NSURL* principalCollectionURL() const { return _principalCollectionURL; }
    NSURL* calendarHomeURL() const { return _calendarHomeURL; }
    NSURL* outboxURL() const { return _outboxURL; }
    NSString* displayName() const { return _displayName; }
    // The calendar user address as text.
    NSString* originator() const { return _originator ? _originator->absoluteString() : nullptr; }
    NSArray* emailAddresses() const { return _emailAddresses; }
    NSArray* readWriteProxies() const { return _readWriteProxies; }
    // Observable by key-value observation, as is calendars.
    NSError* principalLookupFailure() const { return _principalLookupFailure; }
    NSArray* calendars() const { return _calendars; }
    JKWDavAccount* account() const override { return _account; }

    void login();
    // The first calendar whose name is the given one exactly, or ignoring case; null when none.
    JKWDavConnection* calendarNamed(NSString* name) const;
    JKWDavConnection* caseInsensitiveCalendarNamed(NSString* name) const;
    // Another principal with this one's delegate and credentials.
    Ref<JKWDavPrincipal> principalFromInfo(JKWPrincipalInfo* info);

    void requestFreebusyForPrincipalURN_fromDate_toDate_context(NSString* recipient, NSDate* from, NSDate* to,
                                                               NSObject* context);
    void reportPrincipalInfoForUserAddress_context(NSString* address, NSObject* context);
    void findPrincipalURLForCurrentUserWithContext(NSObject* context);
    // The new calendar's connection, at once; it joins calendars when the server has made it.
    Ref<JKWDavConnection> createCalendarAtPath_withName_andDescription(NSString* path, NSString* name,
                                                                       NSString* description);
    [[nodiscard]] static Ref<NSString> _randomUID();

private:
    void queuePropfind(NSURL* url, NSString* depth, TQXMLDocument* body, NSObject* context,
                       JKWDavCompletion completion);
    void findPrincipalAtPath(NSString* path, NSObject* context);
    void requestProperties();
    void listCalendars();
    void readProperties(TQXMLElement* prop);
    // remember: a failure of discovery, kept in principalLookupFailure.
    void failLogin(NSInteger code, NSString* description, bool remember);
    void replaceCalendars(NSArray* calendars);
    void reportError(NSError* error);

    void principalURLDone(JKWDavRequest* request);
    void propertiesDone(JKWDavRequest* request);
    void calendarsDone(JKWDavRequest* request);
    void freebusyDone(JKWDavRequest* request);
    void principalSearchDone(JKWDavRequest* request);
    void calendarCreated(JKWDavRequest* request);

    JKWDavPrincipalDelegate* _delegate = nullptr;
    Ref<NSString> _desiredUserAddress;
    Ref<JKWDavAccount> _account;
    Ref<NSURL> _principalCollectionURL;
    Ref<NSURL> _principalURL;
    bool _isCurrentPrincipal = true;
    Ref<NSString> _displayName;
    Ref<NSURL> _originator;
    Ref<NSURL> _outboxURL;
    Ref<NSURL> _calendarHomeURL;
    Ref<NSMutableArray> _emailAddresses = NSMutableArray::array();
    Ref<NSMutableArray> _readWriteProxies = NSMutableArray::array();
    Ref<NSError> _principalLookupFailure;
    Ref<NSMutableArray> _calendars = NSMutableArray::array();
};
