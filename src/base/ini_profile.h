#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/durable_file.h"

namespace base {

// An INI file with the semantics the program's files rely on: section and
// key names compare case-insensitively, values are trimmed, a missing file or
// key gives the default, a non-numeric integer reads as 0. Writing changes
// only the key written and keeps every other line; the file is rewritten
// through a temporary file renamed over the old one, so a crash never leaves
// half a file. Line breaks inside values are replaced by blanks so that a
// value cannot add keys or sections.
class IniProfile {
public:
    IniProfile() = default;
    // Loads the file if it exists; a missing or unreadable file is empty.
    explicit IniProfile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }
    void reload();

    bool hasKey(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    long long readInt(std::string_view section, std::string_view key, long long fallback) const;
    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(std::string_view section) const;

    // Changes the value in memory only; save() writes the file.
    void set(std::string_view section, std::string_view key, std::string_view value);
    void setInt(std::string_view section, std::string_view key, long long value);
    // Writes the whole file atomically (through a symbolic link to its
    // target); the system's reason when it could not be written.
    WriteOutcome save() const;
    // set() then save().
    WriteOutcome writeString(std::string_view section, std::string_view key, std::string_view value);
    WriteOutcome writeInt(std::string_view section, std::string_view key, long long value);
    // Removes the section and every key in it (in memory; save() writes the file).
    void removeSection(std::string_view section);

    // The text as it would be saved.
    std::string serialize() const;
    void parse(std::string_view text);

private:
    struct Line {
        std::string raw;     // the line as read, for comments and blank lines
        std::string key;     // empty for a raw line
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    const Section* findSection(std::string_view name) const;
    Section* findSection(std::string_view name);
    const Line* findLine(std::string_view section, std::string_view key) const;

    std::filesystem::path path_;
    std::vector<Line> preamble_;
    std::vector<Section> sections_;
};

} // namespace base
