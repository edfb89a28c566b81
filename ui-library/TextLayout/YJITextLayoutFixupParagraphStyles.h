#pragma once
// Makes every paragraph carry one paragraph style: where the style changes inside a paragraph,
// the style at its last character (before the terminator) takes the whole paragraph. Paragraphs
// with no style anywhere are left without one.
#include "platform/Foundation/NSAttributedString.h"

void YJITextLayoutFixupParagraphStyles(NSMutableAttributedString* string);
