/*
 * Carries raw bytes through to the output, together with a qualified name and an identifier. Only
 * the bytes are written, exactly as held, with no quoting or check; the name and identifier count
 * in comparison and debug output.
 */
#include "foundation/XML/TQXMLUnparsedElement.h"

#include "foundation/XML/TQXMLBuffer.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQXMLUnparsedElement, TQObject)

TQXMLUnparsedElement::TQXMLUnparsedElement(TQXMLQName* qname, NSString* identifier, NSData* data)
    : _qname(qname),
      _identifier(identifier ? Ref<NSString>(cast<NSString>(identifier->copy())) : nullptr),
      _data(data ? Ref<NSData>(cast<NSData>(data->copy())) : NSData::data()) {}

bool TQXMLUnparsedElement::isEqual(NSObject* other) {
    if (other == this)
        return true;
    auto* unparsed = cast<TQXMLUnparsedElement>(other);
    // _data needs no null test because the constructor puts an empty NSData in place of null;
    // _qname has no such default and must not be null.
    if (!unparsed || !_qname->isEqualToQName(unparsed->_qname) || !_data->isEqualToData(unparsed->_data))
        return false;
    // Two missing identifiers are equal through the pointer test.
    return _identifier == unparsed->_identifier || (_identifier && _identifier->isEqual(unparsed->_identifier));
}

Ref<NSMutableDictionary> TQXMLUnparsedElement::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    dictionary->setObject_forKey(_qname, NS("qname"));
    dictionary->setValue_forKey(_identifier, NS("identifier"));
    dictionary->setObject_forKey(_data, NS("data"));
    return dictionary;
}

bool TQXMLUnparsedElement::appendXML_withParentWhiteSpaceBehavior_document_level_error(
    TQXMLBuffer* xml, TQXMLWhitespaceBehaviorType, TQXMLDocument*, unsigned, Ref<NSError>*) {
    xml->append(_data->bytes(), _data->byteVector().size());
    return true;
}
