/*
 * Tests what a document item, a group item and the filter promise to the code that shows them:
 * display dates, sort order, file types, cloud state and change notices. Most items are made
 * without a store, straight from a path and a date, so their state changes only through the calls
 * in the test. The filter test uses a real folder and store instead. Change notices are recorded
 * through key-value observing and compared as whole lists, so an extra notice fails a test just as
 * a missing one does.
 */
#include <gtest/gtest.h>

#include "file-store/DocumentStore/TQSDocumentStoreFilter.h"
#include "file-store/DocumentStore/TQSDocumentStoreGroupItem.h"
#include "file-store/DocumentStore/TestSupport/DocumentStoreFixture.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSMetadataItem.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/VirtualClock.h"

using namespace document_store_test;

namespace {

// Reads the fields in the current calendar, as displayStringForDate does, so the expected days
// hold in whatever time zone the tests run.
Ref<NSDate> localDate(NSInteger year, NSInteger month, NSInteger day, NSInteger hour, NSInteger minute) {
    auto components = make<NSDateComponents>();
    components->setYear(year);
    components->setMonth(month);
    components->setDay(day);
    components->setHour(hour);
    components->setMinute(minute);
    return NSCalendar::currentCalendar()->dateFromComponents(components.get());
}

// The path need not exist: several tests pass made-up ones such as "/d/Plan.vdoc", where only the
// name and date matter.
Ref<TQSDocumentStoreFileItem> makeItem(const std::string& path, NSDate* date) {
    auto item = make<TQSDocumentStoreFileItem>();
    EXPECT_TRUE(item->initWithDocumentStore_fileURL_date(nullptr, NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()).get(), date));
    return item;
}

// Keeps key paths in the order they arrive, so comparing the list checks the order of the notices
// as well as which ones came.
class KeyNotices : public NSObject {
public:
    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject*, NSDictionary*, void*) override {
        notices.push_back(keyPath->UTF8String());
    }
    std::vector<std::string> notices;
};

// Gets the name through key-value coding, so it works on whatever kind of item the filter passes
// in. A value that isn't a string counts as no match.
class NameStartsWith : public NSPredicate {
public:
    explicit NameStartsWith(NSString* prefix) : _prefix(prefix) {}
    PredicateTruth truthWithObject(NSObject* object) override {
        id value = object->valueForKey(NS("name"));
        auto* name = cast<NSString>(value.get());
        return name && name->hasPrefix(_prefix.get()) ? PredicateTruth::True : PredicateTruth::False;
    }

private:
    Ref<NSString> _prefix;
};

class DocumentStoreItemTest : public testing::Test {
protected:
    void SetUp() override { useDocumentTypes(); }
    vorn_test::TemporaryFolder folder{"document-store-item"};
};

}  // namespace

TEST_F(DocumentStoreItemTest, DisplayStringNamesTodayAndYesterdayAndOtherwiseTheFullDate) {
    // Fixes the current time at 10:30 on 15 March 2026; the cases below are chosen around that
    // day.
    VirtualClock clock(localDate(2026, 3, 15, 10, 30)->timeIntervalSinceReferenceDate());
    EXPECT_EQ(TQSDocumentStoreItem::displayStringForDate(nullptr)->UTF8String(), "");
    // The cases sit on both sides of midnight. 23:59 on the 14th is only 10 hours 31 minutes back
    // yet is "Yesterday", while 23:59 on the 13th and 0:00 on the 16th get the full date.
    struct Case {
        Ref<NSDate> date;
        const char* prefix;
        const char* contains;
    } cases[] = {
        {localDate(2026, 3, 15, 0, 0), "Today, ", "12:00"},
        {localDate(2026, 3, 15, 23, 59), "Today, ", "11:59"},
        {localDate(2026, 3, 14, 23, 59), "Yesterday, ", "11:59"},
        {localDate(2026, 3, 14, 0, 0), "Yesterday, ", "12:00"},
        {localDate(2026, 3, 13, 23, 59), "", "2026"},
        {localDate(2026, 3, 16, 0, 0), "", "2026"},
    };
    for (const Case& c : cases) {
        std::string text = TQSDocumentStoreItem::displayStringForDate(c.date.get())->UTF8String();
        // rfind from position 0 can match only at the start of the text. An empty prefix matches
        // any text, which is why those cases need the extra checks below.
        EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << text;
        EXPECT_NE(text.find(c.contains), std::string::npos) << text;
        if (!*c.prefix) {
            EXPECT_EQ(text.find("Today"), std::string::npos) << text;
            EXPECT_EQ(text.find("Yesterday"), std::string::npos) << text;
            EXPECT_EQ(text.find("11:59"), std::string::npos) << "no time for another day: " << text;
        }
    }
}

