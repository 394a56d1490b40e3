/*
 * Builds the form-encoded bodies of CDDB query and read commands. Both end with the same
 * hello/proto greeting. The query writes the disc's numbers directly, while the read
 * percent-encodes the server-supplied category and disc ID so they cannot add form fields.
 */
#include "import/cddb_commands.h"

#include <cstdio>

namespace cdimport {

namespace {

bool unreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

void appendEscaped(std::string& out, char c)
{
    // Each byte becomes "%" and two uppercase hex digits: a blank gives "%20", "/" gives "%2F".
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

// A form value: unreserved characters as they are, the rest percent-encoded.
std::string formValue(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (unreserved(c))
            out += c;
        else
            appendEscaped(out, c);
    }
    return out;
}

// Greeting fields: "@" and blanks separate fields ("+").
std::string greetingFields(std::string_view text)
{
    std::string out;
    for (char c : text) {
        // "@" and blanks become "+", the separator between greeting fields, so "a b@c" gives
        // "a+b+c". A literal "+" is not unreserved and is escaped as "%2B", so it cannot split a
        // field.
        if (c == '@' || c == ' ')
            out += '+';
        else if (unreserved(c))
            out += c;
        else
            appendEscaped(out, c);
    }
    return out;
}

std::string greeting(std::string_view email, std::string_view clientText)
{
    // The address fields and the client fields are joined by one more "+".
    return "&hello=" + greetingFields(email) + "+" + greetingFields(clientText) + "&proto=3";
}

} // namespace

std::string cddbQueryCommand(const CddbDisc& disc, std::string_view email, std::string_view clientText)
{
    char head[64];
    // The disc ID is written as eight lowercase hex digits, zero-padded. The fixed part plus a
    // track count fits in 64 bytes.
    std::snprintf(head, sizeof head, "cmd=cddb+query+%08x+%d+", disc.discId, disc.trackCount);
    std::string command = head;
    // Every offset is followed by "+", and the disc's length in seconds ends the list: offsets 150
    // and 20000 on a 300-second disc give "150+20000+300".
    for (std::uint32_t offset : disc.frameOffsets)
        command += std::to_string(offset) + "+";
    command += std::to_string(disc.discSeconds);
    command += greeting(email, clientText);
    return command;
}

std::string cddbReadCommand(std::string_view category, std::string_view discId, std::string_view email,
                            std::string_view clientText)
{
    // Only the read body ends with CRLF.
    return "cmd=cddb+read+" + formValue(category) + "+" + formValue(discId) + greeting(email, clientText) + "\r\n";
}

} // namespace cdimport
