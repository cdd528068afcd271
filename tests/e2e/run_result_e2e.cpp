// --json: every way a run ends leaves one whole JSON object that matches the
// schema of docs/result.schema.json, so the document and the output cannot
// part: a success, a failed verification, a refusal, a break and a power cut
// alike. The file is an output like the others: it never lands on an input,
// and a FIFO or a device cannot take it.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "support/other_board.h"
#include "support/result_schema.h"
#include "support/traced_run.h"

namespace romsmith::e2e {
namespace {

using nlohmann::json;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Parsed once, at the first call, and kept for the whole process, so the returned reference stays
// valid. A schema that is not JSON makes parse throw here.
const json& Schema() {
    static const json schema = json::parse(ReadFile(SourceDir() / "docs" / "result.schema.json"));
    return schema;
}

// Returns the empty string when the value matches the schema; otherwise the text tells what is
// wrong.
std::string Faults(const json& value) { return SchemaFaults(value, Schema()); }

// The file the run wrote, parsed and checked against the schema.
json ResultOf(const fs::path& file) {
    // Only EXPECT checks are used, because gtest's ASSERT macros need a function that returns
    // void.
    const std::string text = ReadFile(file);
    EXPECT_FALSE(text.empty()) << file << " was not written";
    // The false turns exceptions off: broken JSON gives a discarded value, which the next check
    // reports together with the text.
    json result = json::parse(text, nullptr, false);
    EXPECT_FALSE(result.is_discarded()) << "not JSON:\n" << text;
    EXPECT_EQ(Faults(result), "") << text;
    return result;
}

// Looks for part anywhere inside an outcome. The const operator[] needs its keys to be present,
// which is why results come through ResultOf and its schema check first.
bool HasOutcome(const json& result, const std::string& part) {
    for (const json& operation : result["operations"]) {
        if (Has(operation["outcome"].get<std::string>(), part)) return true;
    }
    return false;
}

// The verify detail of the first outcome line that holds part.
json VerifyOf(const json& result, const std::string& part) {
    for (const json& operation : result["operations"]) {
        if (Has(operation["outcome"].get<std::string>(), part)) return operation["verify"];
    }
    // No matching line gives null, just like a matching line without a verification, so a test
    // that needs the line to exist asks for is_object().
    return nullptr;
}

TEST(RunResult, TheValidatorFindsWhatBreaksTheSchema) {
    Sandbox box;
    ASSERT_EQ(box.Run({"--json=r.json", "-QUIT"}).exit_code, 0);
    const json good = ResultOf(box.Work() / "r.json");
    // The unchanged result must have no faults, or the faults found below would prove nothing
    // about the changes.
    ASSERT_EQ(Faults(good), "");
    const std::pair<const char*, std::function<void(json&)>> broken[] = {
        {"a field left out", [](json& r) { r.erase("exit_code"); }},
        {"a field of another type", [](json& r) { r["chip"]["size"] = "256 KB"; }},
        {"a field the schema does not know", [](json& r) { r["board"]["maker"] = "ABIT"; }},
        {"a time that is not UTC", [](json& r) { r["started"] = "2027-01-03 15:00:00+01:00"; }},
        {"a chip ID that is not hex", [](json& r) { r["chip"]["id"] = "bf-b6"; }},
        {"an exit code past 255", [](json& r) { r["exit_code"] = 256; }},
        {"a backend nobody has", [](json& r) { r["machine"]["backend"] = "qemu"; }},
        {"an operation without its verify field",
         [](json& r) {
             // The double braces build an object with one pair, so the new operation has an
             // outcome and no verify field.
             r["operations"].push_back({{"outcome", "x"}});
         }},
    };
    for (const auto& [name, breaks] : broken) {
        // Each case starts from a fresh copy, so its fault comes from its own change alone.
        json result = good;
        breaks(result);
        EXPECT_NE(Faults(result), "") << name;
    }
}

TEST(RunResult, ASaveAndAFlashSayTheMachineChipBoardAndEachStep) {
    Sandbox box;
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 7));
    Result saved = box.Run({"--json=save.json", "-SAVE", "old.bin", "-QUIT"});
    ASSERT_EQ(saved.exit_code, 0) << saved.err;
    const json save = ResultOf(box.Work() / "save.json");
    EXPECT_EQ(save["exit_code"], 0);
    EXPECT_EQ(save["exit_meaning"], "the program ended by itself");
    EXPECT_EQ(save["machine"]["backend"], "emulated");
    EXPECT_EQ(save["machine"]["name"], "Intel 440BX + PIIX4E, SST 39SF020A");
    // No --machine is given, so the result must name the default machine's profile.
    EXPECT_EQ(save["machine"]["profile"], (box.DefaultMachine() / "profile.toml").string());
    EXPECT_EQ(save["chip"]["id"], "BFB6");
    EXPECT_EQ(save["chip"]["maker"], "SST");
    EXPECT_EQ(save["chip"]["size"], 262144);
    // 64 sectors of 4096 bytes make 262144, the size checked above.
    EXPECT_EQ(save["chip"]["layout"], json::parse(R"([{"count": 64, "size": 4096}])"));
    EXPECT_EQ(save["chipset"], "Intel AGPSet 440BX/ZX");
    EXPECT_EQ(save["board"]["bios_id"], kThisBoardId);
    EXPECT_EQ(save["board"]["dmi_board"], "ABIT BH6 1.0");
    EXPECT_TRUE(HasOutcome(save, "BIOS image saved to file old.bin (262144 bytes)")) << save.dump(2);
    EXPECT_TRUE(save["archive"].is_null());
    // The times are compared as text. With the year first, fixed widths and one time zone, text
    // order is time order; equal times are allowed for a short run.
    EXPECT_LE(save["started"].get<std::string>(), save["ended"].get<std::string>());

