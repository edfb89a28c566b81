#pragma once
// The class-level state of the previews, shared by their source files: the immutable map from
// preview file URL to a decoded image (or the empty marker), the placeholder images by key, and
// the concurrent queue that loads and writes preview files. The two maps are main-thread only.
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSDictionary.h"

namespace vorn_previews {

// Null until the first rescan.
NSDictionary* previewCache();
void setPreviewCache(NSDictionary* cache);
// Made on first use.
NSMutableDictionary* placeholderCache();
void dropCaches();
// "com.tarvelworks.TarvelUI.YJIDocumentPreview.cache", concurrent, made once.
dispatch_queue_t previewQueue();

}  // namespace vorn_previews
