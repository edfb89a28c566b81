/*
 * Builds, checks and splits the file names that carry a transaction's date, sources and
 * destination, and wraps a parsed name in an object. Parsing first tries a single-pass split of
 * well-formed names and hands the rest to a general parse, which also words the errors. Building
 * checks the identifiers and the date before joining them, and sorts the sources of a join. An
 * object is made only from a name that parses, so its comparisons can rely on the date string
 * being set. In test mode, process-wide counters replace random identifiers and the clock.
 */
#include "sync/XMLData/XMLTransaction.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "file-store/TQSURLFunctions.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "foundation/XML/TQXMLIdentifier.h"
#include "platform/Foundation/Class.h"
#include "sync/XMLData/XMLDataErrors.h"

VORN_DEFINE_CLASS(XMLTransaction, TQObject)

namespace {

constexpr NSUInteger MaximumZipNameLength = 255;
// 2112-08-15 00:00:00 UTC.
constexpr NSTimeInterval TestModeFirstTransactionDate = 3522355200.0;

NSString* const DateSeparator = NS("=");
NSString* const IdentifierSeparator = NS("+");

// Neither separator is among these characters, so an identifier that passes cannot be mistaken for
// two when a name is split.
bool isIdentifierCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
}

// The description is localized here; the suggestion is used as given, so callers pass it already
// localized and formatted.
void fillError(Ref<NSError>* outError, NSInteger code, NSString* description, NSString* suggestion) {
    KZFillError(outError, XMLDataErrorDomain, code,
                {{NSLocalizedDescriptionKey, XMLDataLocalizedString(description)},
                 {NSLocalizedRecoverySuggestionErrorKey, suggestion}});
}

void fillUnreadable(Ref<NSError>* outError, NSString* suggestion) {
    fillError(outError, XMLDataErrorUnreadableDocument, NS("Unable to read document."), suggestion);
}

template <class... Args>
Ref<NSString> localizedFormat(NSString* format, const Args&... arguments) {
    // The format is looked up before the arguments go in, so the lookup key is the constant text
    // and not the finished sentence.
    return NSString::stringWithFormat(XMLDataLocalizedString(format), arguments...);
}

Ref<NSString> stemOfName(NSString* fileName) {
    Ref<NSString> extension = TQSPathExtension(fileName);
    if (extension->length() == 0)
        return fileName;
    // The extra 1 removes the dot: "a=b+c.zip" has 9 characters, less 3 and 1 leaves the first 5,
    // "a=b+c".
    return fileName->substringToIndex(fileName->length() - extension->length() - 1);
}

// What a transaction name may hold: identifier characters, the digits of the date and the two
// separators.
bool fitsNameGrammar(NSString* stem) {
    // Only the characters are checked, not their order or number; an empty stem passes, and the
    // parse that follows judges the structure.
    for (char16_t c : stem->characters())
        if (!isIdentifierCharacter(c) && c != u'+' && c != u'=')
            return false;
    return true;
}

