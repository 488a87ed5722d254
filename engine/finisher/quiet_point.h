// Finding the quietest moment of a stretch of a track: where the finisher
// cuts the track at its start and at its end.
#pragma once

#include "platform/media/sync_reader.h"
#include "platform/win/types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Loudness of one decoded buffer: its standard deviation plus the distance of
// its mean from silence. 8-bit buffers hold unsigned bytes (silence is 128),
// all others signed 16-bit little-endian values. An empty buffer is silent.
win::LONG BufferLevel(const std::uint8_t* data, std::size_t length, std::uint16_t bitsPerSample);

// Index of the quietest buffer: first the window of three percent of the
// buffers with the lowest average (its sum over one more than its count),
// then the quietest buffer inside that window, measured against the loudest
// level. Earlier windows and buffers win ties; when nothing is strictly
// quieter than `maxLevel` the answer is buffer 0. With fewer than 34 buffers
// three percent is less than one buffer, so every window is one buffer and
// the quietest single buffer is chosen.
std::size_t ChooseQuietestBuffer(const std::vector<win::LONG>& levels, win::LONG maxLevel);

// The presentation time (100-ns units) of the quietest decoded buffer of
// [start, start + length) seconds, in `*time`; 0 when the stretch has no
// buffers. The stretch is decoded once; a level and a time are held per
// buffer (under a thousand for twenty seconds). False when the reader fails.
bool FindQuietestPoint(media::SyncReader& reader, win::DWORD startSeconds, win::DWORD lengthSeconds,
                       std::uint16_t bitsPerSample, std::int64_t* time);