    // This run uses the same sandbox, so old.bin from the first run is what the chip holds before
    // the flash.
    Result flashed = box.Run({"--json=flash.json", "-E", "new.bin"});
    ASSERT_EQ(flashed.exit_code, 0) << flashed.err;
    const json flash = ResultOf(box.Work() / "flash.json");
    // Stops the test if the field is null, since get<std::string>() on a null value would throw in
    // the next line.
    ASSERT_TRUE(flash["archive"].is_string()) << flash.dump(2);
    EXPECT_EQ(ReadFile(flash["archive"].get<std::string>()), ReadFile(box.Work() / "old.bin"))
        << "the archive named holds the chip as it was";
    EXPECT_TRUE(HasOutcome(flash, "Flashing completed successfully"));
    ASSERT_TRUE(flash["journal"].is_string()) << flash.dump(2);
    EXPECT_TRUE(fs::is_regular_file(flash["journal"].get<std::string>())) << "the journal entry of the flash";
    EXPECT_TRUE(save["journal"].is_null()) << "a save writes no journal entry";
    const json verify = VerifyOf(flash, "Verification passed");
    ASSERT_TRUE(verify.is_object()) << flash.dump(2);
    // Without this, a verification that compared nothing would also report no differences.
    EXPECT_GT(verify["compared"], 0);
    EXPECT_EQ(verify["differing"], 0);
    EXPECT_EQ(verify["bytes_differing"], 0);
    EXPECT_TRUE(verify["first_difference"].is_null());
    EXPECT_TRUE(VerifyOf(flash, "Flashing image file new.bin").is_null()) << "only a verification has a verify detail";
    // A comparison has the detail of a verification, and its own code.
    Result differs = box.Run({"--json=flash.json", "--verify=old.bin"});
    // The chip now holds new.bin, so comparing it with the older image has to fail. The run
    // replaces flash.json, whose earlier content was already parsed.
    ASSERT_EQ(differs.exit_code, 7) << differs.err;
    const json compared = ResultOf(box.Work() / "flash.json");
    EXPECT_EQ(compared["exit_meaning"], "the chip does not hold the file --verify named");
    const json compare = VerifyOf(compared, "Verification failed");
    ASSERT_TRUE(compare.is_object()) << compared.dump(2);
    EXPECT_GT(compare["bytes_differing"], 0);
    EXPECT_TRUE(compare["first_difference"].is_number()) << compared.dump(2);
    EXPECT_TRUE(compared["archive"].is_null()) << "a comparison archives nothing";
    // Replaced whole: the runs left no temporary beside it.
    std::string listing;
    // The list is complete: these runs may leave nothing else in the work folder, neither a
    // temporary file nor a log.
    EXPECT_TRUE(FolderHoldsOnly(box.Work(), {"new.bin", "old.bin", "save.json", "flash.json"}, &listing)) << listing;
}

