#pragma once
// An operand of a comparison predicate: a constant, the evaluated object itself, a key path read
// from the evaluated object, or a named variable.
#include "platform/Foundation/NSObject.h"

class NSMutableDictionary;
class NSString;

enum NSExpressionType : NSUInteger {
    NSConstantValueExpressionType = 0,
    NSEvaluatedObjectExpressionType = 1,
    NSVariableExpressionType = 2,
    NSKeyPathExpressionType = 3,
};

class NSExpression : public NSObject {
    VORN_DECLARE_CLASS(NSExpression)
public:
    [[nodiscard]] static Ref<NSExpression> expressionForConstantValue(NSObject* value);
    [[nodiscard]] static Ref<NSExpression> expressionForEvaluatedObject();
    [[nodiscard]] static Ref<NSExpression> expressionForKeyPath(NSString* keyPath);
    [[nodiscard]] static Ref<NSExpression> expressionForVariable(NSString* name);

    NSExpressionType expressionType() const { return _type; }
    // Each answers null for an expression of another type.
    NSObject* constantValue() const { return _type == NSConstantValueExpressionType ? _operand.get() : nullptr; }
    NSString* keyPath() const;
    NSString* variable() const;

    // The expression's value for the object. Variables have no value here: nothing substitutes
    // them, so evaluating one raises NSInvalidArgumentException.
    id expressionValueWithObject_context(NSObject* object, NSMutableDictionary* context);

    // Constants as in the predicate notation ("text", 42, nil, {1, 2}); SELF; the key path;
    // $variable.
    Ref<NSString> description() override;
    // Equal when of one type with equal operands; a missing constant equals NSNull.
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return this; }

private:
    NSExpression(NSExpressionType type, NSObject* operand) : _type(type), _operand(operand) {}

    NSExpressionType _type;
    id _operand;
};