TEST_F(DocumentStoreItemTest, ItemsOrderByDateThenBaseNameThenHigherCounterThenURL) {
    Ref<NSDate> day = NSDate::dateWithTimeIntervalSince1970(1400000000);
    Ref<NSDate> later = NSDate::dateWithTimeIntervalSince1970(1400000100);
    // Ascending means the first item is listed first. The later date wins, so Zebra precedes
    // Apple. On equal dates the base name decides without regard to case, then the higher counter
    // goes first: "Plan 10" before "Plan 2", and "Plan 1" before plain "Plan". Names that differ
    // only in case are settled by the URL, "Plan" before "plan".
    struct Case {
        const char* first;
        NSDate* firstDate;
        const char* second;
        NSDate* secondDate;
        NSComparisonResult order;
    } cases[] = {
        {"/d/Plan 10.vdoc", day.get(), "/d/Plan 2.vdoc", day.get(), NSOrderedAscending},
        {"/d/Plan.vdoc", day.get(), "/d/Plan 1.vdoc", day.get(), NSOrderedDescending},
        {"/d/Zebra.vdoc", later.get(), "/d/Apple.vdoc", day.get(), NSOrderedAscending},
        {"/d/apple.vdoc", day.get(), "/d/Banana.vdoc", day.get(), NSOrderedAscending},
        {"/d/Plan.vdoc", day.get(), "/d/plan.vdoc", day.get(), NSOrderedAscending},
        {"/d/plan.vdoc", day.get(), "/d/Plan.vdoc", day.get(), NSOrderedDescending},
    };
    for (const Case& c : cases) {
        auto first = makeItem(c.first, c.firstDate);
        auto second = makeItem(c.second, c.secondDate);
        EXPECT_EQ(first->compare(second.get()), c.order) << c.first << " against " << c.second;
    }
}

// The file is never written, so its type can come only from the extension, and there is no data to
// mail although the mail file name is still known.
TEST_F(DocumentStoreItemTest, ItemOfAFileThatCannotBeReadIsTypedByItsExtension) {
    auto item = makeItem(folder.path("missing.vdoc"), nullptr);
    EXPECT_EQ(item->fileType()->UTF8String(), "com.example.vdoc");
    EXPECT_EQ(item->name()->UTF8String(), "missing");
    EXPECT_EQ(item->emailFilename()->UTF8String(), "missing.vdoc");
    EXPECT_FALSE(item->emailData());
    // Without a URL there is nothing to describe, so setting up the item must fail.
    auto none = make<TQSDocumentStoreFileItem>();
    EXPECT_FALSE(none->initWithDocumentStore_fileURL_date(nullptr, nullptr, nullptr));
}

