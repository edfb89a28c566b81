#pragma once
// A setting that travels with the database (entity "Setting"): its primary key is the setting's
// name, so each setting exists once, and its value is a binary property list. Keys never stored
// read as the registered defaults, which the bundles' registrations for this class supply.
#include "model/TQMDatedObject.h"
#include "platform/Foundation/NSPropertyListSerialization.h"

class NSBundle;

class TQMSetting : public TQMDatedObject {
    VORN_DECLARE_CLASS(TQMSetting)
public:
    // Merges the description (a dictionary of key to default) into the registered defaults; a
    // later registration of a key replaces the earlier one.
    static void registerItemName_bundle_description(NSString* itemName, NSBundle* bundle, NSObject* description);
    // A copy of the registered defaults.
    static Ref<NSDictionary> registeredDefaults();
    static id registeredDefaultForKey(NSString* key);

    // The decoded value, or the registered default when nothing is stored.
    id value();
    // Stores the value as binary property-list data; null clears the data.
    void setValue(NSObject* value);
    id valueData();
    // Stores a different value and tells the observers of the setting wrapper.
    void setValueData(NSData* data);

    // Unreadable or unwritable values are logged and read as none.
    static id propertyListForData(NSData* data, NSString* key = nullptr);
    static Ref<NSData> dataForPropertyList_format(NSObject* value, NSPropertyListFormat format,
                                                  NSString* key = nullptr);
};
