#include "object-database/VYVSQLFunctions.h"

#include <sqlite3.h>

#include <optional>

#include "object-database/VYVSQL.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/PredicateValueOrder.h"
#include "platform/Foundation/SubstringMatch.h"

namespace {

// "VYVStartsWith" and "VYVContains" (text, pattern, options): the begins-with and contains
// tests of predicates, by the rule in-memory evaluation follows too. Only text matches text: a
// missing value, a number or data matches nothing and is matched by nothing.
void substringFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    bool anchored = *static_cast<const bool*>(sqlite3_user_data(context));
    bool bothText = sqlite3_value_type(arguments[0]) == SQLITE_TEXT && sqlite3_value_type(arguments[1]) == SQLITE_TEXT;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    int textLength = sqlite3_value_bytes(arguments[0]);
    const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
    int patternLength = sqlite3_value_bytes(arguments[1]);
    int options = sqlite3_value_int(arguments[2]);
    bool found = false;
    if (bothText && text && pattern) {
        std::string_view textBytes(text, static_cast<size_t>(textLength));
        std::string_view patternBytes(pattern, static_cast<size_t>(patternLength));
        if (options == 0 || (isASCIIText(textBytes) && isASCIIText(patternBytes))) {
            found = containsASCIICaseFolded(textBytes, patternBytes, anchored);
        } else {
            Ref<NSString> textString = NSString::stringWithUTF8String(textBytes);
            Ref<NSString> patternString = NSString::stringWithUTF8String(patternBytes);
            found = textString && patternString &&
                    containsUnicodeWithPredicateOptions(textString, patternString, anchored, static_cast<NSUInteger>(options));
        }
    }
    sqlite3_result_int(context, found ? 1 : 0);
}

// A column or constant as the in-memory evaluation holds it; null for NULL and for text that is
// not UTF-8.
id objectOfValue(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return NSNumber::numberWithLongLong(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return NSNumber::numberWithDouble(sqlite3_value_double(value));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return NSString::stringWithUTF8String(std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(value))));
    }
    case SQLITE_BLOB: {
        const void* bytes = sqlite3_value_blob(value);
        return NSData::dataWithBytes_length(bytes, static_cast<NSUInteger>(sqlite3_value_bytes(value)));
    }
    default: return nullptr;
    }
}

// "VYVCompare" (a, b, options): -1, 0 or 1 as the in-memory evaluation orders the two values
// under the text options; NULL when either is NULL, so that the comparison built on it is
// unknown as well.
void compareFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    id a = objectOfValue(arguments[0]);
    id b = objectOfValue(arguments[1]);
    std::optional<NSComparisonResult> result;
    if (a && b)
        result = PredicateOrderValues(a, b, static_cast<NSUInteger>(sqlite3_value_int(arguments[2])));
    if (result)
        sqlite3_result_int(context, static_cast<int>(*result));
    else
        sqlite3_result_null(context);
}

const bool Anchored = true;
const bool Anywhere = false;

}  // namespace

bool VYVRegisterSQLFunctions(sqlite3* sqlite, Ref<NSError>* outError) {
    struct Function {
        const char* name;
        void (*code)(sqlite3_context*, int, sqlite3_value**);
        const bool* mode;
    } functions[] = {
        {"VYVStartsWith", substringFunction, &Anchored},
        {"VYVContains", substringFunction, &Anywhere},
        {"VYVCompare", compareFunction, nullptr},
    };
    for (const Function& function : functions) {
        int result = sqlite3_create_function(sqlite, function.name, 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                             const_cast<bool*>(function.mode), function.code, nullptr, nullptr);
        if (result != SQLITE_OK) {
            VYVMakeSQLiteError(outError, result, sqlite);
            return false;
        }
    }
    return true;
}
