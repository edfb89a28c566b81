/*
 * Checks how transaction file names are built, parsed, compared and turned into URLs, without a
 * sync run. A name has the shape date=source+source+destination.zip, and the tables feed one row
 * at a time through the code under test and compare text, flags or error codes. Building and
 * parsing are tested apart, then joined by a round trip. Small helpers turn C++ literals into the
 * Foundation objects the calls need, so rows stay readable.
 */
#include "sync/XMLData/XMLTransaction.h"

#include <gtest/gtest.h>

#include "sync/XMLData/XMLDataErrors.h"

namespace {

// A null string becomes "(null)", so a name that was unexpectedly refused shows up as a failed
// comparison instead of a null dereference.
std::string transactionText(NSString* string) { return string ? string->UTF8String() : "(null)"; }

// Keeps the order given, so the tests can pass unsorted sources and see whether the code sorts
// them.
Ref<NSArray> identifiers(std::initializer_list<const char*> names) {
    Ref<NSMutableArray> array = NSMutableArray::array();
    for (const char* name : names)
        array->addObject(NSString::stringWithUTF8String(name));
    return array;
}

// Parses a name through the file info a folder listing would supply. The URL's last part, x.zip,
// differs from the name on purpose of the checks below: the identifiers, date and file name they
// expect can come only from the name argument.
Ref<XMLTransaction> transactionNamed(NSString* name, Ref<NSError>* outError = nullptr) {
    Ref<NSURL> url = NSURL::fileURLWithPath(NS("/tmp/doc/x.zip"));
    return XMLTransaction::initWithFileInfo_error(
        TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate(url, name, true, false, 0, nullptr),
        outError);
}

// A single source equal to the root identifier gives a root name, whose date is fourteen zeros
// whatever date was passed. Several sources are sorted with capitals first: zeta, alpha, Beta
// becomes Beta+alpha+zeta, where an order ignoring case would put alpha first. An empty
// destination is accepted here, while a null one is refused in the next test.
TEST(XMLTransactionNameTest, MakingNames) {
    struct Case {
        std::initializer_list<const char*> sources;
        const char* destination;
        const char* dateString;
        const char* expected;
    } cases[] = {
        {{"root1"}, "abc", "20120517101112", "00000000000000=root1+abc.zip"},
        {{"prev"}, "abc", "20120517101112", "20120517101112=prev+abc.zip"},
        {{"zeta", "alpha", "Beta"}, "abc", "20120517101112", "20120517101112=Beta+alpha+zeta+abc.zip"},
        {{"prev"}, "", "20120517101112", "20120517101112=prev+.zip"},
    };
    for (const Case& test : cases) {
        Ref<NSError> error;
        Ref<NSString> name =
            XMLTransaction::transactionFileNameForSourceIdentifiers_destinationIdentifier_rootIdentifier_dateString_error(
                identifiers(test.sources), NSString::stringWithUTF8String(test.destination), NS("root1"),
                NSString::stringWithUTF8String(test.dateString), &error);
        EXPECT_EQ(transactionText(name), test.expected) << (error ? transactionText(error->description()) : "");
    }
}

// The root may be a source only on its own, so "a" with "r" is refused. Both date rows use the
// root as source, which shows that the date is checked even though a root name would replace it
// with zeros: one has 13 characters, the other has 14 but ends in a letter.
TEST(XMLTransactionNameTest, RefusedNames) {
    struct Case {
        std::initializer_list<const char*> sources;
        // Pointers rather than C strings, so that a row can pass null.
        NSString* destination;
        NSString* root;
        NSString* dateString;
        NSInteger code;
        const char* suggestion;
    } cases[] = {
        {{}, NS("d"), NS("r"), NS("20120517101112"), 7, "No source identifiers given"},
        {{"a", "r"}, NS("d"), NS("r"), NS("20120517101112"), 7, "one of those is the root"},
        {{"a+b"}, NS("d"), NS("r"), NS("20120517101112"), 7, "contains the transaction identifier separator"},
        {{"a"}, NS("d=x"), NS("r"), NS("20120517101112"), 7, "contains the character \"=\" which is not allowed"},
        {{"a"}, nullptr, NS("r"), NS("20120517101112"), 7, "Unrecognizable transaction identifier"},
        {{"a"}, NS("d"), nullptr, NS("20120517101112"), 7, "Unrecognizable transaction identifier"},
        {{"r"}, NS("d"), NS("r"), NS("2012051710111"), 9, "14 characters"},
        {{"r"}, NS("d"), NS("r"), NS("2012051710111x"), 9, "only digits"},
    };
    for (const Case& test : cases) {
        Ref<NSError> error;
        Ref<NSString> name =
            XMLTransaction::transactionFileNameForSourceIdentifiers_destinationIdentifier_rootIdentifier_dateString_error(
                identifiers(test.sources), test.destination, test.root, test.dateString, &error);
        EXPECT_FALSE(name) << transactionText(name);
        // Has to stop the test, since the lines below dereference the error.
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->domain()->isEqualToString(XMLDataErrorDomain));
        EXPECT_EQ(error->code(), test.code) << test.suggestion;
        // Most rows share code 7, so only the suggestion text tells which rule refused the name.
        EXPECT_NE(transactionText(error->localizedRecoverySuggestion()).find(test.suggestion), std::string::npos)
            << transactionText(error->localizedRecoverySuggestion());
    }
}

