#pragma once
// Puts an item that was written whole under a temporary name in place of the item at its final
// URL, so that the final name always holds the old item or the new one. On a WebDAV server the
// old item is first copied aside and the new one moved over it in one request; elsewhere the old
// item is moved aside first. A move that fails brings the old item back under its name and leaves
// the new one under its temporary name; the aside copy is deleted once the new item is in place.
#include "file-store/TQSFileManager.h"

// The affix of temporary upload names.
inline constexpr NSString* YJIWriteInProgressAffix = NS("-write-in-progress-");

// The URL with the affix and a new random identifier added to its last name; a trailing "/"
// stays.
Ref<NSURL> YJIURLWithTemporaryAffix(NSURL* url, NSString* affix);

[[nodiscard]] bool YJIReplaceRemoteItem(TQSFileManager* manager, NSURL* temporaryURL, NSURL* finalURL,
                                        Ref<NSError>* outError);
