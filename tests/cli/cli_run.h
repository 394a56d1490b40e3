#pragma once
#include <sys/types.h>

#include <string>

#include "support/temp_dir.h"

// Runs the built sonatrix-cli with a private configuration directory.
namespace clitest {

struct CliRun {
    int status = -1;
    std::string output; // standard output and standard error together
};

// The text in single quotes for the shell.
std::string quoted(const std::string& text);

// Runs "sonatrix-cli --config-dir CONFIG ARGUMENTS" to its end.
CliRun runCli(const testsupport::TempDir& config, const std::string& arguments);

// A sonatrix-cli run that the test can signal while it works.
class CliProcess {
public:
    CliProcess(const testsupport::TempDir& config, const std::string& arguments);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // Reads the output until it holds text; false at its end or after the timeout.
    bool waitForOutput(const std::string& text, int timeoutMs);
    void signal(int number) const;
    // Reads the rest of the output and returns the exit status (-1 if killed).
    int finish();
    const std::string& output() const { return output_; }

private:
    bool readSome(int timeoutMs);

    pid_t pid_ = -1;
    int fd_ = -1;
    std::string output_;
};

} // namespace clitest
