#pragma once
// One result of a metadata query: a file or package of the simulated cloud with its attributes,
// read when the query found or last saw it change. Predicates read the attributes as keys.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSURL.h"

inline constexpr NSString* NSMetadataItemFSNameKey = NS("kMDItemFSName");
inline constexpr NSString* NSMetadataItemDisplayNameKey = NS("kMDItemDisplayName");
inline constexpr NSString* NSMetadataItemURLKey = NS("kMDItemURL");
inline constexpr NSString* NSMetadataItemPathKey = NS("kMDItemPath");
inline constexpr NSString* NSMetadataItemFSSizeKey = NS("kMDItemFSSize");
inline constexpr NSString* NSMetadataItemFSCreationDateKey = NS("kMDItemFSCreationDate");
inline constexpr NSString* NSMetadataItemFSContentChangeDateKey = NS("kMDItemFSContentChangeDate");
inline constexpr NSString* NSMetadataUbiquitousItemHasUnresolvedConflictsKey = NS("NSMetadataUbiquitousItemHasUnresolvedConflictsKey");
inline constexpr NSString* NSMetadataUbiquitousItemIsDownloadedKey = NS("NSMetadataUbiquitousItemIsDownloadedKey");
inline constexpr NSString* NSMetadataUbiquitousItemIsDownloadingKey = NS("NSMetadataUbiquitousItemIsDownloadingKey");
inline constexpr NSString* NSMetadataUbiquitousItemIsUploadedKey = NS("NSMetadataUbiquitousItemIsUploadedKey");
inline constexpr NSString* NSMetadataUbiquitousItemIsUploadingKey = NS("NSMetadataUbiquitousItemIsUploadingKey");
inline constexpr NSString* NSMetadataUbiquitousItemPercentDownloadedKey = NS("NSMetadataUbiquitousItemPercentDownloadedKey");
inline constexpr NSString* NSMetadataUbiquitousItemPercentUploadedKey = NS("NSMetadataUbiquitousItemPercentUploadedKey");

class NSMetadataItem : public NSObject {
    VORN_DECLARE_CLASS(NSMetadataItem)
public:
    // The item at the path as it is now; null when nothing is there.
    [[nodiscard]] static Ref<NSMetadataItem> itemAtPath(const std::string& path);
    explicit NSMetadataItem(Ref<NSDictionary> attributes) : _attributes(std::move(attributes)) {}

    NSObject* valueForAttribute(NSString* key) const { return _attributes->objectForKey(key); }
    Ref<NSDictionary> valuesForAttributes(NSArray* keys) const;
    Ref<NSArray> attributes() const { return _attributes->allKeys(); }
    // Attributes by name, for predicates and key paths.
    id valueForKey(NSString* key) override { return valueForAttribute(key); }

private:
    Ref<NSDictionary> _attributes;
};