// The common case, a well-formed name of grammar characters with an ASCII extension, split in
// one pass over its characters; false leaves every other name, and every failure with its
// error, to the general parse.
bool parseWellFormedName(std::u16string_view name, XMLTransactionNameParts* parts) {
    // The last dot starts the extension, but a dot at index 0 does not: ".zip" is all stem, and
    // its dot then fails the character check below.
    size_t dot = name.rfind(u'.');
    bool hasExtension = dot != std::u16string_view::npos && dot != 0;
    std::u16string_view stem = hasExtension ? name.substr(0, dot) : name;
    std::u16string_view extension = hasExtension ? name.substr(dot + 1) : std::u16string_view();
    for (char16_t c : extension)
        if (c >= 0x80 || c == u'/')
            return false;
    // Setting bit 0x20 lower-cases an ASCII letter, so "ZIP" and "Zip" match too. The loop above
    // has already refused non-ASCII characters, so nothing but the two cases of each letter can
    // match.
    bool isZip = extension.size() == 3 && (extension[0] | 0x20) == u'z' && (extension[1] | 0x20) == u'i' &&
                 (extension[2] | 0x20) == u'p';
    // Grammar characters are ASCII, so the length counts UTF-8 bytes too.
    if (isZip && name.size() > MaximumZipNameLength)
        return false;
    for (char16_t c : stem)
        if (!isIdentifierCharacter(c) && c != u'+' && c != u'=')
            return false;
    size_t separator = stem.find(u'=');
    if (separator == std::u16string_view::npos)
        return false;
    // A second date separator is left to the general parse, which has its own message for it.
    std::u16string_view rest = stem.substr(separator + 1);
    if (rest.find(u'=') != std::u16string_view::npos)
        return false;
    std::vector<std::u16string_view> components;
    // When no plus is left, substr with npos takes the whole remainder. An empty piece between two
    // separators is kept, while a trailing one adds nothing: "a++b" gives "a", "" and "b", but
    // "a+b+" gives "a" and "b". The loop in XMLTransactionParseFileName splits the same way, and
    // the two must stay in step.
    while (!rest.empty()) {
        size_t plus = rest.find(u'+');
        components.push_back(rest.substr(0, plus));
        rest = plus == std::u16string_view::npos ? std::u16string_view() : rest.substr(plus + 1);
    }
    if (components.size() < 2)
        return false;
    // The last component is the destination and the ones before it are sources:
    // "20240105093000=k1+k2+k3.zip" has sources k1 and k2 and destination k3.
    std::u16string_view destination = components.back();
    components.pop_back();
    if (std::find(components.begin(), components.end(), destination) != components.end())
        return false;
    std::vector<id> sources;
    sources.reserve(components.size());
    for (std::u16string_view source : components)
        sources.emplace_back(make<NSString>(source));
    std::u16string_view date = stem.substr(0, separator);
    // The parts are written only after the last check, so a false return leaves them untouched for
    // the general parse.
    parts->isRoot = date == XMLTransactionRootDateString->characters();
    parts->sourceIdentifiers = make<NSArray>(std::move(sources));
    parts->destinationIdentifier = make<NSString>(destination);
    parts->dateString = make<NSString>(date);
    return true;
}

// The old-format check runs first because it fills its own, more specific error; the given
// suggestion is used only when that check does not apply. The result is false either way, so
// callers can return it directly.
bool failParse(NSString* fileName, Ref<NSError>* outError, NSString* suggestion) {
    if (XMLTransactionCheckOldFormatFileName(fileName, outError))
        return false;
    fillUnreadable(outError, suggestion);
    return false;
}

}  // namespace

bool XMLTransaction::isTestMode() {
    // The presence of the variable is enough, even with an empty value. The static is set at the
    // first call, so later changes to the environment have no effect.
    static const bool testMode = std::getenv("TEST_TOOL") != nullptr;
    return testMode;
}

Ref<NSString> XMLTransaction::createTransactionIdentifier() {
    // The atomic increment hands each caller a different number, also across threads. This counter
    // is separate from the one in transactionDate, so making identifiers does not move the dates.
    static std::atomic<int32_t> counter{0};
    if (isTestMode())
        return NSString::stringWithFormat(NS("ut%d"), counter.fetch_add(1));
    return TQXMLCreateRandomIdentifier();
}

Ref<NSDate> XMLTransaction::transactionDate() {
    static std::atomic<int32_t> counter{0};
    // The first call adds 0 and the next 1000 seconds, so successive dates differ even in a string
    // that holds whole seconds.
    if (isTestMode())
        return NSDate::dateWithTimeIntervalSinceReferenceDate(TestModeFirstTransactionDate +
                                                              1000.0 * counter.fetch_add(1));
    return NSDate::date();
}

Ref<NSString> XMLTransaction::stringForTransactionDate(NSDate* date) { return vornixSyncTransactionDateString(date); }