// Takes one item through local, cloud, downloading, downloaded and local again. The recorded
// notices are cleared between steps, so each list holds the changes of one update only.
TEST_F(DocumentStoreItemTest, CloudUpdatesWriteOnlyTheFlagsThatChangeAndNoticeAFinishedDownload) {
    writeFile(folder.path("a.vdoc"));
    auto item = makeItem(folder.path("a.vdoc"), NSDate::dateWithTimeIntervalSince1970(1400000000).get());
    auto notices = make<KeyNotices>();
    const char* keys[] = {"isUbiquitous", "hasUnresolvedConflicts", "isDownloaded", "isDownloading", "isUploaded",
                          "isUploading", "percentDownloaded", "percentUploaded", "date"};
    for (const char* key : keys)
        item->addObserver_forKeyPath_options_context(notices.get(), NSString::stringWithUTF8String(key).get(), NSKeyValueObservingOptionNew, nullptr);
    int finished = 0;
    auto observer = make<NSObject>();
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer.get(), [&](NSNotification*) { ++finished; }, TQSDocumentStoreFileItemFinishedDownloadingNotification, nullptr);

    // Without a metadata item the item is in the cloud and otherwise as a local file.
    item->_updateUbiquitousItemWithMetadataItem_modificationDate(nullptr, nullptr);
    EXPECT_EQ(notices->notices, (std::vector<std::string>{"date", "isUbiquitous"}));
    EXPECT_TRUE(item->isUbiquitous() && item->isDownloaded() && item->isUploaded() && !item->hasUnresolvedConflicts());
    EXPECT_EQ(item->percentDownloaded(), 100);

    Ref<NSDate> changed = NSDate::dateWithTimeIntervalSince1970(1500000000);
    // The upload and conflict keys are left out on purpose: the update must bring no notice for
    // them.
    auto downloading = make<NSMetadataItem>(NSDictionary::dictionaryWithPairs({
        {NSMetadataItemFSContentChangeDateKey, changed},
        {NSMetadataUbiquitousItemIsDownloadedKey, NSNumber::numberWithBool(false)},
        {NSMetadataUbiquitousItemIsDownloadingKey, NSNumber::numberWithBool(true)},
        {NSMetadataUbiquitousItemPercentDownloadedKey, NSNumber::numberWithDouble(40)},
    }));
    notices->notices.clear();
    // Set here so that the end of the download can be seen to clear it.
    item->setDownloadRequested(true);
    // The date passed is the current time, but the metadata's own content change date must win, as
    // the check of the item's date shows.
    item->_updateUbiquitousItemWithMetadataItem_modificationDate(downloading.get(), NSDate::date().get());
    EXPECT_EQ(notices->notices, (std::vector<std::string>{"date", "isDownloaded", "isDownloading", "percentDownloaded"}));
    EXPECT_TRUE(item->date()->isEqualToDate(changed.get()));
    EXPECT_EQ(item->percentDownloaded(), 40);
    EXPECT_EQ(finished, 0);

    notices->notices.clear();
    // No metadata means fully downloaded, so progress goes from 40 back to 100 and the end of the
    // download is announced once. The date passed equals the one held, so "date" is missing from
    // the list.
    item->_updateUbiquitousItemWithMetadataItem_modificationDate(nullptr, changed.get());
    EXPECT_EQ(notices->notices, (std::vector<std::string>{"isDownloaded", "isDownloading", "percentDownloaded"}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(item->downloadRequested());

    notices->notices.clear();
    // The transfer flags already match those of a local file, so leaving the cloud changes a
    // single key.
    item->_updateLocalItemWithModificationDate(changed.get());
    EXPECT_EQ(notices->notices, (std::vector<std::string>{"isUbiquitous"}));

    // The block holds a reference to the local counter, so it must be unregistered before this
    // test returns.
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
    for (const char* key : keys)
        item->removeObserver_forKeyPath(notices.get(), NSString::stringWithUTF8String(key).get());
}

TEST_F(DocumentStoreItemTest, GroupDateIsItsLatestMembersAndNoneWhenEmpty) {
    auto group = make<TQSDocumentStoreGroupItem>(nullptr);
    EXPECT_FALSE(group->date());
    // A group that was never given members and one given an empty set must both have no date.
    group->setFileItems(NSSet::set().get());
    EXPECT_FALSE(group->date());
    auto early = makeItem("/d/a.vdoc", NSDate::dateWithTimeIntervalSince1970(1400000000).get());
    auto late = makeItem("/d/b.vdoc", NSDate::dateWithTimeIntervalSince1970(1500000000).get());
    group->setFileItems(NSSet::setWithObjects({early, late}).get());
    // The group takes the later of 1400000000 and 1500000000, whatever order the set yields its
    // members in.
    EXPECT_EQ(group->date()->timeIntervalSince1970(), 1500000000);
    EXPECT_TRUE(group->isReady()) << "its documents are ready";
    EXPECT_TRUE(group->isDownloaded());
}

TEST_F(DocumentStoreItemTest, FilterFollowsTheStoreAndNoticesOnlyRealChanges) {
    std::string documents = folder.path("Documents");
    writeFile(documents + "/Alpha.vdoc");
    writeFile(documents + "/Beta.vdoc");
    RecordingDelegate delegate;
    auto store = makeStore(documents, &delegate);
    auto filter = make<TQSDocumentStoreFilter>(store.get());
    EXPECT_EQ(filter->filteredTopLevelItems()->count(), 2u);

    auto notices = make<KeyNotices>();
    filter->addObserver_forKeyPath_options_context(notices.get(), NS("filteredTopLevelItems"), NSKeyValueObservingOptionNew, nullptr);
    // Neither call is a real change: the first sets the predicate already in place, the second a
    // set with equal contents. Both must pass without a notice.
    filter->setFilterPredicate(filter->filterPredicate());
    filter->setUnfilteredTopLevelItems(NSSet::setWithSet(filter->unfilteredTopLevelItems()).get());
    EXPECT_TRUE(notices->notices.empty());

    auto alphaOnly = make<NameStartsWith>(NS("Al"));
    // Alpha passes and Beta drops out, which gives the first notice.
    filter->setFilterPredicate(alphaOnly.get());
    ASSERT_EQ(filter->filteredTopLevelItems()->count(), 1u);
    EXPECT_EQ(cast<TQSDocumentStoreFileItem>(filter->filteredTopLevelItems()->anyObject())->name()->UTF8String(), "Alpha");

    // The new file reaches the filter through the store: the unfiltered items go from 2 to 3 and
    // the filtered ones from 1 to 2, as Almond also starts with "Al".
    writeFile(documents + "/Almond.vdoc");
    ASSERT_TRUE(settle(store.get()));
    EXPECT_EQ(filter->unfilteredTopLevelItems()->count(), 3u);
    EXPECT_EQ(filter->filteredTopLevelItems()->count(), 2u);
    // The list was not cleared since the observer was added: one notice is from the predicate, one
    // from Almond.
    EXPECT_EQ(notices->notices.size(), 2u);
    filter->removeObserver_forKeyPath(notices.get(), NS("filteredTopLevelItems"));
}
