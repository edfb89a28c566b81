#pragma once
// The other applications of the device, as far as the application reaches them: by URL. A
// table says which schemes some application opens (by default the web, mail, telephone, text
// messages and maps; tests and the host configure it), and every URL handed over is kept in a
// journal in the order it went out, for tests to read.
#include <vector>

#include "platform/Foundation/NSURL.h"

class UIOtherApplications {
public:
    static UIOtherApplications& shared();

    // Whether an application opens the URL's scheme (compared without case).
    bool canOpenURL(NSURL* url) const;
    // Hands the URL to the application of its scheme and notes it; false, noting nothing, when
    // there is none.
    bool openURL(NSURL* url);

    // The schemes, lower-case.
    const std::vector<std::string>& schemes() const { return _schemes; }
    void setSchemes(std::vector<std::string> schemes);
    // The URLs opened so far.
    const std::vector<Ref<NSURL>>& journal() const { return _journal; }
    void clearJournal() { _journal.clear(); }
    // The default table and an empty journal.
    void reset();

private:
    UIOtherApplications();

    std::vector<std::string> _schemes;
    std::vector<Ref<NSURL>> _journal;
};
