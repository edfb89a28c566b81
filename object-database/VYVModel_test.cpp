/*
 * Tests model loading from two sides: specs assembled in code, and XML text written to a temporary
 * file and read back by the model. The helpers failureReason and loadText boil a load down to one
 * string, "loaded" or the failure reason, so that a table of cases needs one comparison per row.
 * Reasons are compared in full, so rewording a message in the loader means changing it here too.
 * The tests of successful loads look at what finalization leaves behind: property order, snapshot
 * indexes, defaults, resolved relationships and look-up by name.
 */
#include "object-database/VYVModel.h"

#include <gtest/gtest.h>

#include <fstream>

#include "object-database/TestSupport/VYVTestDatabase.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/Foundation.h"

using namespace vorn_test;

namespace {

// Keeps the array's order, which is what the callers compare. The cast is unchecked, so the array
// must hold properties and nothing else.
std::vector<std::string> namesOf(NSArray* properties) {
    std::vector<std::string> names;
    for (const id& property : *properties)
        names.push_back(static_cast<VYVProperty*>(property.get())->name()->UTF8String());
    return names;
}


// Besides returning the reason, checks the domain, code and description of every failure, so each
// row of a table covers those as well. A null model without an error also comes back as "loaded",
// which matches no expected reason and so fails the row.
std::string failureReason(const std::vector<EntitySpec>& specs) {
    Ref<NSError> error;
    Ref<VYVModel> model = buildModel(specs, &error);
    if (model || !error)
        return "loaded";
    EXPECT_TRUE(error->domain()->isEqualToString(VYVErrorDomain));
    EXPECT_EQ(error->code(), VYVModelLoadError);
    EXPECT_TRUE(error->localizedDescription()->isEqualToString(NS("Unable to load model.")));
    return error->localizedFailureReason()->UTF8String();
}

// The default class is VYVObject itself, which the loader accepts; a class outside that hierarchy,
// such as NSString, is refused.
EntitySpec entity(const char* name, std::vector<XMLAttributes> attributes, std::vector<XMLAttributes> relationships = {},
                  const char* className = "VYVObject") {
    return {{{"name", name}, {"class", className}}, std::move(attributes), std::move(relationships)};
}

// Carries a delete rule because a relationship without one is refused, and no "many", which leaves
// it to-one.
XMLAttributes toOne(const char* name, const char* destination, const char* inverse) {
    return {{"name", name}, {"entity", destination}, {"inverse", inverse}, {"delete", "nullify"}};
}

}  // namespace

TEST(VYVModel, ColumnsSnapshotIndexesAndDerivedNamesOfTheFixture) {
    Ref<VYVModel> model = fixtureModel();
    ASSERT_TRUE(model);
    VYVEntity* task = model->entityNamed(NS("Task"));
    ASSERT_TRUE(task);
    EXPECT_EQ(namesOf(task->_schemaProperties()),
              (std::vector<std::string>{"persistentIdentifier", "added", "context", "estimate", "flagged", "folder",
                                        "name", "note", "parent", "rank"}));
    // "children" and "scratch" have a snapshot slot but no column above, since the table takes
    // only stored attributes and to-one relationships. The primary key is the reverse: first among
    // the columns, absent here.
    EXPECT_EQ(namesOf(task->snapshotProperties()),
              (std::vector<std::string>{"added", "children", "context", "estimate", "flagged", "folder", "name", "note",
                                        "parent", "rank", "scratch"}));
    // An index is the position in this sorted list, so "added" has 0 and "scratch", the last of
    // eleven, has 10. Adding a property to the fixture shifts the indexes of those sorted after
    // it.
    for (NSUInteger i = 0; i < task->snapshotProperties()->count(); ++i)
        EXPECT_EQ(static_cast<VYVProperty*>(task->snapshotProperties()->objectAtIndex(i))->snapshotIndex(), i);
    // The key has no slot in the snapshot, so it carries a reserved index instead of a position.
    EXPECT_EQ(task->primaryKeyAttribute()->snapshotIndex(), VYVPropertyPrimaryKeySnapshotIndex);
    // The operation and the entity's name together form the key, so statements of different
    // entities don't share a cache entry.
    EXPECT_TRUE(task->_insertStatementKey()->isEqualToString(NS("INSERT:Task")));
    EXPECT_TRUE(task->_queryByPrimaryKeyStatementKey()->isEqualToString(NS("PK:Task")));

    auto* parent = static_cast<VYVRelationship*>(task->propertyNamed(NS("parent")));
    // A task's parent is again a task: the relationship refers to its own entity, the shortest of
    // the cycles that the model's destructor has to break.
    EXPECT_EQ(parent->destinationEntity(), task);
    EXPECT_EQ(parent->inverseRelationship(), task->propertyNamed(NS("children")));
    EXPECT_EQ(static_cast<VYVRelationship*>(model->entityNamed(NS("Folder"))->propertyNamed(NS("projects")))->deleteRule(),
              VYVDeleteRuleDeny);

    // These names come from a set, which has no order, hence the sorting before the comparison.
    EXPECT_EQ(sortedNames(model->entityNamed(NS("Folder"))->derivedPropertyNameSet()),
              (std::vector<std::string>{"children", "projects"}));
    EXPECT_EQ(sortedNames(task->nonDateModifyingPropertyNameSet()), (std::vector<std::string>{"children"}));
    auto* flagged = static_cast<VYVAttribute*>(task->propertyNamed(NS("flagged")));
    EXPECT_TRUE(flagged->defaultValue()->isEqual(NSNumber::numberWithBool(false)));
    EXPECT_EQ(flagged->valueClass(), NSNumber::classObject());
}

