#pragma once
#include <filesystem>
#include <string>

namespace device {

// A shared library loaded at run time; unloaded when the object goes.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads the file; false (and the reason in lastError()) when it cannot be loaded.
    bool load(const std::filesystem::path& file);
    bool isLoaded() const { return handle_ != nullptr; }
    // The address of an exported symbol, or nullptr.
    void* symbol(const char* name) const;
    const std::string& lastError() const { return lastError_; }

private:
    void unload();

    void* handle_ = nullptr;
    std::string lastError_;
};


} // namespace device
