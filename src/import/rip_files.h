#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

// The files of a rip: a track is written to "NAME.part" beside its final
// name and renamed once its data is on disk; an existing file is never
// truncated.
namespace cdimport {

inline constexpr std::string_view kPartSuffix = ".part";

// A file name given with ".wav" with the extension of the format instead,
// its name part cut (on a UTF-8 character boundary) so that it still fits
// 255 bytes with ".part" added.
std::string withExtension(std::string_view wavName, std::string_view extension);

// The name with " (2)", " (3)", … before its extension: the first that
// neither exists in the folder nor is taken (the name itself when it is free).
std::string freeName(const std::filesystem::path& folder, std::string_view name,
                     const std::set<std::string>& taken = {});

// The file the track is written to before it is complete.
std::filesystem::path partPath(const std::filesystem::path& finalPath);

// Moves the complete, synced part file to its final name and syncs the
// folder; false, with the system's reason, when the rename fails.
bool publishPart(const std::filesystem::path& part, const std::filesystem::path& finalPath, std::string& error);

// What to do when a track's file already exists.
enum class ExistingFile { Ask, Overwrite, KeepBoth, Skip, Refuse };

} // namespace cdimport
