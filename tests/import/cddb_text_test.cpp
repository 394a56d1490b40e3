// The CDDB command bodies and the parsers of the server's answers.
#include <gtest/gtest.h>

#include "import/cddb_commands.h"
#include "import/cddb_response.h"

namespace {

cdimport::CddbDisc threeTrackDisc()
{
    cdimport::CddbDisc disc;
    disc.discId = 0x1f02d803;
    disc.trackCount = 3;
    disc.frameOffsets = {150, 14287, 34887};
    disc.discSeconds = 722;
    return disc;
}

// The whole query body is compared: the command words joined by '+', the disc ID as eight
// lowercase hex digits, the track count, each frame offset, the disc length in seconds, then the
// greeting and proto=3 last, with no line end.
TEST(CddbCommands, QueryCommandByteForByte)
{
    EXPECT_EQ(cdimport::cddbQueryCommand(threeTrackDisc(), "me@example.org", "Sonatrix 0.1.0"),
              "cmd=cddb+query+1f02d803+3+150+14287+34887+722&hello=me+example.org+Sonatrix+0.1.0&proto=3");
}

// The greeting turns '@' and blanks into '+' field separators, so an address without '@' gives one
// field fewer. Characters such as '&' and '=' are percent-encoded, so an address holding them
// stays inside the hello value.
TEST(CddbCommands, GreetingFieldsFromTheAddress)
{
    struct Case {
        const char* email;
        const char* hello;
    };
    for (const Case& c : {
             Case{"user@host.example", "hello=user+host.example+Sonatrix+0.1.0"},
             Case{"justuser", "hello=justuser+Sonatrix+0.1.0"}, // one field before the client name
             Case{"a b@c", "hello=a+b+c+Sonatrix+0.1.0"},
             Case{"x&proto=6@h=1", "hello=x%26proto%3D6+h%3D1+Sonatrix+0.1.0"}, // cannot add form fields
         }) {
        const std::string command = cdimport::cddbQueryCommand(threeTrackDisc(), c.email, "Sonatrix 0.1.0");
        // The search includes the surrounding '&' and '&proto=3', so a case passes only when hello
        // is one form field directly followed by proto=3.
        EXPECT_NE(command.find(std::string("&") + c.hello + "&proto=3"), std::string::npos) << command;
    }
    cdimport::CddbDisc small = threeTrackDisc();
    // An ID below 0x10000000 still prints as eight digits with leading zeros; the 24 characters
    // are "cmd=cddb+query+", the eight ID digits and the '+' after them.
    small.discId = 0x0000ab01;
    EXPECT_EQ(cdimport::cddbQueryCommand(small, "u@h", "S 1").substr(0, 24), "cmd=cddb+query+0000ab01+");
}

// Unlike the query body, the read body ends with CR LF. Category and ID are percent-encoded like
// the greeting, '&' as %26, '=' as %3D and '+' as %2B, so a server-sent category cannot add form
// fields.
TEST(CddbCommands, ReadCommandWithTheMatchsCategoryAndId)
{
    EXPECT_EQ(cdimport::cddbReadCommand("rock", "1f02d803", "me@example.org", "Sonatrix 0.1.0"),
              "cmd=cddb+read+rock+1f02d803&hello=me+example.org+Sonatrix+0.1.0&proto=3\r\n");
    // The server's words go into the form only as values.
    EXPECT_EQ(cdimport::cddbReadCommand("rock&proto=6", "1f+02", "u@h", "S 1"),
              "cmd=cddb+read+rock%26proto%3D6+1f%2B02&hello=u+h+S+1&proto=3\r\n");
}

// Leading blanks and the CR LF are stripped before parsing. A 200 answer carries its single match
// on the status line itself, and artist and title are split at " / " with the blanks around the
// slash removed.
TEST(CddbQueryParser, ExactMatch200)
{
    const auto result = cdimport::parseCddbQuery("  200 rock 1f02d803 The Artist / The Album\r\n");
    EXPECT_EQ(result.status, 200);
    ASSERT_EQ(result.matches.size(), 1u);
    const cdimport::CddbMatch& m = result.matches[0];
    EXPECT_EQ(m.line, "rock 1f02d803 The Artist / The Album");
    EXPECT_EQ(m.category, "rock");
    EXPECT_EQ(m.discId, "1f02d803");
    EXPECT_EQ(m.artist, "The Artist");
    EXPECT_EQ(m.title, "The Album");
}

// A 211 list is read line by line up to the lone "." line, so the blues line after it is ignored
// and three matches remain, not four. Lines may end in CR LF or in LF alone, and runs of blanks
// between fields are accepted.
TEST(CddbQueryParser, InexactMatches211UpToTheDotLine)
{
    const auto result = cdimport::parseCddbQuery("211 Found inexact matches, list follows (until terminating `.')\r\n"
                                                 "rock 1f02d803 Artist A / Album A\r\n"
                                                 "jazz   2a02d804   Only Title  \r\n"
                                                 "misc 3b02d805 Caf\xE9 / \xC6ther\n"
                                                 ".\r\n"
                                                 "blues 4c02d806 After / The end\r\n");
    EXPECT_EQ(result.status, 211);
    ASSERT_EQ(result.matches.size(), 3u);
    EXPECT_EQ(result.matches[1].category, "jazz");
    EXPECT_EQ(result.matches[1].discId, "2a02d804");
    EXPECT_EQ(result.matches[1].artist, "Only Title"); // no "/": the same text twice
    EXPECT_EQ(result.matches[1].title, "Only Title");
    EXPECT_EQ(result.matches[2].artist, "Caf\u00e9"); // ISO 8859-1 becomes UTF-8
    EXPECT_EQ(result.matches[2].title, "\u00c6ther");
}

// Each body gives no matches: a 202 code, an empty or cut-off status, a 200 line without a disc
// ID, a 210 status, text that is not CDDB, a 211 list whose last line has no line end, and list
// lines with no blank or with a leading blank.
TEST(CddbQueryParser, NoMatchesForOtherAnswersAndBrokenLines)
{
    for (const char* body : {"202 No match for disc ID 1f02d803.\r\n", "", "20", "200", "200 \r\n", "200 rock\r\n",
                             "210 ok\r\nrock 1 x\r\n", "<html>not cddb</html>", "211 list\r\nrock 1f02d803 cut off",
                             "211 list\r\nnoblanks\r\n ledby 1 blank\r\n"}) {
        const auto result = cdimport::parseCddbQuery(body);
        EXPECT_TRUE(result.matches.empty()) << body;
    }
    // The status is still reported when nothing matches, and it is 0 when the body does not begin
    // with a numeric code.
    EXPECT_EQ(cdimport::parseCddbQuery("202 No match\r\n").status, 202);
    EXPECT_EQ(cdimport::parseCddbQuery("<html>").status, 0);
}

TEST(CddbQueryParser, FieldsAreCutToTheirSizes)
{
    const std::string longLine = "211 x\r\n" + std::string(150, 'c') + " " + std::string(40, 'd') + " "
        + std::string(300, 'a') + " / " + std::string(2000, 't') + "\r\n.\r\n";
    const auto result = cdimport::parseCddbQuery(longLine);
    ASSERT_EQ(result.matches.size(), 1u);
    EXPECT_EQ(result.matches[0].category.size(), 99u);
    EXPECT_EQ(result.matches[0].discId.size(), 29u);
    EXPECT_EQ(result.matches[0].artist.size(), 255u);
    EXPECT_EQ(result.matches[0].title.size(), 255u);
    EXPECT_EQ(result.matches[0].line.size(), 1023u);
}

// TTITLE values stay in the order they arrive, trimmed of blanks, and keep any later '='. Comment
// lines, the empty line and other keywords are skipped. cddbReadNames splits DTITLE at " / " and
// files the titles by index in a map, so they come out sorted 0, 1, 2.
TEST(CddbReadParser, DiscAndTrackTitles210)
{
    const auto result = cdimport::parseCddbRead("210 rock 1f02d803 CD database entry follows (until terminating `.')\r\n"
                                                "# xmcd\r\n"
                                                "#\r\n"
                                                "DISCID=1f02d803\r\n"
                                                "DTITLE=The Artist / The Album\r\n"
                                                "DYEAR=1999\r\n"
                                                "\r\n"
                                                "TTITLE0= First \r\n"
                                                "TTITLE2=Third\r\n"
                                                "TTITLE1=Second=with equals\r\n"
                                                "EXTD=\r\n"
                                                "PLAYORDER=\r\n"
                                                ".\r\n");
    EXPECT_EQ(result.status, 210);
    EXPECT_EQ(result.discTitle, "The Artist / The Album");
    EXPECT_EQ(result.tracks, (std::vector<cdimport::CddbTrackTitle>{{0, "First"}, {2, "Third"}, {1, "Second=with equals"}}));
    const cdimport::DiscNames names = cdimport::cddbReadNames(result);
    EXPECT_EQ(names.artist, "The Artist");
    EXPECT_EQ(names.album, "The Album");
    EXPECT_EQ(names.trackTitles, (std::map<int, std::string>{{0, "First"}, {1, "Second=with equals"}, {2, "Third"}}));
}

// A value longer than one line continues on lines with the same keyword; the
// parts are one text.
TEST(CddbReadParser, KeywordsOnSeveralLinesAreJoined)
{
    // Repeated keywords are joined as they stand: "Lo" and "ng" rejoin into one word, and the
    // blank at the end of "Part one, " survives the join. A second TTITLE0 extends the first entry
    // instead of adding another, even with TTITLE1 between them.
    const auto result = cdimport::parseCddbRead("210 rock 1f02d803\r\n"
                                                "DTITLE=A Very Long Artist Name / A Very Lo\r\n"
                                                "DTITLE=ng Album Title\r\n"
                                                "TTITLE0=Part one, \r\n"
                                                "TTITLE1=Two\r\n"
                                                "TTITLE0=part two\r\n"
                                                ".\r\n");
    EXPECT_EQ(result.discTitle, "A Very Long Artist Name / A Very Long Album Title");
    EXPECT_EQ(result.tracks, (std::vector<cdimport::CddbTrackTitle>{{0, "Part one, part two"}, {1, "Two"}}));
}

// A read answer counts only under status 210 and only for lines that end in a line break. A key
// must be DTITLE or TTITLE with an index; TTITLE with no index, a letter, -1 or 100 is refused,
// and so is a line that begins with '='.
TEST(CddbReadParser, OnlyWellFormedLinesOfA210Count)
{
    for (const char* body : {"211 x\r\nDTITLE=a\r\n.\r\n", "", "210", "210 x\r\nDTITLE=cut off without line end",
                             "210 x\r\n=DTITLE\r\nTTITLE=\r\nTTITLEx=a\r\nTTITLE-1=neg\r\nTTITLE100=big\r\nTTITL=\r\n"}) {
        EXPECT_TRUE(cdimport::parseCddbRead(body).empty()) << body;
    }
    // A blank between TTITLE and its index is accepted, 99 is the highest index, and an empty
    // DTITLE leaves discTitle empty. This body has no "." line, yet its complete lines still
    // count.
    const auto withSpace = cdimport::parseCddbRead("210 x\r\nTTITLE 7=Seven\r\nTTITLE99=Last\r\nDTITLE=\r\n");
    EXPECT_EQ(withSpace.tracks, (std::vector<cdimport::CddbTrackTitle>{{7, "Seven"}, {99, "Last"}}));
    EXPECT_EQ(withSpace.discTitle, "");
}

// The status is taken from the first line that is not blank, here after a line holding a single
// space. Three characters that are not all digits give no status. The status line comes back
// without its CR LF and is capped at 1023 bytes.
TEST(CddbStatus, StatusCodeAndLine)
{
    EXPECT_EQ(cdimport::cddbStatus(" \r\n500 Unknown developer email\r\n"), 500);
    EXPECT_EQ(cdimport::cddbStatusLine(" \r\n500 Unknown developer email\r\nmore"), "500 Unknown developer email");
    EXPECT_EQ(cdimport::cddbStatus("5x0"), std::nullopt);
    EXPECT_EQ(cdimport::cddbStatusLine(std::string(3000, 'x')).size(), 1023u);
}

} // namespace
