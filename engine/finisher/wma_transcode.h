// WMA output: the kept time range of the work file is decoded and encoded
// into a new WMA file beside it, which is then tagged.
#pragma once

#include "engine/finisher/conversion_file_names.h"
#include "platform/media/codec_info.h"
#include "platform/media/sync_reader.h"
#include "platform/media/writer.h"
#include "platform/win/types.h"

#include <cstdint>
#include <string>

// The WMA format that takes the source's channels and bits at no lower
// sample rate and bitrate, with the least bitrate to spare; earlier codecs
// and formats win ties. Only codecs whose first format is WMA v8 are looked
// at. The chosen stream is named "Tolvarine" and numbered 1.
bool ChooseWmaFormat(media::CodecInfo& codecs, std::uint16_t channels, win::DWORD sampleRate,
                     std::uint16_t bitsPerSample, win::DWORD bitrate, media::StreamConfig* config);
bool ChooseWmaFormat(std::uint16_t channels, win::DWORD sampleRate, std::uint16_t bitsPerSample, win::DWORD bitrate,
                     media::StreamConfig* config);

// The PCM input format for the writer: one of the formats its input lists
// with the source's channels and bits, at the decoded sample rate. The
// writer converts its input to the stream's rate, so the samples keep their
// speed even when no listed format has the decoded rate.
bool ChooseWriterInput(media::Writer& writer, std::uint16_t channels, win::DWORD sampleRate,
                       std::uint16_t bitsPerSample, media::MediaType* input);

// Writes every decoded buffer of [start, end] ms to the writer's input 0,
// with times counted from the start. The end of the buffers (or a reader
// error) ends the copy; a failure to write fails it.
bool CopySamples(media::SyncReader& reader, media::Writer& writer, win::LONG startMs, win::LONG endMs);

// Encodes the kept part of `file` into its WMA file and tags that. On
// success the work file is deleted and `file` names the WMA file; on failure
// the work file and any WMA file begun stay where they are.
bool TranscodeToWma(std::string& file, const std::string& track, const std::string& artist,
                    const std::string& genre, const std::string& station, win::DWORD bitrate, win::LONG startMs,
                    win::LONG endMs, std::uint16_t channels, win::DWORD sampleRate, std::uint16_t bitsPerSample);
