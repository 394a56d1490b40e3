#include "vdrive/session_report.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "base/ini_profile.h"

namespace vdrive {

namespace {

std::string hexEntries(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        if (i > 0 && i % 8 == 0)
            out.push_back(' ');
        out += hex;
    }
    return out;
}

std::string oneLine(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

} // namespace

std::string renderReport(const SessionReport& r)
{
    std::string out = "[session]\n";
    auto add = [&out](const char* key, const std::string& value) { out += std::string(key) + " = " + value + "\n"; };
    add("outcome", r.outcome);
    add("write_type", std::to_string(r.writeType));
    add("data_block_type", std::to_string(r.dataBlockType));
    add("test_write", r.testWrite ? "1" : "0");
    add("underrun_protection", r.underrunProtection ? "1" : "0");
    add("speed", std::to_string(r.speed));
    add("cue_sheet", hexEntries(r.cueSheet));
    add("cd_text_packs", std::to_string(r.cdTextPacks));
    add("cd_text_blocks", std::to_string(r.cdTextBlocks));
    add("lead_in_blocks", std::to_string(r.leadInBlocks));
    add("pause_blocks", std::to_string(r.pauseBlocks));
    add("pause_audio_blocks", std::to_string(r.pauseAudioBlocks));
    add("program_blocks", std::to_string(r.programBlocks));
    add("lead_out_blocks", std::to_string(r.leadOutBlocks));
    add("underruns_avoided", std::to_string(r.underrunsAvoided));
    add("busy_answers", std::to_string(r.busyAnswers));
    add("image", r.image.string());
    out += "\n[refusals]\n";
    add("count", std::to_string(r.refusals.size()));
    for (std::size_t i = 0; i < r.refusals.size(); ++i) {
        const Refusal& f = r.refusals[i];
        add(std::to_string(i + 1).c_str(), oneLine(f.command + "; " + formatSense(f.sense) + "; " + f.reason));
    }
    return out;
}

bool markReportAbandoned(const std::filesystem::path& file, const std::string& why)
{
    base::IniProfile report(file);
    if (report.readString("session", "outcome") != "open")
        return false;
    report.set("session", "outcome", "abandoned");
    long long count = report.readInt("refusals", "count", 0) + 1;
    report.set("refusals", "count", std::to_string(count));
    report.set("refusals", std::to_string(count), "(session end); " + formatSense(sense::kNoSense) + "; " + why);
    return report.save();
}

bool writeReport(const std::filesystem::path& file, const SessionReport& report)
{
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    auto temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << renderReport(report);
        if (!out)
            return false;
    }
    std::filesystem::rename(temp, file, ec);
    return !ec;
}

} // namespace vdrive
