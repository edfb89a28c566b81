#pragma once
// The text attribute keys of the text system. Each one's text is its name, but for the font
// descriptor's.
#include "platform/Foundation/NSString.h"

// The WJTextAttachment that a U+FFFC character stands for.
inline constexpr NSString* WJAttachmentAttributeName = NS("WJAttachmentAttributeName");
// The colour behind a run.
inline constexpr NSString* WJBackgroundColorAttributeName = NS("WJBackgroundColorAttributeName");
// The link of a run.
inline constexpr NSString* WJLinkAttributeName = NS("WJLinkAttributeName");
// The style and colour of the line struck through a run.
inline constexpr NSString* WJStrikethroughStyleAttributeName = NS("WJStrikethroughStyleAttributeName");
inline constexpr NSString* WJStrikethroughColorAttributeName = NS("WJStrikethroughColorAttributeName");
// The WJFontDescriptor of a run.
inline constexpr NSString* WJFontDescriptorAttributeName = NS("WJFontDescriptor");
