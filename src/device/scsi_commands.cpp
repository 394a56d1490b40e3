#include "device/scsi_commands.h"

#include "base/byte_order.h"
#include "disc/cd_audio.h"

namespace device {

Cdb ejectCdb()
{
    return {0x1B, 0x00, 0x00, 0x00, 0x02, 0x00};
}

Cdb stopUnitCdb()
{
    return {0x1B, 0x00, 0x00, 0x00, 0x00, 0x00};
}

Cdb playAudioCdb(std::uint32_t startLba, std::uint32_t endLba)
{
    Cdb cdb(12, 0);
    cdb[0] = 0xA5;
    base::putBe32(cdb, 2, startLba);
    base::putBe32(cdb, 6, endLba - startLba);
    return cdb;
}

Cdb readTocCdb(int msf)
{
    Cdb cdb(10, 0);
    cdb[0] = 0x43;
    cdb[1] = msf == 1 ? 0x02 : 0x00;
    base::putBe16(cdb, 7, kTocBufferLength);
    return cdb;
}

Cdb inquiryCdb()
{
    return {0x12, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(100), 0x00};
}

Cdb modeSense10Cdb(std::uint8_t page, std::uint16_t allocationLength)
{
    Cdb cdb(10, 0);
    cdb[0] = 0x5A;
    cdb[2] = page & 0x3F;
    base::putBe16(cdb, 7, allocationLength);
    return cdb;
}

bool readsWithRead10(int cdRomType)
{
    switch (cdRomType) {
    case 1: case 2: case 4: case 5: case 6: case 7: case 8: case 11:
        return true;
    default:
        return false;
    }
}

Cdb modeSelect10Cdb(std::uint16_t parameterListLength)
{
    Cdb cdb(10, 0);
    cdb[0] = 0x55;
    cdb[1] = 0x10; // PF
    base::putBe16(cdb, 7, parameterListLength);
    return cdb;
}

std::vector<std::uint8_t> audioBlockLengthParameters()
{
    std::vector<std::uint8_t> list(16, 0);
    list[7] = 8; // block descriptor length
    base::putBe24(list, 13, disc::kFrameBytes);
    return list;
}

Cdb readCddaCdb(int cdRomType, int lun, std::uint32_t lba, std::uint32_t blockCount)
{
    Cdb cdb;
    std::size_t countAt = 7;
    if (readsWithRead10(cdRomType)) {
        cdb.assign(10, 0);
        cdb[0] = 0x28;
    } else if (cdRomType == 3) {
        cdb.assign(10, 0);
        cdb[0] = 0xD4;
    } else if (cdRomType == 9 || cdRomType == 10) {
        cdb.assign(12, 0);
        cdb[0] = 0xD8;
        countAt = 8;
    } else {
        cdb.assign(12, 0);
        cdb[0] = 0xBE;
        cdb[9] = 0x10; // user data
    }
    cdb[1] = static_cast<std::uint8_t>((lun & 0x07) << 5);
    base::putBe24(cdb, 3, lba & 0xFFFFFF);
    base::putBe16(cdb, countAt, blockCount & 0xFFFF);
    return cdb;
}

} // namespace device