TEST(RunResult, AFailedVerificationNamesWhereTheChipFirstDiffers) {
    Sandbox box;
    const fs::path profile = MachineWithChip(box, "BFB6", "program_fails_at = [0x30004]\n");
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 5));
    // --assume=no answers the retry question, so the run ends with exit code 3 without any input.
    Result run = box.Run(On(profile, {"--json=r.json", "--assume=no", "-E", "new.bin"}));
    ASSERT_EQ(run.exit_code, 3) << run.err;
    const json result = ResultOf(box.Work() / "r.json");
    EXPECT_EQ(result["exit_code"], 3);
    EXPECT_EQ(result["exit_meaning"], "the flash failed verification and was not retried");
    EXPECT_TRUE(HasOutcome(result, "Flashing failed"));
    const json verify = VerifyOf(result, "Verification failed");
    ASSERT_TRUE(verify.is_object()) << result.dump(2);
    EXPECT_GE(verify["differing"], 1);
    EXPECT_GE(verify["bytes_differing"], 1);
    // The offset is counted from the start of the chip and must be exactly the address the profile
    // made fail.
    EXPECT_EQ(verify["first_difference"], 0x30004);
    // A 256 KB chip that ends at 4 GB starts at 0x100000000 - 0x40000 = 0xFFFC0000. Adding 0x30004
    // gives 0xFFFF0004, the address in brackets in the log line below.
    EXPECT_EQ(verify["first_difference_address"], 0xFFFC0000u + 0x30004);
    // The same place as the log's report of it.
    EXPECT_TRUE(Has(run.out, "Verify FAILED at 00030004 (FFFF0004)")) << run.out;
}

TEST(RunResult, ARefusalIsAResultToo) {
    Sandbox box;
    // 200000 / 32768 is about 6.1, so the size is no whole multiple and the image is refused for
    // that.
    WriteFile(box.Work() / "odd.bin", RandomImage(200000, 6));
    WriteOtherBoardImage(box, "p2b.bin");
    struct Case {
        const char* name;
        std::vector<std::string> words;
        int exit_code;
        const char* outcome;  // nullptr: the refusal came before the program had anything to say
        bool chip;            // the chip was identified before the refusal
    };
    // The first two cases fail on the image, after the chip was identified, with exit code 1. The
    // last two fail on the command line, with exit code 2, and the result then has no chip.
    const Case cases[] = {
        {"an image of the wrong size", {"-E", "odd.bin"}, 1, "refused: its size is not a multiple of 32768", true},
        {"another board's image", {"-E", "p2b.bin"}, 1, "the image is for 2A69KA1B, this board runs 2A69KG0J", true},
        {"a word that is no option", {"-SAV", "x.bin"}, 2, nullptr, false},
        {"a key script that is not there", {"--keys=missing.keys"}, 2, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the result of the case before, which could otherwise be read as this one's if
        // the run wrote nothing.
        fs::remove(box.Work() / "r.json");
        std::vector<std::string> words = c.words;
        words.insert(words.begin(), "--json=r.json");
        Result run = box.Run(words);
        ASSERT_EQ(run.exit_code, c.exit_code) << run.err;
        const json result = ResultOf(box.Work() / "r.json");
        EXPECT_EQ(result["exit_code"], c.exit_code);
        // Checked both ways: the chip must be an object when it was identified, and must not be
        // one when the refusal came earlier.
        EXPECT_EQ(result["chip"].is_object(), c.chip) << result.dump(2);
        if (c.outcome) {
            EXPECT_TRUE(HasOutcome(result, c.outcome)) << result.dump(2);
        }
        EXPECT_TRUE(result["archive"].is_null()) << "nothing was written, nothing archived";
    }
}

TEST(RunResult, ABreakOfTheKeysOrASignalEndsWithItsCode) {
    Sandbox box;
    // The @ is followed by no keys, so the menu finds none at its first wait and the run ends
    // there.
    Result ran_out = box.Run({"--json=keys.json", "--keys=@"});
    ASSERT_EQ(ran_out.exit_code, 255) << ran_out.err;
    const json keys = ResultOf(box.Work() / "keys.json");
    EXPECT_EQ(keys["exit_meaning"], "Ctrl-Break, a signal, or the keys ran out");
    EXPECT_TRUE(keys["chip"].is_object()) << "the menus came after the chip was found";

    // A signal while the chip is written: held until the range was verified.
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 8));
    const pid_t pid = box.Start({"--json=signal.json", "-LOG", "--realtime", "-E", "new.bin"});
    // The archived backup is the sign that the run has got past its preparations, so the signal
    // sent next arrives during the flash. Waiting for this line needs -LOG.
    ASSERT_TRUE(box.WaitForLog("Backup image archived", 30000));
    ::kill(pid, SIGINT);
    Result signalled = box.Wait(pid);
    ASSERT_EQ(signalled.exit_code, 255) << signalled.err;
    const json signal = ResultOf(box.Work() / "signal.json");
    EXPECT_EQ(signal["exit_code"], 255);
    EXPECT_TRUE(signal["archive"].is_string());
    // The verification passed although the exit code is 255: the write was carried through to its
    // end before the break took effect.
    EXPECT_TRUE(VerifyOf(signal, "Verification passed").is_object()) << signal.dump(2);
    // An ASSERT, because the next line reads the first element and needs it to exist.
    ASSERT_EQ(signal["warnings"].size(), 1u) << signal.dump(2);
    EXPECT_TRUE(Has(signal["warnings"][0].get<std::string>(), "Ctrl-Break (SIGINT) arrived while "));
}

