/*
 * Prepares libxml2 for the process and turns its failures into NSError objects. The errors built
 * here share one domain, code and description, so the failure reason and the libxml_ entries are
 * what tells them apart. The set-up has to come before a parse, because it replaces the library's
 * process-wide entity loader.
 */
#include "foundation/XML/TQXMLLibxml.h"

#include <libxml/parser.h>

#include <mutex>

#include "foundation/Base/TQErrors.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/XMLStartTagScanner.h"

namespace {

// A null input tells the library that the entity could not be loaded.
xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

NSString* warningDescription() { return NS("Warning encountered while loading XML."); }

Ref<NSString> stringFromLibxml(const char* text) {
    // Missing text and text that cannot be converted both give an empty string, so the
    // dictionaries get an object in either case.
    Ref<NSString> string = text ? NSString::stringWithUTF8String(text) : nullptr;
    return string ? string : NSString::string();
}

}  // namespace

void TQXMLLibxmlSetUp() {
    static std::once_flag once;
    // Threads that arrive during the first call wait until it has finished, so none goes on to
    // parse with the default loader.
    std::call_once(once, [] {
        xmlCheckVersion(20708);
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
    });
}

Ref<NSError> TQXMLCreateLibxmlError(const xmlError* error) {
    // Null means that there is nothing to report, so callers must test the answer before treating
    // it as a failure.
    if (!error)
        return nullptr;
    // Older releases report an invalid namespace name as a parser warning, current ones as a
    // namespace error; either way the document is well-formed and the report is dropped.
    if (error->code == XML_WAR_NS_URI && (error->domain == XML_FROM_PARSER || error->domain == XML_FROM_NAMESPACE))
        return nullptr;
    auto userInfo = NSMutableDictionary::dictionary();
    userInfo->setObject_forKey(NSNumber::numberWithInt(error->domain), NS("libxml_domain"));
    userInfo->setObject_forKey(NSNumber::numberWithInt(error->code), NS("libxml_code"));
    userInfo->setObject_forKey(stringFromLibxml(error->message), NSLocalizedFailureReasonErrorKey);
    userInfo->setObject_forKey(warningDescription(), NSLocalizedDescriptionKey);
    // The line number goes in only together with a file name.
    if (error->file) {
        userInfo->setObject_forKey(stringFromLibxml(error->file), NS("libxml_file"));
        userInfo->setObject_forKey(NSNumber::numberWithInt(error->line), NS("libxml_file_line"));
    }
    // The two arrays run in parallel: the string at index i is stored under the key at index i.
    const char* extraStrings[] = {error->str1, error->str2, error->str3};
    NSString* extraStringKeys[] = {NS("libxml_str1"), NS("libxml_str2"), NS("libxml_str3")};
    for (size_t i = 0; i < 3; ++i) {
        if (extraStrings[i])
            userInfo->setObject_forKey(stringFromLibxml(extraStrings[i]), extraStringKeys[i]);
    }
    // Zero counts as absent, so a missing entry cannot be told from a recorded 0.
    if (error->int1)
        userInfo->setObject_forKey(NSNumber::numberWithInt(error->int1), NS("libxml_int1"));
    if (error->int2)
        userInfo->setObject_forKey(NSNumber::numberWithInt(error->int2), NS("libxml_int2"));
    return NSError::errorWithDomain_code_userInfo(TQErrorDomain, 9, userInfo);
}

Ref<NSError> TQXMLCreateFailureWithoutLibxmlError(NSString* reason) {
    return NSError::errorWithDomain_code_userInfo(
        TQErrorDomain, 9,
        NSDictionary::dictionaryWithPairs(
            {{NSLocalizedDescriptionKey, warningDescription()}, {NSLocalizedFailureReasonErrorKey, reason}}));
}

Ref<NSError> TQXMLCreateDeclarationRefusal() {
    return TQXMLCreateFailureWithoutLibxmlError(
        NS("The document declares entities or attribute lists, which are not accepted."));
}

Ref<NSError> TQXMLCreateTooManyAttributesError() {
    return TQXMLCreateFailureWithoutLibxmlError(NSString::stringWithFormat(
        NS("A start tag of the document holds more than %u attributes."), XMLMaximumAttributesPerTag));
}

NSStringEncoding TQXMLByteOrderMarkEncoding(std::string_view start) {
    if (start.starts_with("\xEF\xBB\xBF"))
        return NSUTF8StringEncoding;
    // Both byte orders give the same answer; the order itself is not reported.
    if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF"))
        return NSUTF16StringEncoding;
    return 0;
}
