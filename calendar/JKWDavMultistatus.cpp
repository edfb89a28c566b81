/*
 * Turns the bytes of a WebDAV reply into a list of responses and builds the XML bodies that
 * requests send. Reading goes from bytes to a document, then to its root and to each "response"
 * child, whose href is resolved and checked against a container before its properties are
 * gathered. Writing starts with a root element, nests further elements on the document's stack of
 * open elements and ends with the bytes. No state is kept between calls, and reading or writing
 * that fails is logged and shows up as null or an empty list.
 */
#include "calendar/JKWDavMultistatus.h"

#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/URLLoading/NSURL+Resolving.h"

VORN_DEFINE_CLASS(JKWDavResponse, NSObject)

namespace {

bool isElementNamed(NSObject* node, const char16_t* name) {
    auto* element = cast<TQXMLElement>(node);
    return element && element->name() && element->name()->characters() == name;
}

// "HTTP/1.1 200 OK" and the like.
bool isSuccessStatus(NSString* status) {
    if (!status)
        return false;
    std::u16string_view text = status->characters();
    // Only the first digit after the first space counts: in "HTTP/1.1 207 Multi-Status" the space
    // is at 8 and the character at 9 is "2".
    size_t space = text.find(u' ');
    return space != std::u16string_view::npos && space + 1 < text.size() && text[space + 1] == u'2';
}

// Ignores case, as schemes and host names do; a missing text equals only another missing one.
bool sameText(NSString* a, NSString* b) {
    if (!a || !b)
        return a == b;
    return a->caseInsensitiveCompare(b) == NSOrderedSame;
}

NSInteger portOf(NSURL* url) {
    if (NSNumber* port = url->port())
        return port->intValue();
    return sameText(url->scheme(), NS("https")) ? 443 : 80;
}

}  // namespace

// An element holding nothing but white space gives an empty string, not null, so callers that need
// a value also test the length.
Ref<NSString> JKWDavTrimmedText(NSObject* node) {
    if (!node)
        return nullptr;
    Ref<NSMutableString> text = TQXMLCharacterDataOfElement(node);
    std::u16string_view characters = text->characters();
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    size_t start = 0, end = characters.size();
    while (start < end && blank(characters[start]))
        ++start;
    while (end > start && blank(characters[end - 1]))
        --end;
    return NSString::stringWithUTF16(std::u16string(characters.substr(start, end - start)));
}

JKWDavResponse::JKWDavResponse(NSString* href, NSURL* url, TQXMLElement* prop, bool succeeded)
    : _href(href), _URL(url), _prop(prop), _succeeded(succeeded) {}

Ref<NSString> JKWDavResponse::textAtPath(NSString* path) const { return JKWDavTrimmedText(_prop->firstChildAtPath(path)); }

Ref<TQXMLDocument> JKWDavMultistatus::documentFromData(NSData* data) {
    if (!data || data->length() == 0) {
        NSLog(NS("CalDAV reply has no body"));
        return nullptr;
    }
    auto document = make<TQXMLDocument>();
    // Must precede the init call, which is where the bytes are parsed.
    document->setHoldsInputLimits(true);
    Ref<NSError> error;
    if (!document->initWithData_whitespaceBehavior_error(data, TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior(),
                                                         &error)) {
        NSLog(NS("CalDAV reply is not XML: %@"), error ? error->localizedDescription() : nullptr);
        return nullptr;
    }
    return document;
}

bool JKWDavMultistatus::URL_liesWithin(NSURL* url, NSURL* container) {
    if (!url || !container || !sameText(url->scheme(), container->scheme()) ||
        !sameText(url->host(), container->host()) || portOf(url) != portOf(container))
        return false;
    NSString* path = url->path() ? url->path() : NS("");
    Ref<NSString> folder = container->path() ? Ref<NSString>(container->path()) : Ref<NSString>(NS(""));
    // The slash makes the prefix test stop at a whole path segment: "/user/cal" becomes
    // "/user/cal/", which "/user/cal2/" does not start with. The URL's own path gets one too, so
    // that the container counts as inside itself.
    if (!folder->hasSuffix(NS("/")))
        folder = folder->stringByAppendingString(NS("/"));
    Ref<NSString> withSlash = path->hasSuffix(NS("/")) ? Ref<NSString>(path) : path->stringByAppendingString(NS("/"));
    return withSlash->hasPrefix(folder);
}