Ref<NSString> XMLTransaction::transactionFileNameForSourceIdentifiers_destinationIdentifier_rootIdentifier_dateString_error(
    NSArray* sourceIdentifiers, NSString* destinationIdentifier, NSString* rootIdentifier, NSString* dateString,
    Ref<NSError>* outError) {
    if (!sourceIdentifiers || sourceIdentifiers->count() == 0) {
        fillUnreadable(outError, XMLDataLocalizedString(NS("No source identifiers given for transaction identifier.")));
        return nullptr;
    }
    // The root may be a source only when it stands alone, so this flag decides both the root check
    // in the loop and the form of the name at the end.
    bool isJoin = sourceIdentifiers->count() > 1;
    for (const id& source : *sourceIdentifiers) {
        auto* identifier = cast<NSString>(source.get());
        if (!XMLTransactionCheckIdentifier(identifier, outError))
            return nullptr;
        // The root identifier is itself checked only after this loop, hence the null test here.
        if (isJoin && rootIdentifier && identifier->isEqualToString(rootIdentifier)) {
            fillUnreadable(outError, NSString::stringWithFormat(NS("Joining transaction specified %@, but one of those "
                                                                   "is the root."),
                                                                sourceIdentifiers));
            return nullptr;
        }
    }
    // The root identifier is checked even when it does not enter the name, because the
    // single-source case below compares the source with it.
    if (!XMLTransactionCheckIdentifier(destinationIdentifier, outError) ||
        !XMLTransactionCheckIdentifier(rootIdentifier, outError))
        return nullptr;
    if (!dateString || dateString->length() != 14) {
        fillError(outError, XMLDataErrorBadTransactionDate, NS("Unrecognized date string for transaction."),
                  localizedFormat(NS("Expected a date string of 14 characters (YYYYMMDDHHMMSS), but got \"%@\"."),
                                  dateString));
        return nullptr;
    }
    // Together with the length test this leaves exactly fourteen ASCII digits, the form in which
    // text order equals time order. Whether the digits name a real day is not examined.
    for (char16_t c : dateString->characters()) {
        if (c < u'0' || c > u'9') {
            fillError(outError, XMLDataErrorBadTransactionDate, NS("Unrecognized date string for transaction."),
                      localizedFormat(NS("Expected a date string containing only digits, but got \"%@\"."), dateString));
            return nullptr;
        }
    }
    if (!isJoin) {
        auto* source = cast<NSString>(sourceIdentifiers->objectAtIndex(0));
        // For the root, the caller's date is still checked above but then replaced by zeros:
        // source r1 and destination d1 give "00000000000000=r1+d1.zip".
        NSString* date = source->isEqualToString(rootIdentifier) ? XMLTransactionRootDateString : dateString;
        return NSString::stringWithFormat(NS("%@=%@+%@.zip"), date, source, destinationIdentifier);
    }
    // Sorting makes the name independent of the caller's order: k2, k1 and k1, k2 both give
    // "...=k1+k2+k3.zip" for destination k3.
    Ref<NSArray> sorted =
        sourceIdentifiers->sortedArrayUsingComparator([](NSObject* a, NSObject* b) {
            return cast<NSString>(a)->compare(cast<NSString>(b));
        });
    return NSString::stringWithFormat(NS("%@=%@+%@.zip"), dateString, sorted->componentsJoinedByString(IdentifierSeparator),
                                      destinationIdentifier);
}

Ref<NSString> XMLTransaction::destinationIdentifierForTransactionFileName(NSString* fileName) {
    XMLTransactionNameParts parts;
    // The null error pointer drops the reason, so callers learn only that the name did not parse.
    return XMLTransactionParseFileName(fileName, &parts, nullptr) ? parts.destinationIdentifier : nullptr;
}

