#include "host/run_result.h"

#include <sys/stat.h>

#include <ctime>
#include <nlohmann/json.hpp>
#include <span>

#include "dos_runtime/whole_file.h"

namespace romsmith::host {
namespace {

// Fields in the order the schema lists them, for a reader of the file.
using json = nlohmann::ordered_json;

// The format of the object, raised when a field changes its meaning.
constexpr int kResultFormat = 1;

std::string UtcTime(std::chrono::system_clock::time_point at) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

json OrNull(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }
json OrNull(const std::optional<uint32_t>& number) { return number ? json(*number) : json(nullptr); }

json ChipJson(const std::optional<ChipFacts>& chip) {
    if (!chip) return nullptr;
    char id[8];
    std::snprintf(id, sizeof id, "%02X%02X", chip->maker_id, chip->device_id);
    json layout = json::array();
    for (const EraseBlockRun& run : chip->layout) layout.push_back({{"count", run.count}, {"size", run.size}});
    return {{"id", id}, {"maker", chip->maker}, {"name", chip->name}, {"size", chip->size}, {"layout", layout}};
}

json VerifyJson(const std::optional<VerifyDetail>& verify) {
    if (!verify) return nullptr;
    return {{"compared", verify->compared},
            {"differing", verify->differing},
            {"bytes_differing", verify->bytes_differing},
            {"first_difference", OrNull(verify->first_difference)},
            {"first_difference_address", OrNull(verify->first_difference_address)}};
}

}  // namespace

std::string RunResultJson(const RunSummary& summary, const ResultMachine& machine, const std::string& version,
                          int exit_code, std::chrono::system_clock::time_point ended) {
    const RunFacts facts = summary.Facts();
    json operations = json::array();
    for (const RunOutcome& outcome : summary.Outcomes())
        operations.push_back({{"outcome", outcome.line}, {"verify", VerifyJson(outcome.verify)}});
    json result = {
        {"format", kResultFormat},
        {"version", version},
        {"machine",
         {{"backend", machine.native ? "native" : "emulated"},
          {"name", OrNull(machine.name)},
          {"profile", OrNull(machine.profile)}}},
        {"chip", ChipJson(facts.chip)},
        {"chipset", OrNull(facts.chipset)},
        {"board", {{"bios_id", OrNull(facts.bios_id)}, {"dmi_board", OrNull(facts.dmi_board)}}},
        {"operations", operations},
        {"warnings", summary.Warnings()},
        {"archive", OrNull(summary.Archive())},
        {"journal", summary.FlashJournalEntry().empty() ? json(nullptr) : json(summary.FlashJournalEntry())},
        {"exit_code", exit_code},
        {"exit_meaning", std::string(ExitCodeMeaning(exit_code))},
        {"started", UtcTime(summary.Started())},
        {"ended", UtcTime(ended)},
    };
    return result.dump(2, ' ', false, json::error_handler_t::replace) + '\n';
}

Result<void> WriteRunResult(const std::filesystem::path& path, const std::string& json_text, OutputPolicy policy) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(json_text.data()), json_text.size());
    Result<void> written = dos_runtime::WriteFileAtomically(path, bytes,
                                                            policy == OutputPolicy::RealMachine ? 0600 : 0644);
    if (!written.ok()) return Error("--json: " + written.message());
    return {};
}

Result<void> CheckRunResultOutput(const std::filesystem::path& path, const RunInputs& inputs) {
    TRY(CheckHostOutput("--json", path, inputs));
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
        const char* kind = S_ISFIFO(status.st_mode) ? "a FIFO" : "a device";
        return Error("--json=" + path.string() + ": is " + kind + ", not a file to replace: nothing done");
    }
    return {};
}

}  // namespace romsmith::host
