// Writes one audio stream of PCM samples into a new WMA file (Windows Media
// Audio 2 in an ASF container). The stream's format comes from a profile;
// input 0 takes interleaved PCM at any of the rates it lists, or at another
// rate set with SetInputProps, and converts it to the stream's rate.
#pragma once

#include "platform/media/codec_info.h"
#include "platform/media/media_types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace media {

class Writer {
 public:
  Writer();
  // Closes the file; without EndWriting it stays as far as it was written.
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // The profile must hold exactly one WMA stream format.
  bool SetProfile(const Profile& profile);
  bool SetOutputFilename(const std::string& path);

  // The PCM formats input 0 lists: mono and stereo, 16 and 8 bits, common rates.
  std::uint32_t GetInputFormatCount(std::uint32_t input) const;
  bool GetInputFormat(std::uint32_t input, std::uint32_t index, MediaType* type) const;
  // Input 0 takes any PCM format of 1 or 2 channels and 8 or 16 bits.
  bool SetInputProps(std::uint32_t input, const MediaType& type);

  bool BeginWriting();
  // Appends whole sample frames. The samples of consecutive calls are written
  // back to back: `time` is taken as the caller gives it and moves nothing.
  bool WriteSample(std::uint32_t input, ReferenceTime time, const std::uint8_t* data, std::size_t length);
  bool EndWriting();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace media
