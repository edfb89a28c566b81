/*
 * Finds URLs in running text by hand-written matching and turns recognized text into the URL to
 * store. At each start position the scanner tries the patterns in the order the expression lists
 * them, and the first to succeed decides the match. The character tests at the top mirror the
 * expression's bracket sets, so a change to one needs the same change in the other. The scanner
 * remembers runs it has already measured, so searches over one string gain from sharing a scanner
 * and moving forward.
 */
#include "model/TQRegularExpression+TQMURLs.h"

#include "platform/Foundation/NSMutableString.h"

namespace {

bool isAlphanumeric(unichar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isDigit(unichar c) { return c >= '0' && c <= '9'; }
bool isSchemeCharacter(unichar c) { return isAlphanumeric(c) || c == '-' || c == '+' || c == '.'; }
bool isLabelCharacter(unichar c) { return isAlphanumeric(c) || c == '-'; }
bool isNameCharacter(unichar c) { return isAlphanumeric(c) || c == '_' || c == '.' || c == '+' || c == '-'; }
// The scanner reads 0 outside its range, so 0 must belong to no set.
bool isInSet(unichar c, std::u16string_view set) { return c != 0 && set.find(c) != std::u16string_view::npos; }
bool isURLCharacter(unichar c) { return isAlphanumeric(c) || isInSet(c, u"[]+._;/?:@&=%#~$,*!'(){}-"); }
bool isPathCharacter(unichar c) { return isAlphanumeric(c) || isInSet(c, u"%_.+!*'(){},$;:@&=/~-"); }
bool isBracketedCharacter(unichar c) { return c != '>' && c != ' ' && c != '\t' && c != '\n' && c != '\r'; }

Ref<TQRegularExpression> makeURLExpression() {
    NSString* scheme = NS("[-+.A-Za-z0-9]+:");
    NSString* urlCharacter = NS("[][+.A-Za-z0-9_;/?:@&=%#~$,;*!'(){}-]");
    NSString* hostLabel = NS("[a-zA-Z0-9]([a-zA-Z0-9-])*");
    NSString* port = NS("[0-9]+");
    NSString* pathCharacter = NS("[a-zA-Z0-9%_\\.\\+!*'(){},$;:@&=/~-]");
    NSString* nameCharacter = NS("[a-zA-Z0-9_\\.\\+-]");
    Ref<NSString> patterns[] = {
        NSString::stringWithFormat(NS("<%@[^> \t\n\r]*>"), scheme),
        NSString::stringWithFormat(NS("%@//%@*"), scheme, urlCharacter),
        NSString::stringWithFormat(NS("(mailto|message):((%@+)|(<%@+>))"), urlCharacter, urlCharacter),
        NSString::stringWithFormat(NS("www(\\.%@)+(:%@)?(/%@*)?(\\?%@+)?(#%@+)?"), hostLabel, port, pathCharacter,
                                   pathCharacter, pathCharacter),
        NSString::stringWithFormat(NS("ftp(\\.%@)+(:%@)?(/%@*)*"), hostLabel, port, nameCharacter),
        NSString::stringWithFormat(NS("%@+@%@\\.%@+"), nameCharacter, hostLabel, nameCharacter),
    };
    Ref<NSMutableString> alternation = NSMutableString::string();
    // The first pattern gets no bar before it, since an empty alternative would match everywhere.
    for (const Ref<NSString>& pattern : patterns) {
        if (alternation->length() > 0)
            alternation->appendString(NS("|"));
        alternation->appendString(pattern);
    }
    return TQRegularExpression::initWithString(alternation);
}

// The length of the scheme ("http:") at the start of the text, or 0.
NSUInteger schemeLength(std::u16string_view text) {
    size_t end = 0;
    while (end < text.size() && isSchemeCharacter(text[end]))
        ++end;
    return end > 0 && end < text.size() && text[end] == ':' ? NSUIntegerFromSize(end + 1) : 0;
}

// Only the first argument is folded, so the second must already be lowercase.
bool equalsIgnoringASCIICase(std::u16string_view text, std::u16string_view lowercase) {
    if (text.size() != lowercase.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        unichar c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<unichar>(c + ('a' - 'A')) : c) != lowercase[i])
            return false;
    }
    return true;
}

}  // namespace

TQRegularExpression* TQRegularExpression_TQMURLs::urlRegularExpression() {
    static TQRegularExpression* const expression = makeURLExpression().leakRef();
    return expression;
}

bool TQRegularExpression_TQMURLs::mightMatchURLRegularExpression_range(NSString* string, NSRange range) {
    if (!string)
        return false;
    return TQMURLScanner(string, range).mightMatchFromLocation(range.location);
}

