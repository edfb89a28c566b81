#pragma once
// Reads a whole XML text with libxml2's push parser and reports what it finds, in document
// order, to a target (TQXMLParserTarget). Whitespace-only text is kept or dropped per element
// (TQXMLWhitespaceBehavior), names arrive as interned qualified names, and elements the target
// asks for come back as their exact input bytes. All the work happens in the init operation.
//
// Entities other than the predefined ones are never declared or looked up, external subsets and
// entities are never loaded and no network access is made; such references fail the parse.
//
// The library's own bounds on depth and text length are lifted: our stored files may carry long
// notes and attachments inline. A caller reading a document from another program (the
// pasteboard, a server's answer) asks for the input limits below instead.
#include <memory>

#include "foundation/Base/TQObject.h"
#include "foundation/XML/TQXMLParserTarget.h"
#include "foundation/XML/TQXMLWhitespaceBehavior.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSStringEncoding.h"

// Elements nested deeper, or a text, attribute value or processing instruction longer (in UTF-8
// bytes), fail a parse that holds the input limits: the bounds libxml2 keeps by default.
inline constexpr NSUInteger TQXMLInputMaximumDepth = 256;
inline constexpr NSUInteger TQXMLInputMaximumTextLength = 10000000;

class TQXMLParser : public TQObject {
    VORN_DECLARE_CLASS(TQXMLParser)
public:
    TQXMLParser();
    ~TQXMLParser() override;

    // Whether the next parse holds the input limits; off unless asked for.
    void setHoldsInputLimits(bool holds) { _holdsInputLimits = holds; }

    // Parses the data, reporting to the target (none: nothing is reported). Without a behaviour
    // object every element takes its enclosing element's behaviour; the default is the outermost.
    // False with the error when the document is not well-formed; reports already made stay made.
    [[nodiscard]] bool initWithData_whitespaceBehavior_defaultWhitespaceBehavior_target_error(
        NSData* data, TQXMLWhitespaceBehavior* whitespaceBehavior, TQXMLWhitespaceBehaviorType defaultBehavior,
        TQXMLParserTarget* target, Ref<NSError>* outError);

    // The encoding a byte-order mark names, which decides over the declaration; else the declared
    // encoding, UTF-8 when none is declared or the platform does not know it.
    NSStringEncoding encoding() const { return _encoding; }
    // "1.0" when none or an empty one is declared.
    NSString* versionString() const { return _versionString; }
    // 1 for "yes", 0 for "no", negative without a standalone declaration.
    int8_t standalone() const { return _standalone; }
    NSArray* loadWarnings() const { return _loadWarnings; }
    // Elements started and not yet ended, while parsing; 0 otherwise.
    NSUInteger elementDepth() const;

    struct State;

private:
    NSStringEncoding _encoding = NSUTF8StringEncoding;
    Ref<NSString> _versionString;
    int8_t _standalone = -1;
    Ref<NSArray> _loadWarnings;
    bool _holdsInputLimits = false;
    std::unique_ptr<State> _state;
};