TEST(RunResult, APowerCutOfTheEmulatedPcIsWritten) {
    Sandbox box;
    // The image has 262144 bytes, far more than 20000 writes can program, so the power goes before
    // the chip is full.
    const fs::path profile = MachineWithChip(box, "DA8C", "power_fail_after_writes = 20000\n");
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 9));
    Result run = box.Run(On(profile, {"--json=r.json", "-E", "new.bin"}));
    ASSERT_EQ(run.exit_code, 4) << run.err;
    const json result = ResultOf(box.Work() / "r.json");
    EXPECT_EQ(result["exit_code"], 4);
    EXPECT_EQ(result["exit_meaning"], "the emulated machine's power failed");
    EXPECT_EQ(result["machine"]["name"], "440BX with DA8C");
    EXPECT_TRUE(result["archive"].is_string()) << "the archive holds the chip as it was before the cut";
    EXPECT_FALSE(HasOutcome(result, "Verification")) << "the cut came before any verification";
}

// Names are bytes on Linux: a control character stays itself (a JSON
// escape), a byte that is no part of a UTF-8 character becomes U+FFFD, and
// the file stays valid JSON.
TEST(RunResult, OddFileNamesKeepTheFileValid) {
    Sandbox box;
    // Holds two control characters, a quote and a backslash, which JSON must escape, then two
    // bytes that are not valid UTF-8, and last a valid two-byte character.
    const std::string name = std::string("a\x01\x1b[1m\"\\") + "\xff\xfe" + "\xc3\xa9.bin";
    const std::string json_name = std::string("r\x02\xff.json");
    Result run = box.Run({"--json=" + json_name, "-SAVE", name, "-QUIT"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string text = ReadFile(box.Work() / json_name);
    // The raw text is searched because parsing would turn the escapes back into the characters and
    // hide how they were written.
    EXPECT_TRUE(Has(text, R"(a\u0001\u001b[1m\"\\)")) << text;
    const json result = ResultOf(box.Work() / json_name);
    // Each of the two invalid bytes becomes its own U+FFFD, the bytes EF BF BD, while the valid C3
    // A9 after them stays as it is.
    const std::string shown = std::string("a\x01\x1b[1m\"\\") + "\xef\xbf\xbd\xef\xbf\xbd" + "\xc3\xa9.bin";
    EXPECT_TRUE(HasOutcome(result, "BIOS image saved to file " + shown)) << text;
}

TEST(RunResult, TheFileNeverLandsOnAnInputNorOnAFifoOrDevice) {
    Sandbox box;
    // Creates the default machine, so that its profile exists to be read, linked to and compared.
    ASSERT_EQ(box.Run({"-QUIT"}).exit_code, 0);
    const fs::path profile = box.DefaultMachine() / "profile.toml";
    const std::string profile_before = ReadFile(profile);
    WriteFile(box.Work() / "new.bin", RandomImage(256 * 1024, 10));
    ASSERT_EQ(::mkfifo((box.Work() / "fifo").c_str(), 0600), 0);
    fs::create_directories(box.Work() / "folder");
    fs::create_symlink(profile, box.Work() / "link-to-profile");
    // The profile is named directly and through a link, so comparing path texts would not be
    // enough to recognise it. The image is refused because -E reads it in the same run.
    const std::pair<std::string, const char*> refused[] = {
        {profile.string(), "which the run reads and keeps"},
        {(box.Work() / "link-to-profile").string(), "which the run reads and keeps"},
        {"new.bin", "which the run reads and keeps"},
        {"fifo", "FIFO"},
        {"folder", "is a folder"},
        {"/dev/null", "is a device"},
    };
    for (const auto& [path, why] : refused) {
        SCOPED_TRACE(path);
        Result run = box.Run({"--json=" + path, "-E", "new.bin"});
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_TRUE(Has(run.err, "--json=")) << run.err;
        EXPECT_TRUE(Has(run.err, why)) << run.err;
    }
    // Neither the direct path nor the link may have changed the profile's contents.
    EXPECT_EQ(ReadFile(profile), profile_before);
    struct stat status {};
    // lstat looks at the entry itself and follows no link. A result moved into place would have
    // left a regular file under this name; the link is checked below for the same reason.
    ASSERT_EQ(::lstat((box.Work() / "fifo").c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_TRUE(fs::is_symlink(box.Work() / "link-to-profile"));
}

}  // namespace
}  // namespace romsmith::e2e
