// The QEMU test's check of the result a real machine's run wrote (--json):
// check_result SCHEMA RESULT exits 0 when RESULT is one JSON object that
// the schema allows, else names each fault on standard error.
#include <fstream>
#include <iostream>
#include <sstream>

#include "support/result_schema.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: check_result SCHEMA RESULT\n";
        return 2;
    }
    const auto read = [](const char* path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str(), nullptr, false);
    };
    const nlohmann::json schema = read(argv[1]), result = read(argv[2]);
    if (schema.is_discarded() || result.is_discarded()) {
        std::cerr << (schema.is_discarded() ? argv[1] : argv[2]) << ": not JSON\n";
        return 1;
    }
    const std::string faults = romsmith::e2e::SchemaFaults(result, schema);
    std::cerr << faults;
    return faults.empty() ? 0 : 1;
}
