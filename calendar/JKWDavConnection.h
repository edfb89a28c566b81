#pragma once
// Speaks CalDAV to one calendar collection: its change tag (CTag), its objects' entity tags and
// texts, free-busy time, and the creation, replacement and deletion of objects, each stored as a
// resource named by the object's unique name with the extension "ics". Results go to the
// delegate, one call per request, in the order the requests were made.
#include "calendar/JKWDavConnectionDelegate.h"
#include "calendar/JKWDavRequestor.h"

class JKWDavPrincipal;
class TQXMLDocument;
class TQXMLElement;

// The value of a "Content-Type" header for an XML body.
inline constexpr NSString* JKWDavXMLContentType = NS("text/xml; charset=\"utf-8\"");

class JKWDavConnection : public JKWDavRequestor {
    VORN_DECLARE_CLASS(JKWDavConnection)
public:
    // components: the collection's "supported-calendar-component-set" element; without one the
    // collection takes events and to-dos.
    [[nodiscard]] static Ref<JKWDavConnection> initWithCalendarName_description_URL_forPrincipal_supportedComponents(
        NSString* name, NSString* description, NSURL* url, JKWDavPrincipal* principal, TQXMLElement* components);
    [[nodiscard]] static Ref<JKWDavConnection> initWithCalendarName_description_URL_forPrincipal(
        NSString* name, NSString* description, NSURL* url, JKWDavPrincipal* principal);

    // Not retained: the owner clears it before it goes.
    void setDelegate(JKWDavConnectionDelegate* delegate) { _delegate = delegate; }
    JKWDavConnectionDelegate* delegate() const { return _delegate; }
    NSString* name() const { return _name; }
    // The description, or the name when there is none.
    Ref<NSString> description() override;
    NSURL* URL() const { return _calendarURL; }
    bool canContainEvents() const { return _canContainEvents; }
    bool canContainTodos() const { return _canContainTodos; }

    void reportCTagWithContext(NSObject* context);
    // events: VEVENT, else VTODO. The range applies only when both dates are given.
    void reportEvents_includingContents_fromDate_toDate_context(bool events, bool includeContents, NSDate* from,
                                                                NSDate* to, NSObject* context);
    void multigetEventsForAddresses_context(NSArray* hrefs, NSObject* context);
    void reportFreebusyFromDate_toDate_context(NSDate* from, NSDate* to, NSObject* context);
    void createResource_withName_context(NSData* data, NSString* name, NSObject* context);
    // A null entity tag replaces whatever is there.
    void updateResource_withName_andETag_context(NSData* data, NSString* name, NSString* eTag, NSObject* context);
    void deleteResourceWithName_andETag_context(NSString* name, NSString* eTag, NSObject* context);
    void removeCalendar();

    // For every response of the reply with properties, the texts of the elements at the paths.
    Ref<NSArray> _arrayForReportResponse_withKeys(JKWDavRequest* request, NSArray* paths);
    // The resource of an object's unique name.
    Ref<NSURL> URLForResourceNamed(NSString* name) const;

    JKWDavAccount* account() const override { return _account; }

private:
    Ref<NSMutableURLRequest> requestWithMethod(NSString* method, NSURL* url);
    // A request on the collection with an XML body; depth and compression only when given.
    void queueXMLRequest(NSString* method, NSString* accept, NSString* depth, bool acceptsGzip, TQXMLDocument* body,
                         NSObject* context, JKWDavCompletion completion);
    void writeResource(NSData* data, NSURL* url, NSString* conditionField, NSString* condition, NSObject* context,
                       JKWDavCompletion completion);
    void reportWrite(JKWDavRequest* request, bool created);

    void ctagDone(JKWDavRequest* request);
    void eventsDone(JKWDavRequest* request);
    void freebusyDone(JKWDavRequest* request);
    void createDone(JKWDavRequest* request);
    void updateDone(JKWDavRequest* request);
    void deleteDone(JKWDavRequest* request);
    void removeDone(JKWDavRequest* request);
    bool reportedFailure(JKWDavRequest* request);

    JKWDavConnectionDelegate* _delegate = nullptr;
    // The principal's credentials, shared rather than the principal itself, which holds its
    // calendars' connections.
    Ref<JKWDavAccount> _account;
    Ref<NSURL> _calendarURL;
    Ref<NSString> _name;
    Ref<NSString> _description;
    bool _canContainEvents = true;
    bool _canContainTodos = true;
};
