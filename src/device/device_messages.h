#pragma once

// Numbers of the messages that device access shows.
namespace device {

inline constexpr int kTextAspiNotSetUp = 138;
inline constexpr int kTextAspiNoSendCommand = 139;
inline constexpr int kTextAspiNoSupportInfo = 140;
inline constexpr int kTextCdRomListError = 141;
inline constexpr int kTextNoCdWriter = 142;
inline constexpr int kTextTransportCreation = 143;
inline constexpr int kTextDriverCreationError = 144;
inline constexpr int kTextDeviceBusy = 165;
inline constexpr int kTextDeviceStatus = 176;
inline constexpr int kTextNoCdWriterStatus = 177;
inline constexpr int kTextVersionLine = 266;
inline constexpr int kTextDriverAutoDetect = 306;
inline constexpr int kTextDriverMmc = 307;
inline constexpr int kTextDriverRaw = 308;
inline constexpr int kTextReaderGeneric = 313;

} // namespace device
