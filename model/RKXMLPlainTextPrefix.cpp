// The preview line of a note, read from its bytes with the streaming reader so that a long note
// is neither parsed into a tree nor read past the literal that gives the preview enough text.
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/XML/TQXMLReader.h"
#include "model/RKXMLText.h"
#include "platform/Foundation/NSLog.h"

namespace {

// Why a reading ended early: the bytes failed to read (the note reads as none), or an element
// the grammar does not place ended it (what was read stands).
enum class Stop { None, Failed, Ended, LongEnough };

class PrefixReader {
public:
    PrefixReader(TQXMLReader* reader, NSUInteger length) : _reader(reader), _length(length) {}

    Ref<NSString> read() {
        Stop stop = readText();
        if (stop == Stop::None)
            stop = readToTheEnd();
        if (stop == Stop::Failed)
            return NSString::string();
        if (stop == Stop::None && _started)
            _state.text->appendString(NS("\n"));
        return _state.text;
    }

private:
    static bool named(TQXMLQName* name, NSString* expected) { return name->name()->isEqualToString(expected); }

    Stop failed(NSString* format, NSObject* argument) {
        NSLog(format, argument);
        return Stop::Failed;
    }
    Stop readerFailed(NSString* format) { return failed(format, toPropertyList(_error)); }

    // Steps to the next child element of the open one; a null name at the end of the element.
    bool next(TQXMLQName** name) { return _reader->findNextElement_error(name, &_error); }

    // Opens the current element, hands each child element to the body until it stops the reading,
    // and closes the element at its end.
    template <class Body>
    Stop readChildren(Body body) {
        if (!_reader->openElement(&_error))
            return readerFailed(NS("Unable to open element %@"));
        for (;;) {
            TQXMLQName* name = nullptr;
            if (!next(&name))
                return readerFailed(NS("Unable to find next element %@"));
            if (!name)
                break;
            if (Stop stop = body(name); stop != Stop::None)
                return stop;
        }
        return _reader->closeElement(&_error) ? Stop::None : readerFailed(NS("Unable to close element %@"));
    }

    Stop readText() {
        return readChildren([this](TQXMLQName* name) {
            if (!named(name, RKXMLParagraphElementName)) {
                NSLog(NS("Unknown element name %@"), name->name());
                return Stop::Ended;
            }
            if (_started)
                _state.text->appendString(NS("\n"));
            _started = true;
            return readParagraph();
        });
    }

    // A note read whole must be well-formed to the end, as the full reader requires.
    Stop readToTheEnd() {
        TQXMLQName* name = nullptr;
        if (!next(&name))
            return readerFailed(NS("Unable to find next element %@"));
        return name ? failed(NS("Unknown element name %@"), name->name()) : Stop::None;
    }

    Stop readParagraph() {
        return readChildren([this](TQXMLQName* name) {
            if (!named(name, RKXMLRunElementName)) {
                NSLog(NS("%@"), name->name());
                return _reader->skipCurrentElement(&_error) ? Stop::None
                                                            : readerFailed(NS("Unable to find next element %@"));
            }
            _state.link = nullptr;
            return readRun();
        });
    }

    Stop readRun() {
        return readChildren([this](TQXMLQName* name) {
            if (named(name, RKXMLStyleElementName))
                return readStyle();
            if (!named(name, RKXMLLiteralElementName)) {
                NSLog(NS("Unknown element name %@"), name->name());
                return Stop::Ended;
            }
            Ref<NSString> literal;
            if (!_reader->copyStringContentsToEndOfElement_error(&literal, &_error))
                return readerFailed(NS("Unable to copy literal string: %@"));
            RKXMLAppendRunText(&_state, literal ? literal.get() : NS(""));
            return _state.text->length() > _length ? Stop::LongEnough : Stop::None;
        });
    }

    Stop readStyle() {
        static TQXMLQName* const keyName = make<TQXMLQName>(NS(""), RKXMLKeyAttributeName).leakRef();
        return readChildren([this](TQXMLQName* name) {
            Ref<NSString> key;
            Ref<NSError> attributeError;
            if (named(name, RKXMLValueElementName) &&
                !_reader->copyValueOfAttribute_named_error(&key, keyName, &attributeError)) {
                // A value whose key cannot be read is passed over like any other style value.
                NSLog(NS("Unable to attribute key: %@"), toPropertyList(attributeError));
                key = nullptr;
            }
            if (!key || !key->isEqualToString(RKXMLLinkStyleKey))
                return _reader->skipCurrentElement(&_error)
                           ? Stop::None
                           : readerFailed(NS("Unable to skip non-link attribute value: %@"));
            Ref<NSString> link;
            if (!_reader->copyStringContentsToEndOfElement_error(&link, &_error))
                return readerFailed(NS("Unable to copy link string: %@"));
            if (link && link->length() > 0)
                _state.link = link;
            return Stop::None;
        });
    }

    TQXMLReader* _reader;
    NSUInteger _length;
    RKXMLReadingState _state;
    bool _started = false;
    Ref<NSError> _error;
};

}  // namespace

Ref<NSString> RKXMLPlainTextPrefixOfNoteData(NSData* noteData, NSUInteger length) {
    auto reader = make<TQXMLReader>();
    Ref<NSError> error;
    if (!noteData || !reader->initWithData_error(noteData, &error)) {
        NSLog(NS("Unable to read XML data: %@"), toPropertyList(error));
        return NSString::string();
    }
    TQXMLQName* top = reader->elementQName();
    if (!top || !top->name()->isEqualToString(RKXMLTextElementName)) {
        NSLog(NS("Unknown top level element %@"), top ? top->name() : nullptr);
        return NSString::string();
    }
    return PrefixReader(reader, length).read();
}
