#pragma once
#include <string>
#include <string_view>

// How Sonatrix names itself to CDDB and MusicBrainz servers.
namespace cdimport {

inline constexpr const char* kClientName = "Sonatrix";

// The program's version ("0.1.0").
std::string clientVersion();
// The client text of the CDDB greeting: "Sonatrix <version>".
std::string cddbClientText();
// "Sonatrix/<version>", and " ( contact )" when a contact is given, as
// MusicBrainz asks of every client.
std::string userAgent(std::string_view contact = {});

} // namespace cdimport
