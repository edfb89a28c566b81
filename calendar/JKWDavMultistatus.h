#pragma once
// Reading of the XML replies of a CalDAV server. Replies are outside input: a body that is not
// XML, a multistatus whose hrefs lead outside the collection asked about, or properties that a
// server reports as missing are skipped with a log line, never trusted. Elements are found by
// local name, whatever namespace prefix the server chose.
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/NSArray.h"

// One "response" of a multistatus: its href resolved against the request's URL and the
// properties of every propstat whose status is a success, gathered under one "prop" element.
class JKWDavResponse : public NSObject {
    VORN_DECLARE_CLASS(JKWDavResponse)
public:
    JKWDavResponse(NSString* href, NSURL* url, TQXMLElement* prop, bool succeeded);

    NSString* href() const { return _href; }
    NSURL* URL() const { return _URL; }
    TQXMLElement* prop() const { return _prop; }
    // Whether any propstat of the response reported success.
    bool succeeded() const { return _succeeded; }
    // The trimmed text of the element at the path under "prop", or null.
    Ref<NSString> textAtPath(NSString* path) const;

private:
    Ref<NSString> _href;
    Ref<NSURL> _URL;
    Ref<TQXMLElement> _prop;
    bool _succeeded;
};

// The namespaces of the WebDAV and CalDAV elements a request body names.
inline constexpr NSString* JKWDavNamespace = NS("DAV:");
inline constexpr NSString* JKWCalDavNamespace = NS("urn:ietf:params:xml:ns:caldav");

struct JKWDavMultistatus {
    // The reply as an XML document, or null (logged) when it is none.
    [[nodiscard]] static Ref<TQXMLDocument> documentFromData(NSData* data);
    // The responses of a multistatus reply, in order. With a container, a response whose href
    // lies outside it (another server, or a path not under the container's) is left out.
    [[nodiscard]] static Ref<NSArray> responsesFromData_baseURL_container(NSData* data, NSURL* baseURL,
                                                                         NSURL* container);
    // A request body: a document whose root element has the name and, when given, the namespace.
    [[nodiscard]] static Ref<TQXMLDocument> bodyWithRoot_namespace(NSString* name, NSString* namespaceName);
    // Opens a new element under the body's top element, with its namespace when given.
    static TQXMLElement* pushElement_namespace(TQXMLDocument* body, NSString* name, NSString* namespaceName);
    // An element with nothing in it under the body's top element, such as a property asked for.
    static void appendEmptyElement_namespace(TQXMLDocument* body, NSString* name, NSString* namespaceName);
    // The body's bytes; a body built in code always writes.
    [[nodiscard]] static Ref<NSData> dataOfBody(TQXMLDocument* body);
    // Whether the URL is the container or lies under it on the same server.
    static bool URL_liesWithin(NSURL* url, NSURL* container);
};

// The character data of a node with white space around it removed; null for no node.
Ref<NSString> JKWDavTrimmedText(NSObject* node);
