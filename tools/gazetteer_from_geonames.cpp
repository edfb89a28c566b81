// Writes the gazetteer that geocoding and local search answer from ("Gazetteer.plist" among the
// resources): the cities of the GeoNames table that Debian's libgeonames carries (every town of
// more than 15,000 people), largest first, so that a name many towns share finds the best known
// one first. Each city is a place under its English name, with its region, country and country
// code as its address; its names in a few widely used languages, where they differ, are its
// keywords, so that "München" finds Munich as "Munich" does.
//
// gazetteer_from_geonames <output file>
// The file is written in the binary property-list form, whole or not at all.
#include <geonames/geonames.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPropertyListSerialization.h"

namespace {

// Languages whose names of a city the gazetteer also knows.
const char* const KeywordLanguages[] = {"de", "fr", "es", "it", "nl", "pt"};

struct City {
    std::string name;
    std::string region;
    std::string country;
    std::string countryCode;
    double latitude = 0;
    double longitude = 0;
    unsigned population = 0;
    std::set<std::string> otherNames;
};

std::string textOrEmpty(const char* text) { return text ? text : ""; }

// The library translates names through the message catalogues: the language in effect decides
// which name a call answers, and setting the locale again makes a change of it count.
void useLanguage(const char* language) {
    if (language)
        setenv("LANGUAGE", language, 1);
    else
        unsetenv("LANGUAGE");
    std::setlocale(LC_ALL, "C.UTF-8");
}

std::vector<City> readCities() {
    useLanguage(nullptr);
    const int count = geonames_get_n_cities();
    std::vector<City> cities;
    cities.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int index = 0; index < count; ++index) {
        GeonamesCity* city = geonames_get_city(index);
        cities.push_back({textOrEmpty(geonames_city_get_name(city)), textOrEmpty(geonames_city_get_state(city)),
                          textOrEmpty(geonames_city_get_country(city)),
                          textOrEmpty(geonames_city_get_country_code(city)), geonames_city_get_latitude(city),
                          geonames_city_get_longitude(city), geonames_city_get_population(city), {}});
        geonames_city_free(city);
    }
    for (const char* language : KeywordLanguages) {
        useLanguage(language);
        for (int index = 0; index < count; ++index) {
            GeonamesCity* city = geonames_get_city(index);
            const std::string name = textOrEmpty(geonames_city_get_name(city));
            City& known = cities[static_cast<size_t>(index)];
            if (!name.empty() && name != known.name)
                known.otherNames.insert(name);
            geonames_city_free(city);
        }
    }
    useLanguage(nullptr);
    return cities;
}

Ref<NSString> text(const std::string& value) { return NSString::stringWithUTF8String(value); }

Ref<NSDictionary> recordOf(const City& city) {
    Ref<NSMutableDictionary> address = NSMutableDictionary::dictionary();
    const std::pair<const char*, const std::string*> parts[] = {
        {"City", &city.name}, {"State", &city.region}, {"Country", &city.country}, {"CountryCode", &city.countryCode}};
    for (const auto& [key, value] : parts)
        if (!value->empty())
            address->setObject_forKey(text(*value).get(), text(key).get());
    Ref<NSMutableDictionary> record = NSMutableDictionary::dictionary();
    record->setObject_forKey(text(city.name).get(), NS("Name"));
    record->setObject_forKey(NSNumber::numberWithDouble(city.latitude).get(), NS("Latitude"));
    record->setObject_forKey(NSNumber::numberWithDouble(city.longitude).get(), NS("Longitude"));
    record->setObject_forKey(address.get(), NS("Address"));
    if (!city.otherNames.empty()) {
        Ref<NSMutableArray> keywords = NSMutableArray::array();
        for (const std::string& name : city.otherNames)
            keywords->addObject(text(name).get());
        record->setObject_forKey(keywords.get(), NS("Keywords"));
    }
    return record;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gazetteer_from_geonames <output file>\n");
        return 2;
    }
    std::vector<City> cities = readCities();
    if (cities.empty()) {
        std::fprintf(stderr, "gazetteer_from_geonames: the GeoNames table holds no city\n");
        return 1;
    }
    std::stable_sort(cities.begin(), cities.end(),
                     [](const City& a, const City& b) { return a.population > b.population; });
    Ref<NSMutableArray> records = NSMutableArray::array();
    for (const City& city : cities)
        if (!city.name.empty())
            records->addObject(recordOf(city).get());
    Ref<NSError> error;
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
        records.get(), NSPropertyListBinaryFormat_v1_0, 0, &error);
    if (!data) {
        std::fprintf(stderr, "gazetteer_from_geonames: %s\n", error->description()->UTF8String().c_str());
        return 1;
    }
    if (!data->writeToFile_options_error(text(argv[1]).get(), NSDataWritingAtomic, &error)) {
        std::fprintf(stderr, "gazetteer_from_geonames: %s\n", error->description()->UTF8String().c_str());
        return 1;
    }
    std::printf("gazetteer_from_geonames: %zu cities\n", static_cast<size_t>(records->count()));
    return 0;
}