Ref<NSURL> XMLTransaction::urlForTransactionNamed_relativeToDocumentURL(NSString* fileName, NSURL* documentURL) {
    // Slashes and colons are not left as they are, so a slash in the name cannot split it into
    // further path components.
    Ref<NSString> encoded = NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(fileName, false,
                                                                                                   false, false);
    return TQSURLWithChildComponent(documentURL, encoded);
}

Ref<XMLTransaction> XMLTransaction::initWithFileInfo_error(TQSFileInfo* fileInfo, Ref<NSError>* outError) {
    XMLTransactionNameParts parts;
    // Parsing comes before construction, so no half-filled object is ever returned. A null record
    // gives null without touching the error.
    if (!fileInfo || !XMLTransactionParseFileName(fileInfo->name(), &parts, outError))
        return nullptr;
    auto transaction = make<XMLTransaction>();
    transaction->_fileInfo = fileInfo;
    transaction->_fileName = cast<NSString>(fileInfo->name()->copy());
    transaction->_isRoot = parts.isRoot;
    transaction->_sourceIdentifiers = parts.sourceIdentifiers;
    transaction->_destinationIdentifier = parts.destinationIdentifier;
    transaction->_dateString = parts.dateString;
    return transaction;
}

Ref<NSURL> XMLTransaction::urlRelativeToDocumentURL(NSURL* documentURL) {
    return urlForTransactionNamed_relativeToDocumentURL(_fileName, documentURL);
}

NSComparisonResult XMLTransaction::compareByDateString(XMLTransaction* other) const {
    // With dates of fourteen digits, comparing the text orders by time, and a root's zeros sort
    // before any real date.
    return _dateString->compare(other->_dateString);
}

NSComparisonResult XMLTransaction::compareByDateStringAndFileName(XMLTransaction* other) const {
    NSComparisonResult byDate = compareByDateString(other);
    return byDate != NSOrderedSame ? byDate : _fileName->compare(other->_fileName);
}

Ref<NSString> XMLTransaction::shortDescription() {
    return NSString::stringWithFormat(NS("<%s:%p %@>"), objectClass()->name().c_str(), static_cast<const void*>(this), _fileName);
}

Ref<NSString> XMLTransaction::descriptionWithLocale_indent(NSObject*, NSUInteger) { return shortDescription(); }

bool XMLTransactionParseFileName(NSString* fileName, XMLTransactionNameParts* parts, Ref<NSError>* outError) {
    if (!fileName) {
        fillUnreadable(outError, localizedFormat(NS("Unrecognizable transaction file name \"%@\"."), fileName));
        return false;
    }
    // This settles well-formed names without an error object; whatever it refuses is examined
    // again from the start below.
    if (parseWellFormedName(fileName->characters(), parts))
        return true;
    Ref<NSString> stem = stemOfName(fileName);
    // Only zip names are held to the length and character rules. Names with other extensions go
    // on, so that an old name such as "a:b.xml" reaches failParse and gets its upgrade message
    // instead of a general one.
    if (TQSPathExtension(fileName)->caseInsensitiveCompare(NS("zip")) == NSOrderedSame &&
        (fileName->UTF8String().size() > MaximumZipNameLength || !fitsNameGrammar(stem))) {
        fillUnreadable(outError, localizedFormat(NS("Unrecognizable transaction file name \"%@\"."), fileName));
        return false;
    }
    NSRange separator = stem->rangeOfString(DateSeparator);
    // "a:b.xml" ends here for lack of a date separator. "root=a:b.xml" gets past, with "root"
    // taken as the date, and fails further down because "a:b" is a single component; both reach
    // the old-format check.
    if (separator.location == static_cast<NSUInteger>(NSNotFound))
        return failParse(fileName, outError,
                         localizedFormat(NS("Unrecognizable transaction file name \"%@\"; should contain a date "
                                            "separator of \"%@\"."),
                                         fileName, DateSeparator));
    Ref<NSString> dateString = stem->substringToIndex(separator.location);
    Ref<NSString> rest = stem->substringFromIndex(separator.location + 1);
    if (rest->rangeOfString(DateSeparator).location != static_cast<NSUInteger>(NSNotFound)) {
        fillUnreadable(outError, localizedFormat(NS("Unrecognizable transaction file name \"%@\"; should contain only "
                                                    "one date separator of \"%@\"."),
                                                 fileName, DateSeparator));
        return false;
    }
    Ref<NSMutableArray> components = NSMutableArray::array();
    std::u16string_view text = rest->characters();
    while (!text.empty()) {
        size_t plus = text.find(u'+');
        components->addObject(NSString::stringWithUTF16(std::u16string(text.substr(0, plus))));
        text = plus == std::u16string_view::npos ? std::u16string_view() : text.substr(plus + 1);
    }
    if (components->count() < 2)
        return failParse(fileName, outError,
                         localizedFormat(NS("Unrecognizable transaction file name \"%@\"."), fileName));
    NSUInteger last = components->count() - 1;
    Ref<NSString> destination = cast<NSString>(components->objectAtIndex(last));
    // The range starts at 0 and has length last, so it holds everything except the destination.
    Ref<NSArray> sources = components->subarrayWithRange(NSMakeRange(0, last));
    if (sources->containsObject(destination))
        return failParse(fileName, outError,
                         localizedFormat(NS("Transaction has identical source and destination identifiers \"%@\"."),
                                         fileName));
    parts->isRoot = dateString->isEqualToString(XMLTransactionRootDateString);
    parts->sourceIdentifiers = sources;
    parts->destinationIdentifier = destination;
    parts->dateString = dateString;
    return true;
}

