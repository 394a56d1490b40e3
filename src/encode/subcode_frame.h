#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "disc/isrc.h"

namespace encode {

// The kind of Q content a sub-channel object carries.
enum class SubcodeType : std::uint8_t {
    LEAD_IN_TOC = 0, // Q mode 1 in the lead-in
    POSITION = 1,    // Q mode 1 in the program area and lead-out
    CATALOG = 2,     // Q mode 2
    ISRC = 3,        // Q mode 3
    MODE5 = 4,       // Q mode 5 (96-byte form only)
    INVALID = 5,
};

// The 6-bit code of an ISRC character: '0'-'9' are 0-9, 'A'-'Z' (and 'a'-'z')
// are 17-42, anything else 0; and back (codes without a character give 0).
std::uint8_t isrcCharacterCode(char c);
char isrcCharacterFromCode(std::uint8_t code);

// The sub-channel of one block in one of the forms a recorder accepts. The
// Q channel (12 bytes) and the P flag are the same in every form; a form
// decides how they are laid out in its bytes and how the Q CRC is stored.
// Every value is passed in binary; Q fields are stored in BCD.
class SubcodeFrame {
public:
    static constexpr std::size_t kQBytes = 12;

    virtual ~SubcodeFrame() = default;
    SubcodeFrame& operator=(const SubcodeFrame&) = delete;

    // A new object of the same form loaded from its 16 or 96 bytes; its type
    // follows the ADR. Null when fewer bytes than the form's length are given.
    virtual std::unique_ptr<SubcodeFrame> makeFromRaw(std::span<const std::uint8_t> bytes) const = 0;
    // A new empty object of the same form with the ADR that belongs to the type.
    virtual std::unique_ptr<SubcodeFrame> makeOfType(SubcodeType type) const = 0;

    SubcodeType type() const { return type_; }
    int adr() const { return q_[0] & 0x0F; }
    // Keeps the CTL; the type follows the ADR.
    void setAdr(int adr);
    virtual std::size_t dataLength() const = 0;

    bool pFlag() const { return pFlag_; }
    void setPFlag(bool on);

    int ctl() const { return q_[0] >> 4; }
    void setCtl(int ctl);
    int trackNumber() const;
    void setTrackNumber(int number);
    int index() const;
    void setIndex(int index);
    void setPoint(int point);
    int min() const;
    int sec() const;
    int frame() const;
    void setMin(int value);
    void setSec(int value);
    void setFrame(int value);
    int amin() const;
    int asec() const;
    int aframe() const;
    void setAmin(int value);
    void setAsec(int value);
    void setAframe(int value);
    void setPmin(int value);
    void setPsec(int value);
    void setPframe(int value);

    // The 13 digits of a catalog number (Q mode 2); a nibble that is not a
    // digit reads as '?'. Setting takes 13 ASCII digits (others count as 0).
    std::string catalog() const;
    void setCatalog(std::string_view digits);
    disc::Isrc isrc() const;
    void setIsrc(const disc::Isrc& code);

    // One line with the type, the Q bytes and the P flag, for traces.
    std::string print() const;

    // Computes the Q CRC over Q bytes 0-9 into Q bytes 10-11.
    void computeQCrc();
    // Recomputes and compares; true without computing while checking is off.
    bool checkQCrc() const;
    void setCrcChecking(bool on) { checkCrc_ = on; }
    // The BCD time fields of a position object hold valid times.
    bool checkTimeFields() const;

    virtual std::span<const std::uint8_t> data() const = 0;
    const std::array<std::uint8_t, kQBytes>& q() const { return q_; }

protected:
    SubcodeFrame() = default;
    SubcodeFrame(const SubcodeFrame&) = default;

    // Places Q byte i / the P flag in the form's bytes.
    virtual void storeQByte(std::size_t i, std::uint8_t value) = 0;
    virtual void storePFlag(bool on) = 0;
    virtual bool storesInvertedCrc() const = 0;
    virtual bool hasMode5() const = 0;

    // For the forms' make operations.
    void initialiseForType(SubcodeType type);
    void loadDecoded(const std::array<std::uint8_t, kQBytes>& q, bool pFlag);

private:
    SubcodeType typeForAdr(int adr) const;
    void setQ(std::size_t i, std::uint8_t value)
    {
        q_[i] = value;
        storeQByte(i, value);
    }
    std::uint16_t storedCrc() const { return static_cast<std::uint16_t>(q_[10] << 8 | q_[11]); }
    std::uint16_t expectedCrc() const;

    std::array<std::uint8_t, kQBytes> q_{};
    bool pFlag_ = false;
    SubcodeType type_ = SubcodeType::POSITION;
    bool checkCrc_ = true;
};

} // namespace encode