// A reply that cannot be read gives an empty array, the same as a multistatus without responses;
// callers cannot tell the two apart.
Ref<NSArray> JKWDavMultistatus::responsesFromData_baseURL_container(NSData* data, NSURL* baseURL, NSURL* container) {
    auto responses = NSMutableArray::array();
    Ref<TQXMLDocument> document = documentFromData(data);
    TQXMLElement* root = document ? document->rootElement() : nullptr;
    if (!root)
        return responses;
    if (!isElementNamed(root, u"multistatus")) {
        NSLog(NS("CalDAV reply is no multistatus but %@"), root->name());
        return responses;
    }
    for (NSUInteger index = 0; index < root->childrenCount(); ++index) {
        auto* response = cast<TQXMLElement>(root->childAtIndex(index));
        if (!isElementNamed(response, u"response"))
            continue;
        Ref<NSString> href = JKWDavTrimmedText(response->firstChildNamed(NS("href")));
        Ref<NSURL> url = href ? NSURL_Resolving::URLWithString_relativeToURL(href, baseURL) : nullptr;
        if (!url) {
            NSLog(NS("Skipping CalDAV response with unusable href '%@'"), href);
            continue;
        }
        if (container && !URL_liesWithin(url, container)) {
            NSLog(NS("Skipping CalDAV response for '%@' outside %@"), href, container->path());
            continue;
        }
        auto prop = make<TQXMLElement>(NS("prop"));
        bool succeeded = false;
        for (NSUInteger childIndex = 0; childIndex < response->childrenCount(); ++childIndex) {
            auto* propstat = cast<TQXMLElement>(response->childAtIndex(childIndex));
            // With displayname under a 200 propstat and calendar-description under a 404 one, only
            // displayname is gathered. A response with no successful propstat is still returned,
            // with an empty "prop" and succeeded() false.
            if (!isElementNamed(propstat, u"propstat") ||
                !isSuccessStatus(JKWDavTrimmedText(propstat->firstChildNamed(NS("status")))))
                continue;
            succeeded = true;
            auto* found = cast<TQXMLElement>(propstat->firstChildNamed(NS("prop")));
            for (NSUInteger propIndex = 0; found && propIndex < found->childrenCount(); ++propIndex)
                prop->appendChild(found->childAtIndex(propIndex));
        }
        responses->addObject(make<JKWDavResponse>(href, url, prop, succeeded));
    }
    return responses;
}

Ref<TQXMLDocument> JKWDavMultistatus::bodyWithRoot_namespace(NSString* name, NSString* namespaceName) {
    auto body = make<TQXMLDocument>();
    Ref<NSError> error;
    if (!body->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
            name, nullptr, nullptr, TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior(), NSUTF8StringEncoding, &error))
        return nullptr;
    if (namespaceName)
        body->setAttribute_string(NS("xmlns"), namespaceName);
    return body;
}

TQXMLElement* JKWDavMultistatus::pushElement_namespace(TQXMLDocument* body, NSString* name, NSString* namespaceName) {
    TQXMLElement* element = body->pushElement(name);
    // Without an xmlns attribute the element takes the default namespace of its parent, so null
    // suits a child in the same namespace.
    if (namespaceName)
        element->setAttribute_string(NS("xmlns"), namespaceName);
    return element;
}

// Leaves the stack of open elements as it was, whereas pushElement_namespace needs a matching
// popElement from its caller.
void JKWDavMultistatus::appendEmptyElement_namespace(TQXMLDocument* body, NSString* name, NSString* namespaceName) {
    pushElement_namespace(body, name, namespaceName);
    body->popElement();
}

Ref<NSData> JKWDavMultistatus::dataOfBody(TQXMLDocument* body) {
    Ref<NSError> error;
    Ref<NSData> data = body ? body->xmlData(&error) : nullptr;
    if (!data)
        NSLog(NS("CalDAV request body could not be written: %@"), error ? error->localizedDescription() : nullptr);
    return data;
}
