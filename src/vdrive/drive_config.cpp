#include "vdrive/drive_config.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "base/text_util.h"
#include "base/writable_dirs.h"
#include "vdrive/messages.h"

namespace vdrive {

namespace {

std::optional<bool> parseBool(std::string_view value)
{
    std::string v = base::toLowerAscii(value);
    if (v == "yes" || v == "true" || v == "on" || v == "1")
        return true;
    if (v == "no" || v == "false" || v == "off" || v == "0")
        return false;
    return std::nullopt;
}

std::optional<long long> parseInteger(std::string_view value, long long low, long long high)
{
    std::string v = base::trim(value);
    if (v.empty())
        return std::nullopt;
    std::size_t at = v[0] == '-' || v[0] == '+' ? 1 : 0;
    if (at == v.size() || v.size() > 12)
        return std::nullopt;
    for (std::size_t i = at; i < v.size(); ++i)
        if (v[i] < '0' || v[i] > '9')
            return std::nullopt;
    long long number = std::stoll(v);
    if (number < low || number > high)
        return std::nullopt;
    return number;
}

std::vector<std::string> splitList(std::string_view value)
{
    std::vector<std::string> items;
    std::string item;
    for (char c : value) {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!item.empty())
                items.push_back(item);
            item.clear();
        } else {
            item.push_back(c);
        }
    }
    if (!item.empty())
        items.push_back(item);
    return items;
}

std::optional<MediumKind> parseMediumKind(std::string_view value)
{
    std::string v = base::toLowerAscii(value);
    if (v == "none")
        return MediumKind::None;
    if (v == "cd-r")
        return MediumKind::BlankCdR;
    if (v == "cd-rw")
        return MediumKind::BlankCdRw;
    if (v == "written-cd-r")
        return MediumKind::WrittenCdR;
    if (v == "written-cd-rw")
        return MediumKind::WrittenCdRw;
    if (v == "image")
        return MediumKind::PressedDisc;
    return std::nullopt;
}

bool needsImage(MediumKind kind)
{
    return kind == MediumKind::WrittenCdR || kind == MediumKind::WrittenCdRw || kind == MediumKind::PressedDisc;
}

std::filesystem::path resolve(const std::filesystem::path& base, std::string_view value)
{
    std::filesystem::path p{std::string(value)};
    return p.is_absolute() ? p : base / p;
}

// Applies one key; false when the value is not acceptable.
class KeyApplier {
public:
    KeyApplier(VirtualDriveConfig& drive, std::filesystem::path folder) : d_(drive), folder_(std::move(folder)) {}

    // nullopt: unknown key; false: bad value.
    std::optional<bool> apply(const std::string& key, const std::string& value)
    {
        if (key == "vendor")
            return text(d_.vendor, value, 8);
        if (key == "product")
            return text(d_.product, value, 16);
        if (key == "revision")
            return text(d_.revision, value, 4);
        if (key == "writer")
            return flag(d_.writer, value);
        if (key == "medium") {
            auto kind = parseMediumKind(value);
            if (kind)
                d_.medium.kind = *kind;
            return kind.has_value();
        }
        if (key == "image") {
            d_.medium.image = resolve(folder_, value);
            return !value.empty();
        }
        if (key == "capacity") {
            auto minutes = parseInteger(value, 74, 80);
            if (!minutes || (*minutes != 74 && *minutes != 80))
                return false;
            d_.medium.capacityMinutes = static_cast<int>(*minutes);
            return true;
        }
        if (key == "lead_in_start")
            return msf(d_.medium.leadInStart, value, true);
        if (key == "last_lead_out_start") {
            Msf m;
            if (!msf(m, value, false))
                return false;
            d_.medium.lastLeadOutStart = m;
            return true;
        }
        if (key == "not_blank")
            return flag(d_.faults.notBlank, value);
        if (key == "write_modes")
            return writeModes(value);
        if (key == "raw_block_types")
            return numberSet(d_.rawBlockTypes, value, 1, 3) && !d_.rawBlockTypes.empty();
        if (key == "image_folder") {
            d_.imageFolder = resolve(folder_, value);
            return !value.empty();
        }
        if (key == "name_pattern") {
            d_.namePattern = value;
            return !value.empty() && value.find('/') == std::string::npos;
        }
        if (key == "image_recorder")
            return flag(d_.imageRecorder, value);
        if (key == "state")
            return flag(d_.persistState, value);
        if (key == "speed")
            return integer(d_.speed, value, 0, 100);
        if (key == "buffer_kb") {
            int kb = 0;
            if (!integer(kb, value, 64, 65536))
                return false;
            d_.bufferBytes = static_cast<std::size_t>(kb) * 1024;
            return true;
        }
        if (key == "busy_cue_sheet")
            return integer(d_.faults.busyCueSheet, value, 0, 100000);
        if (key == "busy_write")
            return integer(d_.faults.busyWrite, value, 0, 100000);
        if (key == "busy_after_blank")
            return integer(d_.faults.busyAfterBlank, value, 0, 100000);
        if (key == "busy_after_lead_out")
            return integer(d_.faults.busyAfterLeadOut, value, 0, 100000);
        if (key == "busy_ascq") {
            int ascq = 0;
            if (!integer(ascq, value, 7, 8))
                return false;
            d_.faults.busyAscq = ascq;
            return true;
        }
        if (key == "write_error_lba") {
            int lba = 0;
            if (!integer(lba, value, -500000, 500000))
                return false;
            d_.faults.writeErrorLba = lba;
            return true;
        }
        if (key == "refuse_speeds")
            return numberSet(d_.faults.refusedSpeeds, value, 0, 100);
        return std::nullopt;
    }

private:
    static bool text(std::string& field, const std::string& value, std::size_t max)
    {
        if (value.size() > max)
            return false;
        for (unsigned char c : value)
            if (c < 0x20 || c > 0x7E)
                return false;
        field = value;
        return true;
    }
    static bool flag(bool& field, const std::string& value)
    {
        auto b = parseBool(value);
        if (b)
            field = *b;
        return b.has_value();
    }
    static bool integer(int& field, const std::string& value, long long low, long long high)
    {
        auto n = parseInteger(value, low, high);
        if (n)
            field = static_cast<int>(*n);
        return n.has_value();
    }
    static bool msf(Msf& field, const std::string& value, bool leadIn)
    {
        auto m = parseMsf(value);
        if (!m || m->minute > 99)
            return false;
        if (leadIn && m->minute < 80)
            return false;
        field = *m;
        return true;
    }
    static bool numberSet(std::set<int>& field, const std::string& value, long long low, long long high)
    {
        std::set<int> numbers;
        for (const auto& item : splitList(value)) {
            auto n = parseInteger(item, low, high);
            if (!n)
                return false;
            numbers.insert(static_cast<int>(*n));
        }
        field = numbers;
        return true;
    }
    bool writeModes(const std::string& value)
    {
        bool sao = false;
        bool raw = false;
        for (const auto& item : splitList(value)) {
            std::string mode = base::toLowerAscii(item);
            if (mode == "sao")
                sao = true;
            else if (mode == "raw")
                raw = true;
            else
                return false;
        }
        d_.sessionAtOnce = sao;
        d_.raw = raw;
        return true;
    }

