/*
 * Represents four kinds of operand with one class, in which _type decides what _operand means. The
 * factories set both and nothing changes them afterwards; evaluation, description and comparison
 * branch on the type. The casts in keyPath and variable hold because those factories store only a
 * copied string.
 */
#include "platform/Foundation/NSExpression.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(NSExpression, NSObject)

namespace {

// Calls itself for the members of collections, so nested ones get nested braces. Null and NSNull
// are both written nil.
void appendConstant(NSMutableString* text, NSObject* value) {
    if (!value || cast<NSNull>(value)) {
        text->appendString(NS("nil"));
    } else if (auto* string = cast<NSString>(value)) {
        text->appendString(NS("\""));
        for (char16_t c : string->characters()) {
            // Escapes what would end or alter the quoted text: a"b is written "a\"b".
            if (c == u'"' || c == u'\\')
                text->appendCharacters(u"\\");
            text->appendCharacters(std::u16string_view(&c, 1));
        }
        text->appendString(NS("\""));
    } else if (cast<NSArray>(value) || cast<NSSet>(value)) {
        // Turns a set into an array so that one loop writes both; a set's members appear in the
        // order allObjects gives.
        Ref<NSArray> members = cast<NSSet>(value) ? cast<NSSet>(value)->allObjects() : Ref<NSArray>(cast<NSArray>(value));
        text->appendString(NS("{"));
        bool first = true;
        for (const id& member : *members) {
            if (!first)
                text->appendString(NS(", "));
            first = false;
            appendConstant(text, member);
        }
        text->appendString(NS("}"));
    } else {
        text->appendString(value->description());
    }
}

}  // namespace

Ref<NSExpression> NSExpression::expressionForConstantValue(NSObject* value) {
    // The constant is held without copying, so changes to a mutable one show in later evaluations
    // and in the hash.
    return Ref<NSExpression>::adopt(new NSExpression(NSConstantValueExpressionType, value));
}

Ref<NSExpression> NSExpression::expressionForEvaluatedObject() {
    // One instance serves all callers, as it has no operand and no state that changes.
    static NSExpression* const shared = new NSExpression(NSEvaluatedObjectExpressionType, nullptr);
    return shared;
}

Ref<NSExpression> NSExpression::expressionForKeyPath(NSString* keyPath) {
    // raise does not return, so the copy below never meets null. Copying shields the expression
    // from edits to a mutable string.
    if (!keyPath)
        NSException::raise(NSInvalidArgumentException, NS("+[NSExpression expressionForKeyPath:]: nil key path"));
    return Ref<NSExpression>::adopt(new NSExpression(NSKeyPathExpressionType, keyPath->copy()));
}

Ref<NSExpression> NSExpression::expressionForVariable(NSString* name) {
    if (!name)
        NSException::raise(NSInvalidArgumentException, NS("+[NSExpression expressionForVariable:]: nil name"));
    return Ref<NSExpression>::adopt(new NSExpression(NSVariableExpressionType, name->copy()));
}

NSString* NSExpression::keyPath() const {
    return _type == NSKeyPathExpressionType ? static_cast<NSString*>(_operand.get()) : nullptr;
}

NSString* NSExpression::variable() const {
    return _type == NSVariableExpressionType ? static_cast<NSString*>(_operand.get()) : nullptr;
}

id NSExpression::expressionValueWithObject_context(NSObject* object, NSMutableDictionary*) {
    switch (_type) {
    // The operand is answered as stored: an NSNull constant stays NSNull and is not turned into
    // null.
    case NSConstantValueExpressionType: return _operand;
    case NSEvaluatedObjectExpressionType: return object;
    // A null object gives null for any key path instead of raising.
    case NSKeyPathExpressionType: return object ? object->valueForKeyPath(keyPath()) : nullptr;
    case NSVariableExpressionType: break;
    }
    NSException::raise(NSInvalidArgumentException,
                       NSString::stringWithFormat(NS("Can't get value for variable $%@: no bindings"), variable()));
}

Ref<NSString> NSExpression::description() {
    switch (_type) {
    case NSEvaluatedObjectExpressionType: return NS("SELF");
    case NSKeyPathExpressionType: return keyPath();
    case NSVariableExpressionType: return NSString::stringWithFormat(NS("$%@"), variable());
    // Constants leave the switch for the recursive writer below.
    case NSConstantValueExpressionType: break;
    }
    auto text = NSMutableString::string();
    appendConstant(text, _operand);
    return text;
}

bool NSExpression::isEqual(NSObject* other) {
    auto* expression = cast<NSExpression>(other);
    if (!expression || expression->_type != _type)
        return false;
    // Null and NSNull count as the same missing constant, so isEqual is sent only when both
    // operands are real objects. The hash must treat them alike too.
    auto missing = [](NSObject* value) { return !value || cast<NSNull>(value); };
    if (missing(_operand) || missing(expression->_operand))
        return missing(_operand) && missing(expression->_operand);
    return _operand->isEqual(expression->_operand);
}

NSUInteger NSExpression::hash() {
    // The type keeps equal strings of different kinds apart: a variable adds 62 to the string's
    // hash, a key path 93. A missing operand adds 0, whether null or NSNull.
    return static_cast<NSUInteger>(_type) * 31u + (_operand && !cast<NSNull>(_operand) ? _operand->hash() : 0u);
}
