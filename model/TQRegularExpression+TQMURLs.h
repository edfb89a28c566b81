#pragma once
// Recognizing URLs typed into notes. The URL expression is the alternation of six patterns:
// "<scheme:...>", "scheme://...", "mailto:" and "message:" addresses, "www." and "ftp." host
// names, and e-mail addresses. The expression itself is offered for callers that want it; the
// note code finds its matches with TQMURLScanner, which answers the same leftmost match the
// expression's backtracking search gives, in time linear in the text, so that a pasted line of
// a megabyte neither stalls nor runs out of the matcher's step budget.
#include "foundation/RegularExpressions/TQRegularExpression.h"
#include "platform/Foundation/NSString.h"

struct TQRegularExpression_TQMURLs {
    // The shared URL expression, made once.
    static TQRegularExpression* urlRegularExpression();
    // A cheap test before a search: "@", "://", or a "." right after "www" or "ftp" in the range.
    static bool mightMatchURLRegularExpression_range(NSString* string, NSRange range);
    // The URL to store for recognized text, or null when the text names none.
    static Ref<NSString> urlStringFromString(NSString* string);
};

// The matches of the URL expression in one range of a string, searched from ever later
// positions (each search starts at or after the previous one). The string is held, not copied.
class TQMURLScanner {
public:
    TQMURLScanner(NSString* string, NSRange range);

    // The first match that starts at or after the location and lies within the range, or
    // {NSNotFound, 0}. Locations must not decrease from one call to the next.
    NSRange nextMatchFromLocation(NSUInteger location);
    // mightMatchURLRegularExpression_range from the location to the end of the range, without
    // looking again at what an earlier call looked at. Locations must not decrease either.
    bool mightMatchFromLocation(NSUInteger location);

private:
    // The end of the run of characters that pass the test starting at a position, remembered so
    // that searches from later starts inside the same run cost nothing.
    struct RunCache {
        NSUInteger start = 0;
        NSUInteger end = 0;
    };
    template <class Test>
    NSUInteger runEnd(RunCache& cache, NSUInteger position, Test test);

    unichar at(NSUInteger position) const;
    bool startsWith(NSUInteger position, std::u16string_view literal) const;
    // Each answers the end of the pattern's match at the position, or NSNotFound.
    NSUInteger angleBracketedMatch(NSUInteger position);
    NSUInteger schemeSlashesMatch(NSUInteger position);
    NSUInteger mailtoMatch(NSUInteger position);
    // "www." host names with a path, query and fragment, or "ftp." ones with name segments.
    NSUInteger hostMatch(NSUInteger position, bool nameSegments);
    NSUInteger emailMatch(NSUInteger position);

    std::u16string_view _text;
    NSUInteger _end;
    RunCache _bracketScheme, _bracketBody, _scheme, _schemeURL, _mailtoURL, _mailtoBracketed, _emailName,
        _emailLabel;
    // The first character from _cueFrom on that the pre-check stops at, or NSNotFound.
    NSUInteger _cueFrom = NSNotFound;
    NSUInteger _cue = NSNotFound;
    // The address part after the last "@" examined, which every start in the same name run shares.
    NSUInteger _emailAt = NSNotFound;
    NSUInteger _emailEnd = NSNotFound;
};

// The first match of the URL expression within the range, or {NSNotFound, 0}.
NSRange TQMRangeOfURLInRange(NSString* string, NSRange range);
