#pragma once
// The run result's schema checked against a result: the e2e tests and the
// QEMU test's check of a real machine's result share it.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace romsmith::e2e {

// The part of JSON Schema the schema file uses: type (one or a list),
// enum, required, properties, additionalProperties false, items, minimum,
// maximum, pattern. A keyword it does not know fails, so the schema cannot
// grow a rule that nothing checks.
inline void Validate(const nlohmann::json& value, const nlohmann::json& schema, const std::string& where,
                     std::vector<std::string>& faults) {
    static const std::set<std::string> kKnown = {"$schema", "$id",      "title",      "description",          "type",
                                                 "enum",    "required", "properties", "additionalProperties", "items",
                                                 "minimum", "maximum",  "pattern"};
    for (const auto& [keyword, rule] : schema.items()) {
        if (!kKnown.contains(keyword))
            faults.push_back(where + ": the schema's keyword " + keyword + " is not checked");
    }
    const auto is_type = [&value](const std::string& type) {
        if (type == "object") return value.is_object();
        if (type == "array") return value.is_array();
        if (type == "string") return value.is_string();
        if (type == "integer") return value.is_number_integer();
        if (type == "boolean") return value.is_boolean();
        if (type == "null") return value.is_null();
        return false;
    };
    if (schema.contains("type")) {
        const nlohmann::json& type = schema["type"];
        bool matched = false;
        if (type.is_string()) matched = is_type(type.get<std::string>());
        for (const nlohmann::json& one : type.is_array() ? type : nlohmann::json::array())
            matched = matched || is_type(one);
        if (!matched) {
            faults.push_back(where + ": " + value.dump() + " is not of type " + type.dump());
            return;
        }
    }
    if (schema.contains("enum") &&
        std::find(schema["enum"].begin(), schema["enum"].end(), value) == schema["enum"].end())
        faults.push_back(where + ": " + value.dump() + " is none of " + schema["enum"].dump());
    if (value.is_number()) {
        if (schema.contains("minimum") && value < schema["minimum"]) faults.push_back(where + ": below the minimum");
        if (schema.contains("maximum") && value > schema["maximum"]) faults.push_back(where + ": above the maximum");
    }
    if (value.is_string() && schema.contains("pattern") &&
        !std::regex_search(value.get<std::string>(), std::regex(schema["pattern"].get<std::string>())))
        faults.push_back(where + ": " + value.dump() + " does not match " + schema["pattern"].dump());
    if (value.is_object()) {
        for (const nlohmann::json& name : schema.value("required", nlohmann::json::array())) {
            if (!value.contains(name)) faults.push_back(where + ": no field " + name.get<std::string>());
        }
        const nlohmann::json properties = schema.value("properties", nlohmann::json::object());
        for (const auto& [name, field] : value.items()) {
            if (properties.contains(name)) {
                Validate(field, properties[name], where + "." + name, faults);
            } else if (schema.value("additionalProperties", true) == false) {
                faults.push_back(where + ": field " + name + " is not in the schema");
            }
        }
    }
    if (value.is_array() && schema.contains("items")) {
        for (size_t i = 0; i < value.size(); ++i)
            Validate(value[i], schema["items"], where + "[" + std::to_string(i) + "]", faults);
    }
}

// Each place where value breaks the schema, a line each; empty when none.
inline std::string SchemaFaults(const nlohmann::json& value, const nlohmann::json& schema) {
    std::vector<std::string> faults;
    Validate(value, schema, "result", faults);
    std::string text;
    for (const std::string& fault : faults) text += fault + "\n";
    return text;
}

}  // namespace romsmith::e2e
