#pragma once
// The display copy of stored text: what the text carries as its own attributes (links,
// underlines that skip the spaces between words, attachments, superscripts and subscripts) put
// in the terms the line layout draws. Attachments and superscripts become run delegates that
// reserve their room; a superscript run becomes one U+FFFC standing for a smaller line drawn in
// its place, so past it the copy's indexes no longer match the stored text's.
#include "platform/Foundation/NSAttributedString.h"

// Keys that only display copies hold: the CTLine drawn in place of a run, and the point added to
// the run's position before it is drawn.
inline constexpr NSString* YJICTLineAttachmentAttributeName = NS("YJICTLineAttachment");
inline constexpr NSString* YJICTLineAttachmentOffsetAttributeName = NS("YJICTLineAttachmentOffset");

// Superscript levels beyond this are taken as this many.
inline constexpr int32_t YJIMaximumSuperscriptLevel = 1000;

// Null when no run needs a change (the caller lays out the text it holds); otherwise a new
// immutable copy. Link runs take the link attributes when some are given.
Ref<NSAttributedString> YJICreateTransformedAttributedString(NSAttributedString* string, NSDictionary* linkAttributes);
