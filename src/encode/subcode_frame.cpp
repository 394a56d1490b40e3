#include "encode/subcode_frame.h"

#include <cstdio>

#include "encode/bcd.h"
#include "encode/crc16.h"

namespace encode {

namespace {

std::uint8_t digitValue(char c) { return c >= '0' && c <= '9' ? static_cast<std::uint8_t>(c - '0') : 0; }
std::uint8_t nibbles(std::uint8_t high, std::uint8_t low)
{
    return static_cast<std::uint8_t>((high & 0x0F) << 4 | (low & 0x0F));
}
std::uint8_t digit(std::uint8_t value) { return value <= 9 ? value : 0; }
char digitCharacter(int nibble) { return nibble <= 9 ? static_cast<char>('0' + nibble) : '?'; }

} // namespace

std::uint8_t isrcCharacterCode(char c)
{
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
        return static_cast<std::uint8_t>(c - '0');
    return 0;
}

char isrcCharacterFromCode(std::uint8_t code)
{
    if (code <= 9 || (code >= 17 && code <= 42))
        return static_cast<char>('0' + code);
    return 0;
}

void SubcodeFrame::initialiseForType(SubcodeType type)
{
    int adr = 0;
    switch (type) {
    case SubcodeType::LEAD_IN_TOC:
    case SubcodeType::POSITION: adr = 1; break;
    case SubcodeType::CATALOG: adr = 2; break;
    case SubcodeType::ISRC: adr = 3; break;
    case SubcodeType::MODE5: adr = hasMode5() ? 5 : 0; break;
    case SubcodeType::INVALID: adr = 0; break;
    }
    type_ = adr == 0 ? SubcodeType::INVALID : type;
    setQ(0, nibbles(static_cast<std::uint8_t>(ctl()), static_cast<std::uint8_t>(adr)));
}

void SubcodeFrame::loadDecoded(const std::array<std::uint8_t, kQBytes>& q, bool pFlag)
{
    for (std::size_t i = 0; i < kQBytes; ++i)
        setQ(i, q[i]);
    pFlag_ = pFlag;
    storePFlag(pFlag);
    type_ = typeForAdr(adr());
}

SubcodeType SubcodeFrame::typeForAdr(int adr) const
{
    switch (adr) {
    case 1: return SubcodeType::POSITION;
    case 2: return SubcodeType::CATALOG;
    case 3: return SubcodeType::ISRC;
    case 5: return hasMode5() ? SubcodeType::MODE5 : SubcodeType::INVALID;
    default: return SubcodeType::INVALID;
    }
}

void SubcodeFrame::setAdr(int adr)
{
    setQ(0, nibbles(static_cast<std::uint8_t>(ctl()), static_cast<std::uint8_t>(adr)));
    type_ = typeForAdr(adr & 0x0F);
}

void SubcodeFrame::setPFlag(bool on)
{
    if (on == pFlag_)
        return;
    pFlag_ = on;
    storePFlag(on);
}

void SubcodeFrame::setCtl(int ctl) { setQ(0, nibbles(static_cast<std::uint8_t>(ctl), q_[0])); }

int SubcodeFrame::trackNumber() const { return fromBcd(q_[1]); }
void SubcodeFrame::setTrackNumber(int number) { setQ(1, toBcd(number)); }
int SubcodeFrame::index() const { return fromBcd(q_[2]); }
void SubcodeFrame::setIndex(int index) { setQ(2, toBcd(index)); }
void SubcodeFrame::setPoint(int point) { setQ(2, toBcd(point)); }
int SubcodeFrame::min() const { return fromBcd(q_[3]); }
int SubcodeFrame::sec() const { return fromBcd(q_[4]); }
int SubcodeFrame::frame() const { return fromBcd(q_[5]); }
void SubcodeFrame::setMin(int value) { setQ(3, toBcd(value)); }
void SubcodeFrame::setSec(int value) { setQ(4, toBcd(value)); }
void SubcodeFrame::setFrame(int value) { setQ(5, toBcd(value)); }
int SubcodeFrame::amin() const { return fromBcd(q_[7]); }
int SubcodeFrame::asec() const { return fromBcd(q_[8]); }
int SubcodeFrame::aframe() const { return fromBcd(q_[9]); }
void SubcodeFrame::setAmin(int value) { setQ(7, toBcd(value)); }
void SubcodeFrame::setAsec(int value) { setQ(8, toBcd(value)); }
void SubcodeFrame::setAframe(int value) { setQ(9, toBcd(value)); }
void SubcodeFrame::setPmin(int value) { setQ(7, toBcd(value)); }
void SubcodeFrame::setPsec(int value) { setQ(8, toBcd(value)); }
void SubcodeFrame::setPframe(int value) { setQ(9, toBcd(value)); }

std::string SubcodeFrame::catalog() const
{
    std::string digits;
    for (std::size_t i = 1; i <= 7; ++i) {
        digits.push_back(digitCharacter(q_[i] >> 4));
        if (i < 7)
            digits.push_back(digitCharacter(q_[i] & 0x0F));
    }
    return digits;
}

void SubcodeFrame::setCatalog(std::string_view digits)
{
    std::array<std::uint8_t, 14> d{};
    for (std::size_t i = 0; i < 13 && i < digits.size(); ++i)
        d[i] = digitValue(digits[i]);
    for (std::size_t i = 0; i < 7; ++i)
        setQ(1 + i, nibbles(d[2 * i], d[2 * i + 1]));
    setQ(8, 0);
}

disc::Isrc SubcodeFrame::isrc() const
{
    const std::uint8_t codes[5] = {
        static_cast<std::uint8_t>(q_[1] >> 2),
        static_cast<std::uint8_t>((q_[1] & 0x03) << 4 | q_[2] >> 4),
        static_cast<std::uint8_t>((q_[2] & 0x0F) << 2 | q_[3] >> 6),
        static_cast<std::uint8_t>(q_[3] & 0x3F),
        static_cast<std::uint8_t>(q_[4] >> 2),
    };
    disc::Isrc code;
    code.country = {isrcCharacterFromCode(codes[0]), isrcCharacterFromCode(codes[1])};
    code.owner = {isrcCharacterFromCode(codes[2]), isrcCharacterFromCode(codes[3]), isrcCharacterFromCode(codes[4])};
    code.year = {static_cast<std::uint8_t>(q_[5] >> 4), static_cast<std::uint8_t>(q_[5] & 0x0F)};
    code.serial = {static_cast<std::uint8_t>(q_[6] >> 4), static_cast<std::uint8_t>(q_[6] & 0x0F),
                   static_cast<std::uint8_t>(q_[7] >> 4), static_cast<std::uint8_t>(q_[7] & 0x0F),
                   static_cast<std::uint8_t>(q_[8] >> 4)};
    return code;
}

void SubcodeFrame::setIsrc(const disc::Isrc& code)
{
    const std::uint8_t c1 = isrcCharacterCode(code.country[0]);
    const std::uint8_t c2 = isrcCharacterCode(code.country[1]);
    const std::uint8_t c3 = isrcCharacterCode(code.owner[0]);
    const std::uint8_t c4 = isrcCharacterCode(code.owner[1]);
    const std::uint8_t c5 = isrcCharacterCode(code.owner[2]);
    setQ(1, static_cast<std::uint8_t>(c1 << 2 | c2 >> 4));
    setQ(2, static_cast<std::uint8_t>(c2 << 4 | c3 >> 2));
    setQ(3, static_cast<std::uint8_t>(c3 << 6 | c4));
    setQ(4, static_cast<std::uint8_t>(c5 << 2));
    setQ(5, nibbles(digit(code.year[0]), digit(code.year[1])));
    setQ(6, nibbles(digit(code.serial[0]), digit(code.serial[1])));
    setQ(7, nibbles(digit(code.serial[2]), digit(code.serial[3])));
    setQ(8, nibbles(digit(code.serial[4]), 0));
}

std::string SubcodeFrame::print() const
{
    char line[96];
    int n = std::snprintf(line, sizeof line, "type %d P %d Q", static_cast<int>(type_), pFlag_ ? 1 : 0);
    for (std::uint8_t b : q_)
        n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), " %02X", b);
    return line;
}

std::uint16_t SubcodeFrame::expectedCrc() const
{
    std::uint16_t crc = crc16(std::span<const std::uint8_t>(q_.data(), 10));
    return storesInvertedCrc() ? static_cast<std::uint16_t>(~crc) : crc;
}

void SubcodeFrame::computeQCrc()
{
    std::uint16_t crc = expectedCrc();
    setQ(10, static_cast<std::uint8_t>(crc >> 8));
    setQ(11, static_cast<std::uint8_t>(crc));
}

bool SubcodeFrame::checkQCrc() const { return !checkCrc_ || storedCrc() == expectedCrc(); }

bool SubcodeFrame::checkTimeFields() const
{
    auto valid = [this](std::size_t i, int limit) {
        const std::uint8_t b = q_[i];
        return (b >> 4) <= 9 && (b & 0x0F) <= 9 && fromBcd(b) < limit;
    };
    return valid(3, 100) && valid(4, 60) && valid(5, 75) && valid(7, 100) && valid(8, 60) && valid(9, 75);
}

} // namespace encode
