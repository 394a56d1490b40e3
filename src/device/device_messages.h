#pragma once

// Numbers of the messages that device access shows.
namespace device {

inline constexpr int kMsgAspiNotSetUp = 138;
inline constexpr int kMsgAspiNoSendCommand = 139;
inline constexpr int kMsgAspiNoSupportInfo = 140;
inline constexpr int kMsgCdRomListError = 141;
inline constexpr int kMsgNoCdWriter = 142;
inline constexpr int kMsgTransportCreation = 143;
inline constexpr int kMsgDriverCreation = 144;
inline constexpr int kMsgDeviceBusy = 165;
inline constexpr int kMsgDeviceStatus = 176;
inline constexpr int kMsgNoCdWriterStatus = 177;
inline constexpr int kMsgVersionLine = 266;
inline constexpr int kMsgDriverAutoDetect = 306;
inline constexpr int kMsgDriverMmc = 307;
inline constexpr int kMsgDriverMmcRaw = 308;
inline constexpr int kMsgReaderGeneric = 313;

} // namespace device
