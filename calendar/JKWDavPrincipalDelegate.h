#pragma once
// What a CalDAV principal reports. Every operation is optional; the defaults do nothing.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSError.h"

class JKWDavConnection;
class JKWDavPrincipal;

class JKWDavPrincipalDelegate {
public:
    // Discovery ended (no error on success); also the failures of searches, free-busy requests
    // and calendar creation.
    virtual void calDavPrincipal_loggedInWithError(JKWDavPrincipal*, NSError*) {}
    // An array of JKWPrincipalInfo.
    virtual void calDavPrincipal_foundPrincipalInfo_withContext(JKWDavPrincipal*, NSArray*, NSObject*) {}
    // An array of JKWFreeBusy.
    virtual void calDavPrincipal_didReceiveFreebusy_withContext(JKWDavPrincipal*, NSArray*, NSObject*) {}
    virtual void calDavPrincipal_createdCalendar(JKWDavPrincipal*, JKWDavConnection*) {}

protected:
    ~JKWDavPrincipalDelegate() = default;
};
