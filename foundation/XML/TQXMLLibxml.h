#pragma once
// What the parser and the pull reader share about libxml2: its one-time set-up and the
// conversion of its error records into the foundation library's errors.
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <string_view>

#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSStringEncoding.h"

// Checks the library's version and installs an external-entity loader that refuses everything:
// documents arrive from servers, other devices and the pasteboard, and none of them may make
// this process read a local file or the network. Runs once per process.
void TQXMLLibxmlSetUp();

// Code 9 in the foundation domain with the library's domain, code, message and position; null
// for the library's warning that a namespace name is not a valid URI.
Ref<NSError> TQXMLCreateLibxmlError(const xmlError* error);

// An error of the same form for a failure the library reported without an error record.
Ref<NSError> TQXMLCreateFailureWithoutLibxmlError(NSString* reason);

// Declarations of entities and attribute lists in a document type are refused: none of our
// formats uses them, and with the library's limits lifted for long texts and deep documents an
// entity can expand exponentially with the declarations (in attribute values whatever the
// options say), and declared default attributes add to every tag. The handler's entityDecl and
// attributeDecl call Refuse with the callback's context as each declaration ends, before anything
// declared can be used; Refuse stops the parser.
template <void (*Refuse)(void* context)>
void TQXMLRefuseDeclarations(xmlSAXHandler* handler) {
    handler->entityDecl = [](void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
        Refuse(context);
    };
    handler->attributeDecl = [](void* context, const xmlChar*, const xmlChar*, int, int, const xmlChar*,
                                xmlEnumerationPtr values) {
        xmlFreeEnumeration(values);
        Refuse(context);
    };
}

// The error for a document refused that way.
Ref<NSError> TQXMLCreateDeclarationRefusal();

// The error for a document with a start tag of more attributes than XMLStartTagScanner lets by.
Ref<NSError> TQXMLCreateTooManyAttributesError();

// The encoding named by a byte-order mark at the start of the bytes: UTF-8 or UTF-16 (either
// order), or 0 without one. A document with a mark is in that encoding whatever its declaration
// says, so the parser and the reader then tell the library to ignore the declaration.
NSStringEncoding TQXMLByteOrderMarkEncoding(std::string_view start);