// Sorting goes by character code and not alphabetically: "Z" is 90 and "a" is 97, so "Zone" comes
// before "added".
TEST(VYVModel, PropertiesSortByCharacterCode) {
    Ref<VYVModel> model = buildModel({entity("E", {primaryKey(), {{"name", "name"}, {"type", "string"}},
                                                   {{"name", "added"}, {"type", "date"}}, {{"name", "Zone"}, {"type", "string"}}},
                                             {toOne("parent", "E", "parent")})});
    ASSERT_TRUE(model);
    VYVEntity* e = model->entityNamed(NS("E"));
    EXPECT_EQ(namesOf(e->properties()), (std::vector<std::string>{"Zone", "added", "name", "parent", "persistentIdentifier"}));
    EXPECT_EQ(namesOf(e->snapshotProperties()), (std::vector<std::string>{"Zone", "added", "name", "parent"}));
    // "Zone" takes index 0 and "added" index 1. The key sorts last in this entity, and being left
    // out of the snapshot it would shift no index wherever it stood.
    EXPECT_EQ(e->propertyNamed(NS("added"))->snapshotIndex(), 1u);

    // Equal in text to the registered name but not obtained from internName, so the look-up can't
    // count on its address and must be able to fall back on the text.
    Ref<NSString> equalName = NSString::stringWithUTF8String("name");
    EXPECT_EQ(e->propertyNamed(equalName), e->propertyNamed(VYVModel::internName(NS("name"))));
    EXPECT_TRUE(e->propertyNamed(equalName));
    EXPECT_FALSE(e->propertyNamed(NS("nothing")));
    // Look-up is case-sensitive: "Zone" exists, "zone" does not.
    EXPECT_FALSE(e->propertyNamed(NS("zone")));
    // A null name stops the address probe at the first empty entry, whose property is null; the
    // text look-up that follows must answer null as well.
    EXPECT_FALSE(e->propertyNamed(nullptr));
    // Compares addresses: the property holds the registered string itself, which is what lets an
    // interned name be found without comparing text.
    EXPECT_EQ(VYVModel::internName(equalName), e->propertyNamed(NS("name"))->name());
}

