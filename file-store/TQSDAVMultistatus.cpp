/*
 * Turns the multistatus document that answers a PROPFIND into file records. Each response's href
 * is resolved against the base URL and checked to lie inside it; then the properties and status
 * lines of its propstats are gathered into one record. A response that cannot be used is logged
 * and left out, while a document of another kind fails the whole call. Texts from the server are
 * parsed strictly: an unreadable date becomes null and an unreadable length 0, and the record is
 * kept.
 */
#include "file-store/TQSDAVMultistatus.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <string>

#include "file-store/TQSFileInfo.h"
#include "file-store/TQSFileManager.h"
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSLog.h"
#include "platform/URLLoading/NSURL+Resolving.h"
#include "platform/URLLoading/NSURLError.h"

namespace {

std::string utf8Of(NSString* string) { return string ? string->UTF8String() : std::string(); }

// "EEE, dd MMM yyyy HH:mm:ss 'GMT'" in English; null for any other text.
Ref<NSDate> dateFromHTTPDate(NSString* text) {
    if (!text)
        return nullptr;
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string value = text->UTF8String();
    char day[4] = {}, month[4] = {}, zone[4] = {};
    int date = 0, year = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    // Eight conversions must succeed; %n is not counted among them but stores how far the scan
    // got, so comparing it with the length refuses trailing text. The widths of 3 leave room for
    // the terminator in the arrays of 4.
    if (std::sscanf(value.c_str(), "%3[A-Za-z], %2d %3[A-Za-z] %4d %2d:%2d:%2d %3[A-Z]%n", day, &date, month, &year,
                    &hour, &minute, &second, zone, &consumed) != 8 ||
        static_cast<size_t>(consumed) != value.size() || std::string(zone) != "GMT")
        return nullptr;
    int monthIndex = -1;
    for (int index = 0; index < 12; ++index) {
        if (std::string(month) == months[index])
            monthIndex = index;
    }
    bool knownDay = false;
    for (const char* name : days)
        knownDay = knownDay || std::string(day) == name;
    // Second 60 is let through for leap seconds; timegm carries it into the next minute.
    if (monthIndex < 0 || !knownDay || date < 1 || date > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 60 || year < 0)
        return nullptr;
    // The fields count years from 1900 and months from 0, so 2001 becomes 101 and Mar becomes 2.
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = monthIndex;
    fields.tm_mday = date;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // timegm reads the fields as UTC; mktime would shift the result by the machine's time zone.
    time_t seconds = timegm(&fields);
    return NSDate::dateWithTimeIntervalSince1970(static_cast<NSTimeInterval>(seconds));
}

NSString* nameOf(NSObject* node) {
    auto* element = cast<TQXMLElement>(node);
    return element ? element->name() : nullptr;
}

// False for a node that is not an element, since it has no name; callers can thus test any child
// without checking its kind first.
bool isNamed(NSObject* node, const char* name) {
    NSString* elementName = nameOf(node);
    return elementName && elementName->UTF8String() == name;
}

// A path that keeps its escapes (when they do not decode to UTF-8) may still spell "." as "%2e".
bool isDotSegment(std::string segment) {
    // Each escaped dot shrinks to one character and the search resumes just behind it, so "%2e%2E"
    // becomes ".%2E" and then "..". Other escapes are left as they are.
    for (size_t at = segment.find('%'); at != std::string::npos; at = segment.find('%', at + 1)) {
        if (segment.compare(at, 3, "%2e") == 0 || segment.compare(at, 3, "%2E") == 0)
            segment.replace(at, 3, ".");
    }
    return segment == "." || segment == "..";
}

// Looks at each segment between slashes, the last one included. "/a/%2e%2e/b" gives "", "a",
// "%2e%2e", and the third ends the search with true.
bool hasDotSegment(const std::string& path) {
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (isDotSegment(path.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

// A length as a plain decimal count; 0, as for an item whose length is not known, when the text
// is not one (a sign, other characters, a count beyond 64 bits). An empty length is how a server
// names a property it does not have (a folder's, in a propstat of 404): unknown, and no fault.
int64_t contentLengthOf(NSString* text, NSString* reference) {
    std::string digits = utf8Of(text);
    size_t first = digits.find_first_not_of(" \t\r\n");
    size_t last = digits.find_last_not_of(" \t\r\n");
    // Empty or blank text returns before the logging below; it also guarantees that digits[0]
    // exists further on.
    if (first == std::string::npos)
        return 0;
    digits = digits.substr(first, last - first + 1);
    int64_t length = 0;
    auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    // from_chars accepts a minus sign, so that is tested apart. It stops at the first character
    // that is no digit, so "12 kB" yields 12 with the end not reached and is refused; a count too
    // large sets the failure.
    if (digits[0] == '-' || failure != std::errc() || end != digits.data() + digits.size()) {
        NSLog(NS("Unreadable content length '%@' for path '%@'"), text, reference);
        return 0;
    }
    return length;
}

// One response's record, or null (logged) when it has no propstat.
Ref<TQSFileInfo> recordOfResponse(TQXMLElement* response, NSURL* itemURL, NSString* reference, NSURL* requestURL) {
    // Gathered over all propstats, as a server puts the properties it has and those it lacks into
    // separate ones. One success status among them is enough for the item to exist.
    bool sawPropstat = false, exists = false, directory = false;
    int64_t size = 0;
    Ref<NSDate> date;
    Ref<NSString> eTag;
    for (NSUInteger propstatIndex = 0; propstatIndex < response->childrenCount(); ++propstatIndex) {
        auto* propstat = cast<TQXMLElement>(response->childAtIndex(propstatIndex));
        if (!isNamed(propstat, "propstat"))
            continue;
        sawPropstat = true;
        for (NSUInteger childIndex = 0; childIndex < propstat->childrenCount(); ++childIndex) {
            auto* child = cast<TQXMLElement>(propstat->childAtIndex(childIndex));
            if (isNamed(child, "prop")) {
                // For a collection the length is not read at all, so a folder keeps the size 0.
                if (child->firstChildAtPath(NS("resourcetype/collection"))) {
                    directory = true;
                } else if (NSObject* length = child->firstChildNamed(NS("getcontentlength"))) {
                    size = contentLengthOf(TQXMLCharacterDataOfElement(length), reference);
                }
                if (NSObject* modified = child->firstChildNamed(NS("getlastmodified")))
                    date = dateFromHTTPDate(TQXMLCharacterDataOfElement(modified));
                if (NSObject* tag = child->firstChildNamed(NS("getetag")))
                    eTag = Ref<NSString>(TQXMLCharacterDataOfElement(tag).get());
            } else if (isNamed(child, "status")) {
                std::string status = utf8Of(TQXMLCharacterDataOfElement(child));
                size_t space = status.find(' ');
                // Looks at the first digit of the code, which follows the first space: in
                // "HTTP/1.1 200 OK" the space is at 8 and the digit at 9. Any 2xx counts; a text
                // without a space does not.
                if (space != std::string::npos && space + 1 < status.size() && status[space + 1] == '2')
                    exists = true;
            } else {
                NSLog(NS("Unexpected propstat element: %@"), nameOf(child));
            }
        }
    }
    if (!sawPropstat) {
        NSLog(NS("No propstat element found for path '%@' of propfind of %@"), reference, requestURL);
        return nullptr;
    }
    return TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate_eTag(itemURL, nullptr, exists,
                                                                                            directory, size, date, eTag);
}

}  // namespace

Ref<NSError> TQSDAVBadServerResponseError(NSURL* url) {
    return NSError::errorWithDomain_code_userInfo(
        NSURLErrorDomain, NSURLErrorBadServerResponse,
        NSDictionary::dictionaryWithPairs({{NSURLErrorFailingURLErrorKey, url},
                                           {NSURLErrorFailingURLStringErrorKey, url->absoluteString()}}));
}

// Compares scheme, host and port first, then the paths. The folder itself counts as lying under
// it, with or without its final slash.
bool TQSDAVURLLiesUnder(NSURL* item, NSURL* folder) {
    // Two missing values are equal, so two URLs without a port match, but a URL that spells out
    // its port does not match one that leaves it off.
    auto same = [](NSObject* a, NSObject* b) { return a == b || (a && b && a->isEqual(b)); };
    if (!same(item->scheme(), folder->scheme()) || !same(item->host(), folder->host()) ||
        !same(item->port(), folder->port()))
        return false;
    std::string folderPath = utf8Of(folder->path());
    std::string itemPath = utf8Of(item->path());
    // Must come before the prefix test: "/dav/../x" begins with "/dav/" and yet leads out of the
    // folder.
    if (hasDotSegment(itemPath))
        return false;
    // The closing slash makes the prefix end at a segment; without it "/dav" would also match
    // "/davother/x".
    if (folderPath.empty() || folderPath.back() != '/')
        folderPath += '/';
    return itemPath.rfind(folderPath, 0) == 0 || itemPath + "/" == folderPath;
}

// Null is returned only when the root element is not a multistatus. An empty array is a valid
// result, so callers must tell the two apart.
Ref<NSArray> TQSFileInfosFromDAVMultistatus(TQXMLDocument* document, NSURL* base, NSURL* requestURL,
                                            Ref<NSError>* outError) {
    TQXMLElement* root = document->rootElement();
    if (!isNamed(root, "multistatus")) {
        NSLog(NS("PROPFIND of %@ did not answer a multistatus document"), requestURL);
        if (outError)
            *outError = TQSDAVBadServerResponseError(requestURL);
        return nullptr;
    }
    auto records = NSMutableArray::array();
    for (NSUInteger index = 0; index < root->childrenCount(); ++index) {
        auto* response = cast<TQXMLElement>(root->childAtIndex(index));
        if (!isNamed(response, "response"))
            continue;
        NSObject* href = response->firstChildNamed(NS("href"));
        Ref<NSMutableString> reference = href ? TQXMLCharacterDataOfElement(href) : nullptr;
        // The href may be a full URL or only a path; resolving it against the base handles both.
        Ref<NSURL> itemURL = reference ? NSURL_Resolving::URLWithString_relativeToURL(reference, base) : nullptr;
        if (!itemURL) {
            NSLog(NS("Unusable href '%@' in propfind of %@"), reference, requestURL);
            continue;
        }
        // Keeps a server's answer from naming items on another host or outside the base folder,
        // which callers would otherwise take for its contents.
        if (!TQSDAVURLLiesUnder(itemURL, base)) {
            NSLog(NS("Ignoring href '%@' outside %@ in propfind"), reference, base);
            continue;
        }
        if (Ref<TQSFileInfo> record = recordOfResponse(response, itemURL, reference, requestURL))
            records->addObject(record);
    }
    if (TQSFileManager::debugLevel() >= 2)
        NSLog(NS("  Found files:\n%@"), records);
    return records;
}
