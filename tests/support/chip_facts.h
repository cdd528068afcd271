#pragma once
// The record of real chips (tests/data/chip-facts.tsv) as the tests read it
// from the source tree: its rows split into their tab-separated fields, the
// comment and the header left out.
#include <fstream>
#include <string>
#include <vector>

namespace romsmith::testing_support {

inline std::vector<std::vector<std::string>> ReadChipFacts(const std::string& source_dir) {
    std::ifstream in(source_dir + "/tests/data/chip-facts.tsv");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        rows.push_back(fields);
    }
    return rows;
}

}  // namespace romsmith::testing_support
