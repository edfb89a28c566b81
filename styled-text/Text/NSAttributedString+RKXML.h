#pragma once
// Styled text as XML: a "text" element of paragraphs ("p", one per line, its terminator left
// out) made of runs ("run") that hold the run's style relative to the base style ("style") and
// its literal content ("lit": the characters, or one attachment or link "cell"). Reading joins
// the paragraphs with "\n" and accepts "styled-text" for "text".
#include "platform/Foundation/NSAttributedString.h"
#include "styled-text/Text/Attachments/RKAttachmentArchiveContext.h"

class RKStyle;
class TQXMLCursor;
class TQXMLDocument;

// What reading does with the runs' styles.
enum RKStyleUnarchiveBehavior : int {
    // Keep them; a plain attributed string then loses the style bookkeeping keys.
    RKStyleUnarchiveKeepStyles = 0,
    // Every run takes the base style's attributes.
    RKStyleUnarchiveDiscardStyles = 1,
    // Keep them and the bookkeeping keys.
    RKStyleUnarchiveKeepStylesAndBookkeeping = 2,
};

struct NSAttributedString_RKXML {
    static void appendXML_baseStyle_attachmentArchiveContext(NSAttributedString* self, TQXMLDocument* document,
                                                             RKStyle* baseStyle,
                                                             const RKAttachmentArchiveWritingContext* context);
};

struct NSMutableAttributedString_RKXML {
    // Whether the cursor's next child is a "text" or "styled-text" element.
    static bool canCreateFromNextChildXML(TQXMLCursor* cursor);
    // Opens that child, reads it and closes it; null when the next child is not one.
    static Ref<NSMutableAttributedString> newFromNextChildXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
        TQXMLCursor* cursor, RKStyle* baseStyle, const RKAttachmentArchiveReadingContext* context,
        RKStyleUnarchiveBehavior behavior);
    static Ref<NSMutableAttributedString> newFromNextChildXML_baseStyle_attachmentArchiveContext_discardStyles(
        TQXMLCursor* cursor, RKStyle* baseStyle, const RKAttachmentArchiveReadingContext* context, bool discardStyles) {
        return newFromNextChildXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
            cursor, baseStyle, context, discardStyles ? RKStyleUnarchiveDiscardStyles : RKStyleUnarchiveKeepStyles);
    }
    // The cursor inside an open "text" element.
    static Ref<NSMutableAttributedString> initFromXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
        TQXMLCursor* cursor, RKStyle* baseStyle, const RKAttachmentArchiveReadingContext* context,
        RKStyleUnarchiveBehavior behavior);
    static Ref<NSMutableAttributedString> initFromXML_baseStyle_attachmentArchiveContext_discardStyles(
        TQXMLCursor* cursor, RKStyle* baseStyle, const RKAttachmentArchiveReadingContext* context, bool discardStyles) {
        return initFromXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
            cursor, baseStyle, context, discardStyles ? RKStyleUnarchiveDiscardStyles : RKStyleUnarchiveKeepStyles);
    }
    static bool shouldRemoveStyleTextAttributesAfterUnarchiving() { return true; }
    // The reading itself, into the string given; the bookkeeping keys are left to the caller.
    static void readTextElement(NSMutableAttributedString* into, TQXMLCursor* cursor, RKStyle* baseStyle,
                                const RKAttachmentArchiveReadingContext* context, bool discardStyles);
};