bool XMLTransactionCheckOldFormatFileName(NSString* fileName, Ref<NSError>* outError) {
    if (!fileName)
        return false;
    // The 5 is the length of "root=". A false result from this function leaves the error unset, so
    // failParse can fill its own.
    Ref<NSString> name = fileName->hasPrefix(NS("root=")) ? fileName->substringFromIndex(5) : Ref<NSString>(fileName);
    // This comparison is case-sensitive, unlike the one for zip: "a:b.XML" is not taken for an old
    // name.
    if (!TQSPathExtension(name)->isEqualToString(NS("xml")))
        return false;
    Ref<NSArray> halves = stemOfName(name)->componentsSeparatedByString(NS(":"));
    // Exactly one colon and two different halves are required, so "a:a.xml" and "a:b:c.xml" are
    // both turned down.
    if (halves->count() != 2 || halves->objectAtIndex(0)->isEqual(halves->objectAtIndex(1)))
        return false;
    fillError(outError, XMLDataErrorOldFormatTransaction, NS("Unable to read document."),
              localizedFormat(NS("Old-format transaction file \"%@\" must be upgraded before opening."), fileName));
    return true;
}

bool XMLTransactionCheckIdentifier(NSString* identifier, Ref<NSError>* outError) {
    if (!identifier) {
        fillUnreadable(outError, localizedFormat(NS("Unrecognizable transaction identifier \"%@\"."), identifier));
        return false;
    }
    // The character loop would refuse a plus sign too; testing for it first gives the message that
    // names the separator.
    if (identifier->rangeOfString(IdentifierSeparator).location != static_cast<NSUInteger>(NSNotFound)) {
        fillUnreadable(outError, localizedFormat(NS("Transaction identifier \"%@\" contains the transaction identifier "
                                                    "separator."),
                                                 identifier));
        return false;
    }
    // The loop stops at the first character that does not fit, and the message quotes it. An empty
    // identifier has none and passes.
    for (char16_t c : identifier->characters()) {
        if (!isIdentifierCharacter(c)) {
            fillUnreadable(outError, localizedFormat(NS("Transaction identifier \"%@\" contains the character \"%C\" "
                                                        "which is not allowed."),
                                                     identifier, static_cast<unichar>(c)));
            return false;
        }
    }
    return true;
}
