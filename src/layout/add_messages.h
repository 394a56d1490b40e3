#pragma once

// Messages from the add thread to the window that owns the track list.
namespace layout {

// Sent (the add thread waits until the row exists); the payload is the new
// TrackItem, which the receiver takes over.
inline constexpr int kMsgAddTrackItem = 1234;
// Posted by an extraction to the window: queue the finished file. The
// payload is an AddRequest with path, artist and album; it is queued checked.
inline constexpr int kMsgQueueExtractedFile = 1239;
// Posted when the add thread starts working through a non-empty queue
// (show the busy cursor).
inline constexpr int kMsgAddBusy = 1700;
// Posted when the queue has drained after work (restore the arrow cursor);
// wParam 1 when a file failed since the queue was last empty (show the log).
inline constexpr int kMsgAddQueueDrained = 1701;

} // namespace layout
