#pragma once
// Reading the reply to a PROPFIND: the responses of a multistatus document become file records.
// The reply is outside input: a record is kept only when its href names, on the base's scheme,
// host and port, the base itself or something under it, with no "." or ".." segment that could
// lead elsewhere once the server resolves it; other hrefs are logged and dropped.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSURL.h"

class TQXMLDocument;

// The records of the document's responses, in reply order, their hrefs resolved against the
// base; null with a bad-server-response error for the requested URL when the root element is
// not "multistatus".
Ref<NSArray> TQSFileInfosFromDAVMultistatus(TQXMLDocument* document, NSURL* base, NSURL* requestURL,
                                            Ref<NSError>* outError);
// Whether the item is the folder or lies under it on the same server, without dot segments.
bool TQSDAVURLLiesUnder(NSURL* item, NSURL* folder);
// The URL-loading error for a reply that answers nothing usable, carrying the URL.
Ref<NSError> TQSDAVBadServerResponseError(NSURL* url);