// The last non-empty part is the destination and those before it are sources. An empty part in the
// middle survives as an empty source, so a++c gives "a" and "", joined as "a,", but a trailing
// plus is dropped. The last row shows that a name with another extension may carry a date that is
// not digits.
TEST(XMLTransactionNameTest, ParsingNames) {
    struct Case {
        const char* name;
        bool root;
        const char* sources;
        const char* destination;
        const char* dateString;
    } cases[] = {
        {"00000000000000=r+abc.zip", true, "r", "abc", "00000000000000"},
        {"20120517101112=a+b+c.zip", false, "a,b", "c", "20120517101112"},
        {"20120517101112=a+b+c.ZIP", false, "a,b", "c", "20120517101112"},
        {"20120517101112=a+b+c.other", false, "a,b", "c", "20120517101112"},
        {"20120517101112=a++c.zip", false, "a,", "c", "20120517101112"},
        {"20120517101112=a+c+.zip", false, "a", "c", "20120517101112"},
        {"any date!=a+c.xml", false, "a", "c", "any date!"},
    };
    for (const Case& test : cases) {
        Ref<NSError> error;
        Ref<XMLTransaction> transaction = transactionNamed(NSString::stringWithUTF8String(test.name), &error);
        ASSERT_TRUE(transaction) << test.name << ": " << (error ? transactionText(error->description()) : "");
        EXPECT_EQ(transaction->isRoot(), test.root) << test.name;
        EXPECT_EQ(transactionText(transaction->sourceIdentifiers()->componentsJoinedByString(NS(","))), test.sources) << test.name;
        EXPECT_EQ(transactionText(transaction->destinationIdentifier()), test.destination) << test.name;
        EXPECT_EQ(transactionText(transaction->dateString()), test.dateString) << test.name;
        EXPECT_EQ(transactionText(transaction->fileName()), test.name);
    }
}

TEST(XMLTransactionNameTest, UnparsableNames) {
    // 17 characters before the run of b, 250 in it and 4 for the extension make 271, over the 255
    // accepted below.
    std::string longName = "20120517101112=a+" + std::string(250, 'b') + ".zip";
    struct Case {
        std::string name;
        NSInteger code;
        const char* suggestion;
    } cases[] = {
        {"20120517101112-a+b.zip", 7, "should contain a date separator"},
        {"20120517101112=a=b+c.zip", 7, "should contain only one date separator"},
        {"20120517101112=a.zip", 7, "Unrecognizable transaction file name"},
        {"20120517101112=a+b+a.zip", 7, "identical source and destination"},
        {"root=one:two.xml", 5, "Old-format transaction file \"root=one:two.xml\""},
        {"one:two.xml", 5, "Old-format transaction file"},
        {"one:one.xml", 7, "should contain a date separator"},
        // Listed names come from elsewhere: a zip name outside the grammar never reaches a path.
        {"20120517101112=a+../b.zip", 7, "Unrecognizable transaction file name"},
        {"20120517101112=a+b c.zip", 7, "Unrecognizable transaction file name"},
        {"20120517101112=a+b\xc3\xa9.zip", 7, "Unrecognizable transaction file name"},
        {longName, 7, "Unrecognizable transaction file name"},
    };
    for (const Case& test : cases) {
        Ref<NSString> name = NSString::stringWithUTF8String(test.name);
        Ref<NSError> error;
        EXPECT_FALSE(transactionNamed(name, &error)) << test.name;
        ASSERT_TRUE(error) << test.name;
        EXPECT_EQ(error->code(), test.code) << test.name;
        EXPECT_NE(transactionText(error->localizedRecoverySuggestion()).find(test.suggestion), std::string::npos)
            << test.name << ": " << transactionText(error->localizedRecoverySuggestion());
        // The shortcut that reads only the destination must refuse the same names as the full
        // parse.
        EXPECT_FALSE(XMLTransaction::destinationIdentifierForTransactionFileName(name)) << test.name;
    }
    // 17 + 234 + 4 = 255, the longest zip name shown to parse.
    std::string longest = "20120517101112=a+" + std::string(234, 'b') + ".zip";
    EXPECT_EQ(longest.size(), 255u);
    EXPECT_TRUE(transactionNamed(NSString::stringWithUTF8String(longest)));
}

