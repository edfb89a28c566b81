#pragma once
// The process's coordinated accesses to files: a claim to read or write items, granted once no
// earlier claim of another coordinator conflicts with it. Two claims conflict when one writes and
// their items are the same or one lies inside the other; readers share. Claims are granted in the
// order they came, so a writer is not starved by a stream of readers.
#include <string>
#include <vector>

namespace FileAccessClaims {

struct Item {
    std::string path;
    bool writing;
};

class Claim {
public:
    // Blocks until granted. The owner's own earlier claims never conflict (nested coordination).
    Claim(const void* owner, std::vector<Item> items);
    ~Claim();
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

private:
    unsigned long long _serial;
};

}  // namespace FileAccessClaims
