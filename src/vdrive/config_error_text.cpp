#include "vdrive/drive_config.h"
#include "vdrive/messages.h"

namespace vdrive {

std::string describeConfigError(const ConfigError& error, const base::TextLookup& texts)
{
    std::string reason = texts.format(error.messageId, error.argument.c_str());
    if (error.line > 0)
        return texts.format(msg::kConfigAtLine, error.file.string().c_str(), error.line, reason.c_str());
    return texts.format(msg::kConfigInFile, error.file.string().c_str(), reason.c_str());
}

} // namespace vdrive
