/*
 * Builds the texts the program names itself by from the SONATRIX_VERSION build macro; userAgent
 * keeps only contact bytes from 0x20 up, DEL excepted, and adds the contact only when some
 * survive.
 */
#include "import/client_identity.h"

namespace cdimport {

std::string clientVersion()
{
    return SONATRIX_VERSION;
}

std::string cddbClientText()
{
    return std::string(kClientName) + " " + clientVersion();
}

std::string userAgent(std::string_view contact)
{
    std::string agent = std::string(kClientName) + "/" + clientVersion();
    std::string printable;
    for (char c : contact)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            printable += c; // nothing that could end the header line
    if (!printable.empty())
        agent += " ( " + printable + " )";
    return agent;
}

} // namespace cdimport