Ref<NSString> TQRegularExpression_TQMURLs::urlStringFromString(NSString* string) {
    if (!string)
        return nullptr;
    std::u16string_view text = string->characters();
    bool bracketed = !text.empty() && text.front() == '<';
    if (bracketed) {
        text.remove_prefix(1);
        if (!text.empty() && text.back() == '>')
            text.remove_suffix(1);
    } else if (!text.empty() && (text.back() == '.' || text.back() == ',' || text.back() == ';')) {
        // Punctuation that ends a sentence is not part of a URL typed in running text.
        text.remove_suffix(1);
    }
    std::u16string url;
    bool addSlashWithoutPath = false;
    if (NSUInteger length = schemeLength(text)) {
        url = text;
        std::u16string_view rest = text.substr(length);
        bool hierarchical = equalsIgnoringASCIICase(text.substr(0, length), u"http:") ||
                            equalsIgnoringASCIICase(text.substr(0, length), u"https:") ||
                            equalsIgnoringASCIICase(text.substr(0, length), u"ftp:");
        addSlashWithoutPath = hierarchical && rest.starts_with(u"//") &&
                              rest.substr(2).find(u'/') == std::u16string_view::npos;
    } else if (text.starts_with(u"www.") || text.starts_with(u"ftp.")) {
        url = text.starts_with(u"www.") ? u"http://" : u"ftp://";
        url += text;
        // The search runs over the text, not over url, whose added scheme already holds slashes.
        addSlashWithoutPath = text.find(u'/') == std::u16string_view::npos;
    } else if (text.find(u'@') != std::u16string_view::npos) {
        url = u"mailto:";
        url += text;
    } else {
        return nullptr;
    }
    if (addSlashWithoutPath)
        url += u'/';
    return NSString::stringWithUTF16(std::move(url));
}

// The end is clamped to the text, so a range that runs past it stops there, and a null string
// leaves nothing to scan.
TQMURLScanner::TQMURLScanner(NSString* string, NSRange range)
    : _text(string ? string->characters() : std::u16string_view()),
      _end(std::min<NSUInteger>(NSMaxRange(range), NSUIntegerFromSize(_text.size()))) {}

// Answering 0 past the range lets the matchers look ahead without a bounds check. Of the character
// tests only isBracketedCharacter accepts 0, and it is used through runEnd, which stops at _end by
// itself.
unichar TQMURLScanner::at(NSUInteger position) const { return position < _end ? _text[position] : 0; }

bool TQMURLScanner::startsWith(NSUInteger position, std::u16string_view literal) const {
    return position + literal.size() <= _end && _text.substr(position, literal.size()) == literal;
}

template <class Test>
NSUInteger TQMURLScanner::runEnd(RunCache& cache, NSUInteger position, Test test) {
    // An empty run answers the position itself, which callers compare with to see that no
    // character passed.
    if (position >= _end || !test(_text[position]))
        return position;
    // A start inside a known run has the same end: once the run from 0 to 4 is measured, a call
    // from 1 returns 4 without reading the text. This holds only while a cache is used with one
    // test.
    if (cache.start <= position && position < cache.end)
        return cache.end;
    NSUInteger end = position;
    while (end < _end && test(_text[end]))
        ++end;
    cache = {position, end};
    return end;
}

NSUInteger TQMURLScanner::angleBracketedMatch(NSUInteger position) {
    NSUInteger schemeEnd = runEnd(_bracketScheme, position + 1, isSchemeCharacter);
    // A ":" is not a scheme character, so the end of the run is the one place it can stand. In
    // "<news:comp.lang>" the scheme ends at 5, the body at 15 and the match at 16.
    if (schemeEnd == position + 1 || at(schemeEnd) != ':')
        return NSNotFound;
    NSUInteger bodyEnd = runEnd(_bracketBody, schemeEnd + 1, isBracketedCharacter);
    return at(bodyEnd) == '>' ? bodyEnd + 1 : NSNotFound;
}

NSUInteger TQMURLScanner::schemeSlashesMatch(NSUInteger position) {
    NSUInteger schemeEnd = runEnd(_scheme, position, isSchemeCharacter);
    if (schemeEnd == position || at(schemeEnd) != ':' || at(schemeEnd + 1) != '/' || at(schemeEnd + 2) != '/')
        return NSNotFound;
    return runEnd(_schemeURL, schemeEnd + 3, isURLCharacter);
}

NSUInteger TQMURLScanner::mailtoMatch(NSUInteger position) {
    NSUInteger start;
    if (startsWith(position, u"mailto:"))
        start = position + 7;
    else if (startsWith(position, u"message:"))
        start = position + 8;
    else
        return NSNotFound;
    // "<" is not a URL character, so the plain and the bracketed form cannot both apply.
    if (isURLCharacter(at(start)))
        return runEnd(_mailtoURL, start, isURLCharacter);
    if (at(start) != '<')
        return NSNotFound;
    // In "mailto:<a>" the run from 8 stops at the ">" at 9, and the match ends at 10. "mailto:<>"
    // fails because the run must not be empty.
    NSUInteger end = runEnd(_mailtoBracketed, start + 1, isURLCharacter);
    return end > start + 1 && at(end) == '>' ? end + 1 : NSNotFound;
}

