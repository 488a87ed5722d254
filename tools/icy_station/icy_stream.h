// Builds what a scripted ICY station sends: the reply header, and a stream
// of audio bytes with a metadata block behind every `interval` audio bytes.
// The audio follows a fixed pattern of its position, so a test can tell for
// any work file exactly which stretch of the broadcast it holds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace icy_station {

// The audio byte at `position` of the broadcast (no short repeats).
inline char AudioByteAt(std::uint64_t position) {
  std::uint64_t x = position * 0x9E3779B97F4A7C15ull;
  x ^= x >> 29;
  return static_cast<char>(x >> 24);
}

inline std::string AudioBytes(std::uint64_t from, std::uint64_t count) {
  std::string bytes(count, '\0');
  for (std::uint64_t i = 0; i < count; ++i) bytes[i] = AudioByteAt(from + i);
  return bytes;
}

// A reply header: the status line, the given lines as "key:value", the blank line.
inline std::string IcyHeader(const std::vector<std::pair<std::string, std::string>>& fields,
                             const std::string& status = "ICY 200 OK") {
  std::string header = status + "\r\n";
  for (const auto& [key, value] : fields) header += key + ":" + value + "\r\n";
  return header + "\r\n";
}

// A metadata block: its length byte and `text` padded with zero bytes to a
// multiple of 16 (at most 255 × 16 bytes).
inline std::string MetadataBlock(const std::string& text) {
  const size_t units = (text.size() + 15) / 16;
  std::string block(1, static_cast<char>(units));
  block += text;
  block.append(units * 16 - text.size(), '\0');
  return block;
}

inline std::string TitleText(const std::string& title) { return "StreamTitle='" + title + "';StreamUrl='';"; }

class IcyStream {
 public:
  explicit IcyStream(int interval) : interval_(interval) {}

  // The text of the blocks from the next one on. `everyBlock` false: only the
  // next block carries it, later ones are empty (length byte 0).
  IcyStream& Title(const std::string& title, bool everyBlock = true) {
    return BlockText(TitleText(title), everyBlock);
  }
  IcyStream& BlockText(const std::string& text, bool everyBlock = true) {
    blockText_ = text;
    pending_ = true;
    repeat_ = everyBlock;
    return *this;
  }

  // Appends `count` audio bytes, with a block wherever the interval is full.
  // A block falls due at audio position k × interval; it is written when
  // audio follows it, so a Title call made right at that position reaches it.
  IcyStream& Audio(std::uint64_t count) {
    while (count > 0) {
      if (interval_ > 0 && sinceBlock_ == static_cast<std::uint64_t>(interval_)) AddBlock();
      const std::uint64_t room =
          interval_ > 0 ? static_cast<std::uint64_t>(interval_) - sinceBlock_ : count;
      const std::uint64_t take = count < room ? count : room;
      bytes_ += AudioBytes(audio_, take);
      audio_ += take;
      sinceBlock_ += take;
      count -= take;
    }
    return *this;
  }

  const std::string& Bytes() const { return bytes_; }
  std::uint64_t AudioLength() const { return audio_; }

 private:
  void AddBlock() {
    sinceBlock_ = 0;
    if (pending_) {
      bytes_ += MetadataBlock(blockText_);
      pending_ = repeat_;
    } else {
      bytes_ += std::string(1, '\0');
    }
  }

  int interval_;
  std::string bytes_;
  std::uint64_t audio_ = 0;
  std::uint64_t sinceBlock_ = 0;
  std::string blockText_;
  bool pending_ = false;
  bool repeat_ = true;
};

}  // namespace icy_station
