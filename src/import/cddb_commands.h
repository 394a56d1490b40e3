#pragma once
#include <string>
#include <string_view>

#include "import/disc_ids.h"

// The form-encoded bodies of the CDDB query and read commands (protocol
// level 3), sent by POST to the server's query script.
namespace cdimport {

// "cmd=cddb+query+<disc id, 8 hex digits>+<C>+<offset>+…+<L>&hello=<user>+<host>+<client>+<version>&proto=3".
// The e-mail address gives the greeting's user and host fields (its "@" and
// blanks become "+"; an address without "@" gives one field); the client text
// gives the client name and version fields. Any other character that a form
// value cannot carry as it is is percent-encoded.
std::string cddbQueryCommand(const CddbDisc& disc, std::string_view email, std::string_view clientText);

// "cmd=cddb+read+<category>+<disc id>&hello=…&proto=3\r\n". Category and disc
// ID come from the server's match line and are percent-encoded where needed,
// so that they cannot add fields to the form.
std::string cddbReadCommand(std::string_view category, std::string_view discId, std::string_view email,
                            std::string_view clientText);

} // namespace cdimport