    VirtualDriveConfig& d_;
    std::filesystem::path folder_;
};

ConfigError errorAt(const std::filesystem::path& file, int line, int id, std::string argument)
{
    return ConfigError{file, line, id, std::move(argument)};
}

} // namespace

Msf MediumSpec::lastPossibleLeadOutStart() const
{
    if (lastLeadOutStart)
        return *lastLeadOutStart;
    return capacityMinutes == 74 ? Msf{74, 0, 0} : Msf{79, 59, 74};
}

std::filesystem::path VirtualDriveConfig::stateFile() const
{
    if (!persistState || imageFolder.empty())
        return {};
    std::string file;
    for (char c : name)
        file.push_back(c == '/' || c == '\\' ? '_' : c);
    return imageFolder / (file + ".state");
}

ConfigLoad parseDriveConfigs(std::string_view text, const std::filesystem::path& file)
{
    ConfigLoad load;
    std::filesystem::path folder = file.parent_path();
    std::vector<int> sectionLines;
    auto fail = [&](ConfigError error) {
        load.drives.clear();
        load.error = std::move(error);
        return load;
    };

    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        std::string_view raw = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNumber;
        std::string line = base::trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3)
                return fail(errorAt(file, lineNumber, msg::kConfigBadLine, line));
            std::string name = base::trim(std::string_view(line).substr(1, line.size() - 2));
            if (name.empty())
                return fail(errorAt(file, lineNumber, msg::kConfigBadLine, line));
            for (const auto& d : load.drives)
                if (base::equalsIgnoreCase(d.name, name))
                    return fail(errorAt(file, lineNumber, msg::kConfigDuplicateDrive, name));
            VirtualDriveConfig drive;
            drive.name = name;
            drive.imageFolder = folder / "images";
            load.drives.push_back(drive);
            sectionLines.push_back(lineNumber);
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos)
            return fail(errorAt(file, lineNumber, msg::kConfigBadLine, line));
        std::string key = base::toLowerAscii(base::trim(std::string_view(line).substr(0, eq)));
        std::string value = base::trim(std::string_view(line).substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (load.drives.empty())
            return fail(errorAt(file, lineNumber, msg::kConfigOutsideSection, key));
        KeyApplier applier(load.drives.back(), folder);
        auto applied = applier.apply(key, value);
        if (!applied)
            return fail(errorAt(file, lineNumber, msg::kConfigUnknownKey, key));
        if (!*applied)
            return fail(errorAt(file, lineNumber, msg::kConfigBadValue, line));
    }
    for (std::size_t i = 0; i < load.drives.size(); ++i) {
        const auto& d = load.drives[i];
        if (needsImage(d.medium.kind) && d.medium.image.empty())
            return fail(errorAt(file, sectionLines[i], msg::kConfigNeedsImage, d.name));
    }
    return load;
}

ConfigLoad loadDriveConfigs(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return {};
    auto absolute = std::filesystem::absolute(file, ec);
    if (!ec && absolute != file)
        return loadDriveConfigs(absolute);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return ConfigLoad{{}, errorAt(file, 0, msg::kConfigUnreadable, file.string())};
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parseDriveConfigs(buffer.str(), file);
}

std::filesystem::path writableConfigDir(const std::optional<std::filesystem::path>& given)
{
    return base::resolveWritableDirs(base::programDirectory(), given.value_or(std::filesystem::path()),
                                     base::Environment::fromProcess())
        .configDir;
}

std::filesystem::path defaultConfigFile(const std::optional<std::filesystem::path>& given)
{
    return writableConfigDir(given) / kConfigFileName;
}

} // namespace vdrive
