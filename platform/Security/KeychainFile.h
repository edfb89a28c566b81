#pragma once
// The keychain kept in a file of the application's container, for a desktop without a Secret
// Service: "Library/Keychains/keychain.plist", a binary property list of the items. The folder is
// the user's own with mode 0700 and the file mode 0600; a folder or file that others may enter,
// read or change, that another user owns or that is a symbolic link is refused
// (errSecInvalidKeychain) rather than used. Each change writes a new file beside the old one and
// renames it into place, under a lock that other processes honour too.
#include <string>

#include "platform/Security/KeychainItem.h"

class KeychainFile final : public KeychainStore {
public:
    // The file's path in the current container.
    static std::string path();

    OSStatus find(const KeychainAttributes& conditions, std::vector<KeychainItem>* found) override;
    OSStatus add(const KeychainItem& item) override;
    OSStatus remove(const KeychainAttributes& conditions) override;
};
