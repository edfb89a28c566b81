#pragma once
// What a CalDAV connection reports, one call per finished request, each with the context the
// request was made with. Every operation is optional; the defaults do nothing.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSError.h"

class JKWDavConnection;

class JKWDavConnectionDelegate {
public:
    virtual void calDavConnection_didReceiveCTag_context(JKWDavConnection*, NSString*, NSObject*) {}
    // Hrefs to entity tags, and hrefs to calendar text when it was asked for.
    virtual void calDavConnection_didReceiveEventsWithETags_andContents_context(JKWDavConnection*, NSDictionary*,
                                                                               NSDictionary*, NSObject*) {}
    virtual void calDavConnection_didReceiveFreebusy_context(JKWDavConnection*, NSArray*, NSObject*) {}
    virtual void calDavConnection_didCreateResourceWithETag_context(JKWDavConnection*, NSString*, NSObject*) {}
    virtual void calDavConnection_didUpdateResourceWithETag_context(JKWDavConnection*, NSString*, NSObject*) {}
    virtual void calDavConnectionDidDeleteResource_context(JKWDavConnection*, NSObject*) {}
    virtual void calDavConnectionDidRemoveCalendar(JKWDavConnection*) {}
    virtual void calDavConnection_requestDidFail_context(JKWDavConnection*, NSError*, NSObject*) {}

protected:
    ~JKWDavConnectionDelegate() = default;
};
