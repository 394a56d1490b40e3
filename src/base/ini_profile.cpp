#include "base/ini_profile.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>
#include <cerrno>

#include "base/durable_file.h"
#include "base/text_util.h"

namespace base {

namespace {

std::string withoutLineBreaks(std::string_view value)
{
    std::string out(value);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

} // namespace

IniProfile::IniProfile(std::filesystem::path path) : path_(std::move(path))
{
    reload();
}

void IniProfile::reload()
{
    preamble_.clear();
    sections_.clear();
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        return;
    std::stringstream buffer;
    buffer << in.rdbuf();
    parse(buffer.str());
}

void IniProfile::parse(std::string_view text)
{
    preamble_.clear();
    sections_.clear();
    std::vector<Line>* current = &preamble_;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        std::string_view raw = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        std::string line = trim(raw);
        if (line.size() >= 2 && line.front() == '[' && line.find(']') != std::string::npos) {
            sections_.push_back({trim(std::string_view(line).substr(1, line.find(']') - 1)), {}});
            current = &sections_.back().lines;
            continue;
        }
        auto eq = line.find('=');
        if (line.empty() || line.front() == ';' || eq == std::string::npos) {
            current->push_back({std::string(raw), {}, {}});
            continue;
        }
        std::string key = trim(std::string_view(line).substr(0, eq));
        std::string value = trim(std::string_view(line).substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        current->push_back({std::string(raw), key, value});
    }
}

const IniProfile::Section* IniProfile::findSection(std::string_view name) const
{
    for (const auto& s : sections_)
        if (equalsIgnoreCase(s.name, name))
            return &s;
    return nullptr;
}

IniProfile::Section* IniProfile::findSection(std::string_view name)
{
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const IniProfile::Line* IniProfile::findLine(std::string_view section, std::string_view key) const
{
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    for (const auto& l : s->lines)
        if (!l.key.empty() && equalsIgnoreCase(l.key, key))
            return &l;
    return nullptr;
}

bool IniProfile::hasKey(std::string_view section, std::string_view key) const
{
    return findLine(section, key) != nullptr;
}

std::string IniProfile::readString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    const Line* l = findLine(section, key);
    return l ? l->value : trim(fallback);
}

long long IniProfile::readInt(std::string_view section, std::string_view key, long long fallback) const
{
    const Line* l = findLine(section, key);
    return l ? parseLeadingInt(l->value) : fallback;
}

std::vector<std::string> IniProfile::sectionNames() const
{
    std::vector<std::string> names;
    for (const auto& s : sections_)
        names.push_back(s.name);
    return names;
}

std::vector<std::string> IniProfile::keyNames(std::string_view section) const
{
    std::vector<std::string> names;
    if (const Section* s = findSection(section))
        for (const auto& l : s->lines)
            if (!l.key.empty())
                names.push_back(l.key);
    return names;
}

void IniProfile::set(std::string_view section, std::string_view key, std::string_view value)
{
    std::string clean = withoutLineBreaks(value);
    Section* s = findSection(section);
    if (!s) {
        sections_.push_back({std::string(section), {}});
        s = &sections_.back();
    }
    for (auto& l : s->lines) {
        if (!l.key.empty() && equalsIgnoreCase(l.key, key)) {
            l.value = clean;
            l.raw = l.key + "=" + clean;
            return;
        }
    }
    // Insert after the last key so that trailing blank lines stay last.
    auto at = s->lines.end();
    while (at != s->lines.begin() && std::prev(at)->key.empty() && trim(std::prev(at)->raw).empty())
        --at;
    s->lines.insert(at, {std::string(key) + "=" + clean, std::string(key), clean});
}

void IniProfile::removeSection(std::string_view section)
{
    std::erase_if(sections_, [section](const Section& s) { return equalsIgnoreCase(s.name, section); });
}

void IniProfile::setInt(std::string_view section, std::string_view key, long long value)
{
    set(section, key, std::to_string(value));
}

std::string IniProfile::serialize() const
{
    std::string out;
    for (const auto& l : preamble_)
        out += l.raw + "\n";
    for (const auto& s : sections_) {
        out += "[" + s.name + "]\n";
        for (const auto& l : s.lines)
            out += l.raw + "\n";
    }
    return out;
}

WriteOutcome IniProfile::save() const
{
    if (path_.empty())
        return WriteOutcome::failed(ENOENT);
    std::error_code ec;
    if (path_.has_parent_path())
        std::filesystem::create_directories(path_.parent_path(), ec);
    return writeFileDurably(path_.string(), serialize());
}

WriteOutcome IniProfile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    set(section, key, value);
    return save();
}

WriteOutcome IniProfile::writeInt(std::string_view section, std::string_view key, long long value)
{
    setInt(section, key, value);
    return save();
}

} // namespace base
