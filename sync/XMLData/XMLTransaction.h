#pragma once
// One transaction file of a document folder, known from its name alone:
//   date "=" source ("+" source)* "+" destination "." extension
// The date is the save's YYYYMMDDHHMMSS in UTC, or fourteen zeros for a root file, whose only
// source is the document's root identifier. Immutable once made.
#include "file-store/TQSFileInfo.h"
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSURL.h"

inline constexpr NSString* XMLTransactionRootDateString = NS("00000000000000");

class XMLTransaction : public TQObject {
    VORN_DECLARE_CLASS(XMLTransaction)
public:
    // With the environment variable "TEST_TOOL" present (read once), identifiers are "ut0",
    // "ut1", ... and join dates step 1000 s from 2112-08-15 00:00:00 UTC, so runs repeat.
    static bool isTestMode();
    static Ref<NSString> createTransactionIdentifier();
    static Ref<NSDate> transactionDate();
    static Ref<NSString> stringForTransactionDate(NSDate* date);

    // The name for a new transaction; null with an error when an identifier or the date string
    // does not fit the grammar, or a join names the root.
    static Ref<NSString> transactionFileNameForSourceIdentifiers_destinationIdentifier_rootIdentifier_dateString_error(
        NSArray* sourceIdentifiers, NSString* destinationIdentifier, NSString* rootIdentifier, NSString* dateString,
        Ref<NSError>* outError);
    // Null when the name does not parse.
    static Ref<NSString> destinationIdentifierForTransactionFileName(NSString* fileName);
    static Ref<NSURL> urlForTransactionNamed_relativeToDocumentURL(NSString* fileName, NSURL* documentURL);

    // Null with the parse error when the record's name is no transaction name.
    static Ref<XMLTransaction> initWithFileInfo_error(TQSFileInfo* fileInfo, Ref<NSError>* outError);

    TQSFileInfo* fileInfo() const { return _fileInfo; }
    NSString* fileName() const { return _fileName; }
    bool isRoot() const { return _isRoot; }
    NSArray* sourceIdentifiers() const { return _sourceIdentifiers; }
    NSString* destinationIdentifier() const { return _destinationIdentifier; }
    NSString* dateString() const { return _dateString; }

    Ref<NSURL> urlRelativeToDocumentURL(NSURL* documentURL);
    NSComparisonResult compareByDateString(XMLTransaction* other) const;
    // Equal date strings (two saves in one second) are ordered by file name.
    NSComparisonResult compareByDateStringAndFileName(XMLTransaction* other) const;

    Ref<NSString> shortDescription() override;
    Ref<NSString> descriptionWithLocale_indent(NSObject* locale, NSUInteger level) override;

private:
    Ref<TQSFileInfo> _fileInfo;
    Ref<NSString> _fileName;
    bool _isRoot = false;
    Ref<NSArray> _sourceIdentifiers;
    Ref<NSString> _destinationIdentifier;
    Ref<NSString> _dateString;
};

struct XMLTransactionNameParts {
    bool isRoot = false;
    Ref<NSArray> sourceIdentifiers;
    Ref<NSString> destinationIdentifier;
    Ref<NSString> dateString;
};

// Names come from folder listings of other devices and servers: a ".zip" name longer than 255
// UTF-8 bytes, or with a character that no transaction name holds, is refused as unrecognizable.
// Other names are split without checking their characters.
[[nodiscard]] bool XMLTransactionParseFileName(NSString* fileName, XMLTransactionNameParts* parts,
                                               Ref<NSError>* outError);
// True, with error 5, for a name of the earlier store's format ("root=a:b.xml" or "a:b.xml").
[[nodiscard]] bool XMLTransactionCheckOldFormatFileName(NSString* fileName, Ref<NSError>* outError);
// Null fails; an empty identifier passes; otherwise only a-z, A-Z, 0-9, "-" and "_".
[[nodiscard]] bool XMLTransactionCheckIdentifier(NSString* identifier, Ref<NSError>* outError);