// Every part after the first label is optional, so a match that gets that far succeeds with the
// greedy choice at each step, and nothing here is scanned again by a later start.
NSUInteger TQMURLScanner::hostMatch(NSUInteger position, bool nameSegments) {
    if (!startsWith(position, nameSegments ? u"ftp" : u"www"))
        return NSNotFound;
    auto skip = [&](NSUInteger from, bool (*test)(unichar)) {
        while (from < _end && test(_text[from]))
            ++from;
        return from;
    };
    NSUInteger end = position + 3;
    bool hasLabel = false;
    while (at(end) == '.' && isAlphanumeric(at(end + 1))) {
        end = skip(end + 1, isLabelCharacter);
        hasLabel = true;
    }
    if (!hasLabel)
        return NSNotFound;
    // A ":" without a digit after it is left outside the match, just as "?" and "#" are below when
    // no path character follows.
    if (at(end) == ':' && isDigit(at(end + 1)))
        end = skip(end + 1, isDigit);
    if (nameSegments) {
        // A segment may be empty, so a "/" is taken even when no name follows it.
        while (at(end) == '/')
            end = skip(end + 1, isNameCharacter);
        return end;
    }
    // A single skip covers the whole path, because "/" is itself a path character.
    if (at(end) == '/')
        end = skip(end + 1, isPathCharacter);
    for (unichar mark : {u'?', u'#'}) {
        if (at(end) == mark && isPathCharacter(at(end + 1)))
            end = skip(end + 1, isPathCharacter);
    }
    return end;
}

NSUInteger TQMURLScanner::emailMatch(NSUInteger position) {
    NSUInteger atSign = runEnd(_emailName, position, isNameCharacter);
    if (atSign == position || at(atSign) != '@')
        return NSNotFound;
    // Starts within one run of name characters reach the same "@", so the answer found for it
    // serves them all. The failure value is stored before the checks below, so a failed address is
    // remembered too.
    if (atSign == _emailAt)
        return _emailEnd;
    _emailAt = atSign;
    _emailEnd = NSNotFound;
    if (isAlphanumeric(at(atSign + 1))) {
        NSUInteger labelEnd = runEnd(_emailLabel, atSign + 1, isLabelCharacter);
        if (at(labelEnd) == '.' && isNameCharacter(at(labelEnd + 1))) {
            NSUInteger end = labelEnd + 1;
            while (end < _end && isNameCharacter(_text[end]))
                ++end;
            _emailEnd = end;
        }
    }
    return _emailEnd;
}

NSRange TQMURLScanner::nextMatchFromLocation(NSUInteger location) {
    // The alternatives in the expression's order: at one start the first that matches wins.
    for (NSUInteger start = location; start < _end; ++start) {
        unichar c = _text[start];
        NSUInteger end = NSNotFound;
        if (c == '<')
            end = angleBracketedMatch(start);
        // A pattern that fails lets the next one try: "mailto:a" fails here for want of slashes
        // and is matched below.
        if (end == NSNotFound && isSchemeCharacter(c))
            end = schemeSlashesMatch(start);
        if (end == NSNotFound && c == 'm')
            end = mailtoMatch(start);
        if (end == NSNotFound && (c == 'w' || c == 'f'))
            end = hostMatch(start, c == 'f');
        if (end == NSNotFound && isNameCharacter(c))
            end = emailMatch(start);
        // A match is never empty, so a caller that goes on from its end makes progress.
        if (end != NSNotFound)
            return NSMakeRange(start, end - start);
    }
    return NSMakeRange(NSNotFound, 0);
}

bool TQMURLScanner::mightMatchFromLocation(NSUInteger location) {
    // Looks again only when the last answer does not cover the location. In "a b@c d" a call from
    // 0 stops at the "@" at 3, and a call from 2 reuses that. A call from 4 searches on and finds
    // nothing, which then also answers for later locations.
    if (_cueFrom == NSNotFound || location < _cueFrom || (_cue != NSNotFound && location > _cue)) {
        _cueFrom = location;
        _cue = NSNotFound;
        for (NSUInteger i = location; i < _end && _cue == NSNotFound; ++i) {
            unichar c = _text[i];
            // A "." counts after "www" or "ftp" even when they lie before the range.
            if (c == '@' || (c == ':' && i + 2 < _end && _text[i + 1] == '/' && _text[i + 2] == '/') ||
                (c == '.' && i >= 3 && (_text.substr(i - 3, 3) == u"www" || _text.substr(i - 3, 3) == u"ftp")))
                _cue = i;
        }
    }
    return _cue != NSNotFound;
}

// The location answered is an index into the whole string, not into the range.
NSRange TQMRangeOfURLInRange(NSString* string, NSRange range) {
    return TQMURLScanner(string, range).nextMatchFromLocation(range.location);
}