// Only the exact text "true" sets a flag or a boolean default; "TRUE", "True", "yes" and "1" all
// count as false without being an error. An integer default takes its leading digits, so "12abc"
// gives 12, and "x1", which starts with none, gives 0.
TEST(VYVModel, FlagsAndDefaultsFollowTheExactTexts) {
    Ref<VYVModel> model = buildModel({entity("E", {primaryKey(),
                                                   {{"name", "a"}, {"type", "int32"}, {"optional", "TRUE"}, {"default", "12abc"}},
                                                   {{"name", "b"}, {"type", "int32"}, {"transient", "yes"}, {"default", "x1"}},
                                                   {{"name", "c"}, {"type", "boolean"}, {"primary", "1"}, {"default", "yes"}},
                                                   {{"name", "d"}, {"type", "boolean"}, {"optional", "true"}, {"default", "true"}}},
                                             {{{"name", "r"}, {"entity", "E"}, {"inverse", "r"}, {"delete", "cascade"}, {"many", "True"}}})});
    ASSERT_TRUE(model);
    VYVEntity* e = model->entityNamed(NS("E"));
    // Casts without a check, so it is meant for the attributes "a" to "d"; the relationship "r" is
    // looked up separately below.
    auto attribute = [&](const char16_t* name) { return static_cast<VYVAttribute*>(e->propertyNamed(NSString::stringWithUTF16(name))); };
    EXPECT_FALSE(attribute(u"a")->isOptional());
    EXPECT_TRUE(attribute(u"a")->defaultValue()->isEqual(NSNumber::numberWithInt(12)));
    EXPECT_FALSE(attribute(u"b")->isTransient());
    EXPECT_TRUE(attribute(u"b")->defaultValue()->isEqual(NSNumber::numberWithInt(0)));
    // Had "1" counted as true, "c" would be a second primary key and the whole model would have
    // been refused.
    EXPECT_FALSE(attribute(u"c")->isPrimaryKey());
    EXPECT_TRUE(attribute(u"c")->defaultValue()->isEqual(NSNumber::numberWithBool(false)));
    EXPECT_TRUE(attribute(u"d")->isOptional());
    EXPECT_TRUE(attribute(u"d")->defaultValue()->isEqual(NSNumber::numberWithBool(true)));
    // "many" is "True" here, so the relationship stays to-one. It is also its own inverse, which
    // the loader allows.
    EXPECT_FALSE(e->propertyNamed(NS("r"))->isToMany());
}

