#pragma once
// What the frame's views ask of the single-document application controller, which sits above
// this library: each request is sent by name to the shared application controller, and answers
// nothing when no controller answers it.
#include "platform/Foundation/NSURL.h"

class YJIDocumentClass;
class YJIMainViewController;
class TQSDocumentStoreFileItem;

// The application's main view controller.
YJIMainViewController* YJISingleDocumentMainViewController();
// The kind of document stored at the URL.
YJIDocumentClass* YJISingleDocumentClassForURL(NSURL* url);
// Starts the resolution of the document's cloud conflict.
void YJISingleDocumentStartConflictResolution(TQSDocumentStoreFileItem* item);
// The name a sample document takes among the user's documents; null when no controller answers.
Ref<NSString> YJISingleDocumentLocalizedNameForSampleDocumentNamed(NSString* name);
