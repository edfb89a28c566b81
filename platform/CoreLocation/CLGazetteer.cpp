/*
 * Turns property-list records into placemarks and answers lookups by text, address parts or
 * coordinate with linear scans over them. Loading folds the text of each accepted record once,
 * into arrays that share an index with the places; a query is folded the same way, so matching is
 * plain substring search. Text and address lookups try a strict match first and loosen it only
 * when that finds nothing. One process-wide instance is filled on first use unless a caller has
 * set one.
 */
#include "platform/CoreLocation/CLGazetteer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/CoreLocation/CLGeodesy.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/StringSearch.h"

VORN_DEFINE_CLASS(CLGazetteer, NSObject)

namespace {

// Records and queries must be folded with the same options, or the substring searches below would
// miss.
constexpr NSUInteger Folding = NSUInteger(NSCaseInsensitiveSearch) | NSUInteger(NSDiacriticInsensitiveSearch);

using Folded = std::u16string;

// The text as matching sees it: without case or accents.
Folded folded(NSString* text) { return text ? foldUTF16(text->characters(), Folding) : Folded(); }

// The words of folded text: runs between spaces, commas and line ends.
std::vector<Folded> wordsOf(const Folded& text) {
    std::vector<Folded> words;
    size_t start = 0;
    while (start < text.size()) {
        const size_t stop = text.find_first_of(u" ,\t\r\n", start);
        const size_t end = stop == Folded::npos ? text.size() : stop;
        // Two separators in a row leave an empty run, which is dropped: "a, b" gives "a" and "b".
        // Hyphens do not separate, so "saint-germain" stays one word.
        if (end > start)
            words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::vector<Folded> wordsOf(NSString* text) { return wordsOf(folded(text)); }

// Words match as substrings, in whatever order. An empty list matches nothing, so blank text does
// not return the whole gazetteer.
bool containsEveryWord(const Folded& haystack, const std::vector<Folded>& words) {
    if (words.empty())
        return false;
    for (const Folded& word : words)
        if (haystack.find(word) == Folded::npos)
            return false;
    return true;
}

// One ASCII digit is enough, so "sw1a" counts as a number just as "75001" does.
bool holdsDigit(const Folded& word) {
    return std::any_of(word.begin(), word.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Why the record is no place, or null when it is one.
const char* readPlace(NSObject* record, Ref<CLPlacemark>& placemark, Ref<NSString>& searchText) {
    // The two results are set only after the last check, so a rejected record leaves them
    // untouched.
    auto* form = cast<NSDictionary>(record);
    if (!form)
        return "it is no dictionary";
    auto* name = cast<NSString>(form->objectForKey(NS("Name")));
    auto* latitude = cast<NSNumber>(form->objectForKey(NS("Latitude")));
    auto* longitude = cast<NSNumber>(form->objectForKey(NS("Longitude")));
    NSObject* addressValue = form->objectForKey(NS("Address"));
    NSObject* keywordsValue = form->objectForKey(NS("Keywords"));
    auto* address = cast<NSDictionary>(addressValue);
    auto* keywords = cast<NSArray>(keywordsValue);
    if (!name || name->length() == 0)
        return "it has no name";
    if (!latitude || !longitude)
        return "it has no coordinate";
    const CLLocationCoordinate2D coordinate = CLLocationCoordinate2DMake(latitude->doubleValue(), longitude->doubleValue());
    if (!CLLocationCoordinate2DIsValid(coordinate))
        return "its coordinate is off the globe";
    // A missing address or keyword list is allowed, but one of the wrong type is not; the uncast
    // values are kept to tell the two apart.
    if ((addressValue && !address) || (keywordsValue && !keywords))
        return "its address or keywords are of the wrong type";
    // The parts are joined by spaces and a query word holds none, so no word can match across the
    // end of one part and the start of the next.
    std::string text = name->UTF8String();
    if (address)
        for (const auto& entry : *address) {
            auto* part = cast<NSString>(entry.value.get());
            if (!cast<NSString>(entry.key.get()) || !part)
                return "a part of its address is no text";
            text += " " + part->UTF8String();
        }
    if (keywords)
        for (const id& keyword : *keywords) {
            auto* word = cast<NSString>(keyword.get());
            if (!word)
                return "a keyword is no text";
            text += " " + word->UTF8String();
        }
    placemark = make<CLPlacemark>(name, make<CLLocation>(coordinate.latitude, coordinate.longitude).get(), address);
    searchText = NSString::stringWithUTF8String(text);
    return nullptr;
}

// Returns the slot itself, so that shared() can fill it and setShared() can replace it.
Ref<CLGazetteer>& sharedGazetteer() {
    static Ref<CLGazetteer> gazetteer;
    return gazetteer;
}

}  // namespace

Ref<CLGazetteer> CLGazetteer::gazetteerWithPropertyList(NSArray* records) {
    Ref<CLGazetteer> gazetteer = make<CLGazetteer>();
    NSUInteger index = 0;
    for (const id& record : *records) {
        Ref<CLPlacemark> placemark;
        Ref<NSString> searchText;
        if (const char* problem = readPlace(record.get(), placemark, searchText)) {
            NSLog(NS("Gazetteer record %u skipped: %s"), index, problem);
        } else {
            // The three arrays must grow together: matching tests the texts at an index and
            // returns the place at that same index.
            gazetteer->_places.push_back(placemark);
            gazetteer->_searchTexts.push_back(folded(searchText.get()));
            gazetteer->_names.push_back(folded(placemark->name()));
        }
        // Skipped records count too, so the logged number is the record's position in the array,
        // from 0.
        ++index;
    }
    return gazetteer;
}

Ref<CLGazetteer> CLGazetteer::gazetteerWithContentsOfFile_error(NSString* path, Ref<NSError>* outError) {
    Ref<NSData> data = NSData::dataWithContentsOfFile_options_error(path, 0, outError);
    if (!data)
        return nullptr;
    id plist = NSPropertyListSerialization::propertyListWithData_options_format_error(data.get(), 0, nullptr, outError);
    if (!plist)
        return nullptr;
    auto* records = cast<NSArray>(plist.get());
    // A well-formed property list can still have something other than an array at its top. Earlier
    // failures leave the error to the call that failed.
    if (!records) {
        if (outError)
            *outError = NSError::errorWithDomain_code_userInfo(
                NSCocoaErrorDomain, 3840,
                NSDictionary::dictionaryWithObject_forKey(NS("A gazetteer is an array of places."), NSLocalizedDescriptionKey).get());
        return nullptr;
    }
    return gazetteerWithPropertyList(records);
}

CLGazetteer* CLGazetteer::shared() {
    Ref<CLGazetteer>& gazetteer = sharedGazetteer();
    if (!gazetteer) {
        Ref<NSString> path = NSBundle::mainBundle()->pathForResource_ofType(NS("Gazetteer"), NS("plist"));
        Ref<NSError> error;
        if (path)
            gazetteer = gazetteerWithContentsOfFile_error(path.get(), &error);
        if (path && !gazetteer)
            NSLog(NS("The gazetteer could not be read: %@"), error.get());
        // An empty gazetteer fills the slot when there is no file or it cannot be read, so the
        // load is not tried again on each call and callers get an object whose lookups find
        // nothing.
        if (!gazetteer)
            gazetteer = make<CLGazetteer>();
    }
    return gazetteer.get();
}

// Null empties the slot, and the next shared() then loads the bundle's file again.
void CLGazetteer::setShared(CLGazetteer* gazetteer) { sharedGazetteer() = gazetteer; }

std::vector<Ref<CLPlacemark>> CLGazetteer::placesMatchingWords(const std::vector<std::u16string>& words,
                                                               bool nameHoldsFirstWord) const {
    std::vector<Ref<CLPlacemark>> found;
    // The word test comes first and fails for an empty list, so front() is reached only when there
    // is a first word.
    for (size_t i = 0; i < _places.size(); ++i)
        if (containsEveryWord(_searchTexts[i], words) &&
            (!nameHoldsFirstWord || _names[i].find(words.front()) != Folded::npos))
            found.push_back(_places[i]);
    return found;
}

std::vector<Ref<CLPlacemark>> CLGazetteer::placesMatchingText(NSString* text) const {
    const std::vector<Folded> words = wordsOf(text);
    // This pass takes words from the address and keywords as readily as from the name, so a
    // country by itself finds the places in it.
    std::vector<Ref<CLPlacemark>> found = placesMatchingWords(words, false);
    if (!found.empty())
        return found;
    // An address names its street and number before its town, and a number (a house's, a
    // postcode) names nothing a gazetteer of towns knows: the shortest tail of the other words
    // that still names a place, by its own name, is what the address lies in.
    std::vector<Folded> named;
    std::copy_if(words.begin(), words.end(), std::back_inserter(named), [](const Folded& w) { return !holdsDigit(w); });
    // Tails run from the longest down, losing a word at the front each time; the full list is
    // skipped if no number was dropped, since it has just failed. "12 Rue de Rivoli, 75001 Paris,
    // France" becomes rue, de, rivoli, paris, france, and with a gazetteer of towns "paris france"
    // is the first tail to match. The last word stays in each tail.
    for (size_t start = named.size() == words.size() ? 1 : 0; start < named.size(); ++start) {
        found = placesMatchingWords({named.begin() + std::ptrdiff_t(start), named.end()}, true);
        if (!found.empty())
            return found;
    }
    return found;
}

std::vector<Ref<CLPlacemark>> CLGazetteer::placesMatchingAddress(NSDictionary* address) const {
    // Values that are no text or hold no words are dropped here; if none remain, nothing is
    // compared below and the result is empty.
    std::vector<std::pair<NSObject*, std::vector<Folded>>> wanted;
    if (address)
        for (const auto& entry : *address)
            if (auto* part = cast<NSString>(entry.value.get()); part && !wordsOf(part).empty())
                wanted.emplace_back(entry.key.get(), wordsOf(part));
    std::vector<Ref<CLPlacemark>> found;
    // First every part given must match; then, for places that lack some parts (a town has no
    // street), the parts they have, so that a street address finds its town.
    for (const bool onlyPartsThePlaceHas : {false, true}) {
        for (const Ref<CLPlacemark>& place : _places) {
            bool matches = true;
            bool compared = false;
            for (const auto& [key, words] : wanted) {
                auto* part = cast<NSString>(place->addressDictionary()->objectForKey(key));
                // In the first round a part the place lacks fails the match below; in the second
                // it is passed over. A part that is there but differs fails in both.
                if (!part && onlyPartsThePlaceHas)
                    continue;
                compared = true;
                matches = matches && part && containsEveryWord(folded(part), words);
            }
            // Without the compared flag, a place with none of the wanted parts would pass the
            // second round unchecked.
            if (matches && compared)
                found.push_back(place);
        }
        if (!found.empty())
            break;
    }
    return found;
}

Ref<CLPlacemark> CLGazetteer::nearestPlaceTo(CLLocationCoordinate2D coordinate, CLLocationDistance radius) const {
    Ref<CLPlacemark> nearest;
    CLLocationDistance best = radius;
    for (const Ref<CLPlacemark>& place : _places) {
        const CLLocationCoordinate2D at = place->location()->coordinate();
        const CLLocationDistance d =
            vorn_location::ellipsoidalDistance(coordinate.latitude, coordinate.longitude, at.latitude, at.longitude);
        // On a tie the earlier place stays. The second test admits a place exactly at the radius
        // while none is found: with 2000, a first place at 2000 is taken, a second at 2000 is not,
        // one at 1500 replaces it.
        if (d < best || (!nearest && d <= best)) {
            best = d;
            nearest = place;
        }
    }
    return nearest;
}
