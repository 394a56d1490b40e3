/*
 * Renders a SessionReport as INI text: a [session] section with one key per field, then a
 * [refusals] section whose keys number the refusals from 1. The text is written through a
 * temporary file renamed into place. markReportAbandoned edits such a text rather than rendering
 * it again, so it depends on the exact "outcome = open" and "count = " lines that renderReport
 * writes.
 */
#include "vdrive/session_report.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <system_error>


namespace vdrive {

namespace {

std::string hexEntries(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        // Puts a space before every eighth byte after the first. For example, 10 bytes render as
        // 16 hex digits, a space, then 4 more.
        if (i > 0 && i % 8 == 0)
            out.push_back(' ');
        out += hex;
    }
    return out;
}

std::string oneLine(std::string text)
{
    // Each refusal must stay a single "key = value" line; a line break inside a reason would split
    // it.
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// Through a temporary file renamed over the old one.
bool writeText(const std::filesystem::path& file, const std::string& text)
{
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    auto temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // A failed open or write returns false before the rename, so an earlier file under the
        // final name stays as it was.
        if (!out)
            return false;
        out << text;
        if (!out)
            return false;
    }
    std::filesystem::rename(temp, file, ec);
    return !ec;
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
    add("write_offset", std::to_string(r.writeOffset));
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
        // Each value is "command; KK/AA/QQ; reason", with the sense triple from formatSense.
        add(std::to_string(i + 1).c_str(), oneLine(f.command + "; " + formatSense(f.sense) + "; " + f.reason));
    }
    return out;
}

bool markReportAbandoned(const std::filesystem::path& file, const std::string& why)
{
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string open = "outcome = open\n";
    const std::string count = "count = ";
    auto outcome = text.find(open);
    auto counted = text.rfind(count);
    // A missing file, or a text that is not in rendered form, gives no match, and nothing is
    // written.
    if (outcome == std::string::npos || counted == std::string::npos)
        return false;
    text.replace(outcome, open.size(), "outcome = abandoned\n");
    // Replacing "open" with "abandoned" makes the text five characters longer, so the count line
    // is searched for again rather than reused.
    counted = text.rfind(count);
    auto end = text.find('\n', counted);
    // atoi reads the digits after "count = " and stops at the newline. For example, "count = 2"
    // becomes "count = 3", and a line "3 = (session end); ..." is appended.
    int refusals = std::atoi(text.c_str() + counted + count.size()) + 1;
    text.replace(counted, end - counted, count + std::to_string(refusals));
    text += std::to_string(refusals) + " = (session end); " + formatSense(sense::kNoSense) + "; " + oneLine(why) + "\n";
    return writeText(file, text);
}

bool writeReport(const std::filesystem::path& file, const SessionReport& report)
{
    return writeText(file, renderReport(report));
}

} // namespace vdrive