// Where an entity has two defects, the expected reason shows which check comes first. An int32 key
// with default "3" is refused for the default; without it, the same key is refused for its type. A
// string key with default "x" gets neither message, because the attribute itself already rejects a
// default for a string. The number 2 in one reason is how the message prints int32, so renumbering
// the attribute types would change that text.
TEST(VYVModel, RefusesMalformedModelsWithTheirReasons) {
    // A valid key shared by the rows, so that they fail for their own defect and not for a missing
    // key.
    XMLAttributes pk = primaryKey();
    struct Case {
        std::vector<EntitySpec> specs;
        std::string reason;
    } cases[] = {
        {{{{{"class", "VYVObject"}}, {pk}, {}}}, "Entity has no name."},
        {{{{{"name", "E"}}, {pk}, {}}}, "Entity 'E' has no instance class name."},
        {{entity("E", {pk}, {}, "NoSuchClass")}, "Entity 'E' specified instance class name of 'NoSuchClass', but no such class was found."},
        {{entity("E", {pk}, {}, "NSString")},
         "Entity 'E' specified instance class name of 'NSString', but this class is not a subclass of VYVObject."},
        {{entity("VYVMetadata", {pk})}, "Entity name 'VYVMetadata' is reserved."},
        {{entity("E", {pk}), entity("E", {pk})}, "Model 'test.xvyv' has multiple properties named 'E'."},
        {{entity("E", {pk, {{"name", "a"}, {"type", "string"}}, {{"name", "a"}, {"type", "date"}}})},
         "Entity 'E' has multiple properties named 'a'."},
        {{entity("E", {pk, {{"name", "a"}, {"type", "string"}}}, {toOne("a", "E", "a")})},
         "Entity 'E' has multiple properties named 'a'."},
        {{entity("E", {pk, {{"name", "other"}, {"type", "string"}, {"primary", "true"}}})},
         "Entity 'E' has multiple primary key attributes."},
        {{entity("E", {{{"name", "a"}, {"type", "string"}}})}, "Entity 'E' has no primary key attributes."},
        {{entity("E", {{{"name", "id"}, {"type", "string"}, {"primary", "true"}, {"default", "x"}}})},
         "Attribute specified default value 'x' for attribute of type of 'string'."},
        {{entity("E", {{{"name", "id"}, {"type", "int32"}, {"primary", "true"}, {"default", "3"}}})},
         "Entity 'E' specified primary key attribute 'id' with a default value."},
        {{entity("E", {{{"name", "id"}, {"type", "int32"}, {"primary", "true"}}})},
         "Entity 'E' specified primary key attribute 'id' with type 2, but only strings are supported."},
        {{entity("E", {pk, {{"type", "string"}}})}, "Property has no name."},
        {{entity("E", {pk, {{"name", "a"}}})}, "Attribute specified no type."},
        {{entity("E", {pk, {{"name", "a"}, {"type", "text"}}})}, "Attribute specified invalid type of 'text'."},
        {{entity("E", {pk, {{"name", "a"}, {"type", "date"}, {"default", "now"}}})},
         "Attribute specified default value 'now' for attribute of type of 'date'."},
        {{entity("E", {{{"name", "id"}, {"type", "string"}, {"primary", "true"}, {"optional", "true"}}})},
         "Attribute E.id specified a transient or optional primary key."},
        {{entity("E", {pk, {{"name", "a"}, {"type", "undefined"}}})}, "Attribute E.a has unknown value type but isn't transient."},
        {{entity("E", {pk}, {{{"name", "r"}, {"entity", "E"}, {"inverse", "r"}}})}, "Relationship E.r specified no type."},
        {{entity("E", {pk}, {{{"name", "r"}, {"entity", "E"}, {"inverse", "r"}, {"delete", "destroy"}}})},
         "Relationship E.r specified invalid type of 'destroy'."},
        {{entity("E", {pk}, {{{"name", "r"}, {"inverse", "r"}, {"delete", "deny"}}})}, "Relationship E.r specified no destination entity."},
        {{entity("E", {pk}, {{{"name", "r"}, {"entity", "E"}, {"delete", "deny"}, {"inverse", ""}}})},
         "Relationship E.r specified no inverse relationship."},
        {{entity("E", {pk}, {toOne("r", "F", "r")})},
         "Relationship E.r specified a destination entity of 'F', but there is no such entity."},
        {{entity("E", {pk}, {toOne("r", "E", "back")})},
         "Relationship E.r specified an inverse relationship E.back, but there is no such relationship."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureReason(c.specs), c.reason);
}

// Covers spaces, statement separators, both kinds of quote, a comment mark, parentheses, a leading
// digit and a letter outside ASCII, the last written as its two UTF-8 bytes. The name must be
// refused at load, and the reason repeats it unchanged.
TEST(VYVModel, NamesThatCannotStandInSQLAreRefused) {
    const char* hostile[] = {"a b", "x;DROP TABLE y", "1st", "q\"uote", "o'clock", "name--", "T(x)", "caf\xC3\xA9"};
    for (const char* name : hostile) {
        // Each name is tried as an entity's and then as a property's. The second model calls its
        // entity "E", which is valid, so only the property's name can fail.
        EXPECT_EQ(failureReason({entity(name, {primaryKey()})}), std::string("Entity name '") + name + "' is not a valid identifier.");
        EXPECT_EQ(failureReason({entity("E", {primaryKey(), {{"name", name}, {"type", "string"}}})}),
                  std::string("Property name '") + name + "' is not a valid identifier.");
    }
}

namespace {

// Spelled out instead of taken from VYVModelNamespaceURI, so that changing the constant, which
// would shut out existing model files, makes these tests fail.
const std::string Namespace = "http://www.tarvelworks.com/namespace/xvyv/1.0";
// Left open: a text that uses it has to add its own closing tag.
const std::string Entity = "<entity name='E' class='VYVObject'>";
const std::string Key = "<attribute name='persistentIdentifier' type='string' primary='true'/>";

// Loads the text as a model file: "loaded", or the failure reason.
std::string loadText(const std::string& text, Ref<VYVModel>* loaded = nullptr) {
    TemporaryFolder folder;
    std::string path = folder.path("model.xvyv");
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the reader opens it.
    std::ofstream(path) << text;
    Ref<NSError> error;
    Ref<VYVModel> model = make<VYVModel>()->initWithContentsOfFile_error(NSString::stringWithUTF8String(path), &error);
    // Set before either return, so after a failed load the caller holds null and not an earlier
    // model.
    if (loaded)
        *loaded = model;
    if (model)
        return "loaded";
    // Relies on a null model coming with an error; the pointer is used without a test.
    EXPECT_EQ(error->code(), VYVModelLoadError);
    return error->localizedFailureReason()->UTF8String();
}

// Supplies a correct root and namespace, so that a failure can only come from the entities passed
// in.
std::string modelOf(const std::string& entities) { return "<model xmlns='" + Namespace + "'>" + entities + "</model>"; }

}  // namespace

// The rows follow the reader's order: parsing, root name, namespace, then the entities. The
// control character in a type and the external entity in a DOCTYPE are both stopped at the
// document stage, so no entity gets read from those texts. A root without xmlns shows up in the
// reason as "(null)".
TEST(VYVModel, ReadsTheModelFileAndRefusesHostileOnes) {
    struct Case {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "Couldn't create TQXMLDocument."},
        {"<model xmlns='" + Namespace + "'><entity", "Couldn't create TQXMLDocument."},
        {"<modle xmlns='" + Namespace + "'/>", "Wrong root element name.  Was expecting 'model' but found 'modle'."},
        {"<model xmlns='urn:other'/>",
         "Wrong root element namespace.  Was expecting '" + Namespace + "' but found 'urn:other'."},
        {"<model/>", "Wrong root element namespace.  Was expecting '" + Namespace + "' but found '(null)'."},
        {modelOf("<entity class='VYVObject'/>"), "Entity has no name."},
        {modelOf(Entity + "</entity>"), "Entity 'E' has no primary key attributes."},
        // A relationship before or between the attributes is not read, so its inverse is missing.
        {modelOf(Entity + Key + "<relationship name='a' entity='E' inverse='b' delete='nullify'/>" +
                 "<attribute name='x' type='string'/>" + "<relationship name='b' entity='E' inverse='a' delete='nullify'/>" +
                 "</entity>"),
         "Relationship E.b specified an inverse relationship E.a, but there is no such relationship."},
        {modelOf(Entity + Key + "<attribute name='x;DROP TABLE E' type='string'/></entity>"),
         "Property name 'x;DROP TABLE E' is not a valid identifier."},
        {modelOf("<entity name='E\"' class='VYVObject'>" + Key + "</entity>"), "Entity name 'E\"' is not a valid identifier."},
        {modelOf(Entity + Key + "<attribute name='x' type='string\x01'/></entity>"), "Couldn't create TQXMLDocument."},
        {"<!DOCTYPE model [<!ENTITY e SYSTEM 'file:///etc/hostname'>]>" + modelOf("<entity name='&e;' class='VYVObject'>" + Key + "</entity>"),
         "Couldn't create TQXMLDocument."},
    };
    // Adds the text to the message because several rows expect the same reason, which alone would
    // not tell which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(loadText(c.text), c.reason) << c.text;

    Ref<NSError> error;
    EXPECT_FALSE(make<VYVModel>()->initWithContentsOfFile_error(NS("/nonexistent/model.xvyv"), &error));
    // The document reader's own error must survive beneath the model-load error, as it is what
    // tells why the file could not be read.
    EXPECT_TRUE(cast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey)));
}

// Puts unknown elements at each level: beside the entity, before its first attribute and inside an
// attribute. None of them may fail the load or end the reading of what follows.
TEST(VYVModel, SkipsOtherElementsAndText) {
    Ref<VYVModel> model;
    // An ASSERT, since the lines below dereference the model and a failed load leaves it null.
    ASSERT_EQ(loadText(modelOf("<note>about the model</note>" + Entity + "<!-- comment --><description>x</description>" + Key +
                               "\n  <attribute name='title' type='string' optional='true'><ignored/></attribute>"
                               "<relationship name='self' entity='E' inverse='self' delete='nullify'/>"
                               "</entity><other name='F'/>"),
                       &model),
              "loaded");
    VYVEntity* entity = model->entityNamed(NS("E"));
    // The element "other" has a name too, but only "entity" elements are opened, so "F" adds
    // nothing.
    EXPECT_EQ(model->entitiesByName()->count(), 1u);
    // "self" gets a column because it is to-one, and it sorts before "title" although the file
    // lists it after.
    EXPECT_EQ(namesOf(entity->_schemaProperties()), (std::vector<std::string>{"persistentIdentifier", "self", "title"}));
    EXPECT_TRUE(model->path()->hasSuffix(NS("model.xvyv")));
}
