#pragma once
// Names and notes that come from outside the application (a link, a paste, a captured reminder
// or a delegated calendar item), made of what a transaction carries, so that the cache, the
// transaction's zip and every device read the same text:
// - no control character below U+0020: a name turns a tab or a line break into one space, a note
//   keeps tabs and keeps line breaks as line feeds (a carriage return and line feed become one);
//   every other such character is dropped;
// - a lone surrogate, U+FFFE and U+FFFF become U+FFFD;
// - a bidirectional embedding, override or isolate stays only with its closing character (within
//   the same line of a note); one left open or closing nothing is dropped, so it cannot turn
//   round the text displayed after it.
// Text already in a document is not passed through here: it opens and syncs as it was written.
#include "platform/Foundation/NSString.h"

// Null for null text.
Ref<NSString> TQMNameFromOutsideText(NSString* text);
Ref<NSString> TQMNoteFromOutsideText(NSString* text);
