// The JSON of list, test and info against the schema the README documents: every field present with its
// type, one name form (full stored path, directories ending in "/"), a type, the mode as an octal string,
// and no rate for empty items.
#include <regex>

#include <nlohmann/json.hpp>

#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

using nlohmann::json;

enum class T { String, Number, Bool, Array, Object, StringOrNull, NumberOrNull, ObjectOrNull };

bool HasType(const json& value, T type) {
    switch (type) {
        case T::String: return value.is_string();
        case T::Number: return value.is_number();
        case T::Bool: return value.is_boolean();
        case T::Array: return value.is_array();
        case T::Object: return value.is_object();
        case T::StringOrNull: return value.is_string() || value.is_null();
        case T::NumberOrNull: return value.is_number() || value.is_null();
        case T::ObjectOrNull: return value.is_object() || value.is_null();
    }
    // Reached only for a value outside the enum's named cases.
    return false;
}

// Exactly these fields, each of its type.
void ExpectSchema(const json& object, const std::map<std::string, T>& schema, const std::string& what) {
    // An ASSERT in a void helper returns only from the helper, so the calling test goes on to
    // check the next object.
    ASSERT_TRUE(object.is_object()) << what;
    // The size check and the contains check together mean exactly the schema's fields: no extra
    // and none missing.
    EXPECT_EQ(object.size(), schema.size()) << what << ": " << object.dump();
    for (const auto& [field, type] : schema) {
        ASSERT_TRUE(object.contains(field)) << what << " lacks " << field;
        EXPECT_TRUE(HasType(object[field], type)) << what << "." << field << " = " << object[field].dump();
    }
}

// A list item's fields. Mode and rate may be null; the other ten are always typed values.
const std::map<std::string, T> kItemSchema{
    {"name", T::String},   {"type", T::String},         {"mode", T::StringOrNull}, {"size", T::Number},
    {"packed", T::Number}, {"rate", T::NumberOrNull},   {"encrypted", T::Bool},    {"modified", T::String},
    {"crc", T::String},    {"attributes", T::Number},   {"method", T::String},     {"comment", T::String}};
const std::map<std::string, T> kListSchema{{"archive", T::String},   {"flavour", T::String},
                                           {"comment", T::String},   {"recovered", T::Bool},
                                           {"encryption", T::String}, {"protection", T::String},
                                           {"items", T::Array}};
// The top level of test: "tested" and "failed" are counts beside the items array. Each item has
// only a name, a type and a result.
const std::map<std::string, T> kTestSchema{
    {"archive", T::String}, {"recovered", T::Bool}, {"items", T::Array}, {"tested", T::Number}, {"failed", T::Number}};
const std::map<std::string, T> kTestItemSchema{{"name", T::String}, {"type", T::String}, {"result", T::String}};
// Info's fields. Tag, volume_number and split_archive may be null, and algorithms must be an
// object.
const std::map<std::string, T> kInfoSchema{
    {"archive", T::String},         {"flavour", T::String},        {"comment", T::String},
    {"tag", T::ObjectOrNull},       {"password_check", T::Bool},   {"password_check_encrypted", T::Bool},
    {"items", T::Number},           {"directories", T::Number},    {"encryption", T::String},
    {"encrypted_items", T::Number}, {"algorithms", T::Object},     {"protection", T::String},    {"size", T::Number},
    {"packed", T::Number},          {"volumes", T::Number},         {"spanning", T::String},       {"stub_size", T::Number},
    {"volume_number", T::NumberOrNull}, {"split_archive", T::StringOrNull}, {"volume_files", T::Array},
    {"recovered", T::Bool}};

class JsonSchemaTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        MakeTree();
        WriteFile(Path("src/empty.txt"), "");
        // Gives a.txt a known mode, which list must print as the string "0640".
        fs::permissions(Path("src/a.txt"), fs::perms(0640));
        ASSERT_EQ(Cli({"create", "arc.kvx", "-p", "pw", "-C", "src", "*"}).Code, 0);
    }
};

TEST_F(JsonSchemaTest, ListTestAndInfoFollowTheSchema) {
    const TCliResult list = Cli({"list", "arc.kvx", "-p", "pw", "--json"});
    ASSERT_EQ(list.Code, 0) << Explain(list);
    const json l = json::parse(list.Out);
    ExpectSchema(l, kListSchema, "list");
    std::map<std::string, json> byName;
    for (const json& item : l["items"]) {
        ExpectSchema(item, kItemSchema, "list item");
        // Items are keyed by printed name; a repeated name would overwrite the earlier entry and
        // only the last one would be checked.
        byName[item["name"]] = item;
        const std::string name = item["name"];
        // The one name form: an item is a directory exactly when its name ends in "/".
        EXPECT_EQ(item["type"] == "directory", name.back() == '/') << name;
        if (!item["mode"].is_null()) {
            // Mode, when present, is "0" followed by three octal digits, e.g. "0640"; a null mode
            // is accepted.
            EXPECT_TRUE(std::regex_match(item["mode"].get<std::string>(), std::regex("0[0-7]{3}"))) << item.dump();
        }
    }
    // Both a nested file and its directory entry must appear under the full stored path.
    ASSERT_TRUE(byName.count("docs/sub/d.bin")) << l.dump();
    ASSERT_TRUE(byName.count("docs/sub/")) << l.dump();
    EXPECT_EQ(byName["docs/sub/"]["type"], "directory");
    // A directory has no rate, while a non-empty file has a numeric one.
    EXPECT_TRUE(byName["docs/sub/"]["rate"].is_null());
    EXPECT_EQ(byName["docs/sub/d.bin"]["type"], "file");
    EXPECT_TRUE(byName["docs/sub/d.bin"]["rate"].is_number());
    EXPECT_TRUE(byName["empty.txt"]["rate"].is_null());
    EXPECT_EQ(byName["a.txt"]["mode"], "0640");

    const TCliResult test = Cli({"test", "arc.kvx", "-p", "pw", "--json"});
    ASSERT_EQ(test.Code, 0) << Explain(test);
    const json t = json::parse(test.Out);
    ExpectSchema(t, kTestSchema, "test");
    std::set<std::string> tested;
    for (const json& item : t["items"]) {
        ExpectSchema(item, kTestItemSchema, "test item");
        tested.insert(item["name"].get<std::string>());
    }
    // The same names in the same form.
    for (const auto& [name, item] : byName) EXPECT_TRUE(tested.count(name)) << name;

    const TCliResult info = Cli({"info", "arc.kvx", "-p", "pw", "--json"});
    ASSERT_EQ(info.Code, 0) << Explain(info);
    // Info is checked for shape only, not for values.
    ExpectSchema(json::parse(info.Out), kInfoSchema, "info");
}

}  // namespace
}  // namespace sorvel::clitest
