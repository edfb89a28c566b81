#include "platform/CoreLocation/CLGazetteer.h"

#include <cmath>

#include "platform/CoreLocation/CLGeodesy.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPropertyListSerialization.h"

VORN_DEFINE_CLASS(CLGazetteer, NSObject)

namespace {

constexpr NSUInteger Folding = NSUInteger(NSCaseInsensitiveSearch) | NSUInteger(NSDiacriticInsensitiveSearch);

// The words of the text: runs between spaces, commas and line ends.
std::vector<Ref<NSString>> wordsOf(NSString* text) {
    std::vector<Ref<NSString>> words;
    const std::string utf8 = text ? text->UTF8String() : std::string();
    size_t start = 0;
    while (start < utf8.size()) {
        const size_t stop = utf8.find_first_of(" ,\t\r\n", start);
        const size_t end = stop == std::string::npos ? utf8.size() : stop;
        if (end > start)
            words.push_back(NSString::stringWithUTF8String(std::string_view(utf8).substr(start, end - start)));
        start = end + 1;
    }
    return words;
}

bool containsEveryWord(NSString* haystack, NSString* text) {
    const std::vector<Ref<NSString>> words = wordsOf(text);
    if (words.empty())
        return false;
    for (const Ref<NSString>& word : words)
        if (haystack->rangeOfString_options(word.get(), Folding).location == NSNotFound)
            return false;
    return true;
}

// Why the record is no place, or null when it is one.
const char* readPlace(NSObject* record, Ref<CLPlacemark>& placemark, Ref<NSString>& searchText) {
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
    if ((addressValue && !address) || (keywordsValue && !keywords))
        return "its address or keywords are of the wrong type";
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
            gazetteer->_places.push_back(placemark);
            gazetteer->_searchTexts.push_back(searchText);
        }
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
        if (!gazetteer)
            gazetteer = make<CLGazetteer>();
    }
    return gazetteer.get();
}

void CLGazetteer::setShared(CLGazetteer* gazetteer) { sharedGazetteer() = gazetteer; }

std::vector<Ref<CLPlacemark>> CLGazetteer::placesMatchingText(NSString* text) const {
    std::vector<Ref<CLPlacemark>> found;
    for (size_t i = 0; i < _places.size(); ++i)
        if (containsEveryWord(_searchTexts[i].get(), text))
            found.push_back(_places[i]);
    return found;
}

std::vector<Ref<CLPlacemark>> CLGazetteer::placesMatchingAddress(NSDictionary* address) const {
    std::vector<Ref<CLPlacemark>> found;
    bool asked = false;
    if (address)
        for (const auto& entry : *address)
            asked = asked || (cast<NSString>(entry.value.get()) && !wordsOf(cast<NSString>(entry.value.get())).empty());
    if (!asked)
        return found;
    for (const Ref<CLPlacemark>& place : _places) {
        bool matches = true;
        for (const auto& entry : *address) {
            auto* wanted = cast<NSString>(entry.value.get());
            if (!wanted || wordsOf(wanted).empty())
                continue;
            auto* part = cast<NSString>(place->addressDictionary()->objectForKey(entry.key.get()));
            matches = matches && part && containsEveryWord(part, wanted);
        }
        if (matches)
            found.push_back(place);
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
        if (d < best || (!nearest && d <= best)) {
            best = d;
            nearest = place;
        }
    }
    return nearest;
}