// Sources go in unsorted and come back sorted. Zz9 stays last although a capital would sort before
// a_1, so the destination takes no part in the sorting.
TEST(XMLTransactionNameTest, MadeNamesParseBack) {
    Ref<NSString> name =
        XMLTransaction::transactionFileNameForSourceIdentifiers_destinationIdentifier_rootIdentifier_dateString_error(
            identifiers({"b-2", "a_1"}), NS("Zz9"), NS("r"), NS("20300101000000"), nullptr);
    Ref<XMLTransaction> transaction = transactionNamed(name);
    ASSERT_TRUE(transaction);
    EXPECT_EQ(transactionText(transaction->sourceIdentifiers()->componentsJoinedByString(NS(","))), "a_1,b-2");
    EXPECT_EQ(transactionText(XMLTransaction::destinationIdentifierForTransactionFileName(name)), "Zz9");
}

TEST(XMLTransactionNameTest, OrderingByDateThenName) {
    Ref<XMLTransaction> b = transactionNamed(NS("20120517101112=r+b.zip"));
    Ref<XMLTransaction> a = transactionNamed(NS("20120517101112=r+a.zip"));
    // One second later, but with a destination that sorts before "a", so the date has to outweigh
    // the identifiers.
    Ref<XMLTransaction> later = transactionNamed(NS("20120517101113=r+0.zip"));
    EXPECT_EQ(a->compareByDateString(b), NSOrderedSame);
    EXPECT_EQ(b->compareByDateStringAndFileName(a), NSOrderedDescending);
    EXPECT_EQ(a->compareByDateStringAndFileName(b), NSOrderedAscending);
    EXPECT_EQ(later->compareByDateStringAndFileName(a), NSOrderedDescending);
}

TEST(XMLTransactionNameTest, URLInsideTheFolder) {
    Ref<NSURL> url = XMLTransaction::urlForTransactionNamed_relativeToDocumentURL(
        NS("20120517101112=a+b.zip"), NSURL::URLWithString(NS("https://host/docs/My%20Tasks.vornix")));
    // The name's = and + are escaped, while the %20 already in the document URL is not escaped
    // again.
    EXPECT_EQ(transactionText(url->absoluteString()), "https://host/docs/My%20Tasks.vornix/20120517101112%3Da%2Bb.zip");
    Ref<XMLTransaction> transaction = transactionNamed(NS("20120517101112=a+b.zip"));
    EXPECT_EQ(transactionText(transaction->shortDescription()).find("<XMLTransaction:"), 0u);
    EXPECT_NE(transactionText(transaction->shortDescription()).find(" 20120517101112=a+b.zip>"), std::string::npos);
}

TEST(XMLTransactionNameTest, NewIdentifiersAndDatesFitNames) {
    Ref<NSString> identifier = XMLTransaction::createTransactionIdentifier();
    EXPECT_TRUE(XMLTransactionCheckIdentifier(identifier, nullptr));
    // A second call must give a different identifier.
    EXPECT_FALSE(identifier->isEqualToString(XMLTransaction::createTransactionIdentifier()));
    // The reference date is the start of 2001 in GMT, so 3600.5 seconds later is 01:00:00 with the
    // half second dropped.
    Ref<NSString> date = XMLTransaction::stringForTransactionDate(NSDate::dateWithTimeIntervalSinceReferenceDate(3600.5));
    EXPECT_EQ(transactionText(date), "20010101010000");
}

}  // namespace
