#include "engine/stream/stream_reader.h"

#include "engine/application/application.h"
#include "engine/application/wait_with_messages.h"
#include "engine/application/work_files.h"
#include "engine/stream/stream_socket.h"
#include "engine/stream/stream_title.h"
#include "engine/stream/track_work_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

bool Application::ReadStream(CStreamSocket& socket) { return StreamReader(*this).Run(socket); }

StreamReader::StreamReader(Application& app) : app_(app), stop_(app.StreamStopEvent()) {
  metadata_.reserve(kMaxMetadataBlock + 1);
}

StreamReader::~StreamReader() {
  // Only reached with files still open if the reader was left abnormally.
  for (TrackFile* track : {&current_, &pending_}) {
    if (track->file < 0) continue;
    ::close(track->file);
    ReleaseWorkFile(track->path);
  }
}

bool StreamReader::Run(CStreamSocket& socket) {
  // One byte more than a receive takes, so a zero byte always follows the data.
  std::unique_ptr<char[]> buffer(new char[kReceiveSize + 1]());
  bool headerAccepted = false;
  for (;;) {
    const int received = socket.ReceiveData(buffer.get(), kReceiveSize, stop_, !headerAccepted);
    if (received <= 0) break;
    int consumed = 0;
    if (!headerAccepted && !TakeHeader(buffer.get(), received, &headerAccepted, &consumed)) {
      EndOfStream();
      return false;
    }
    // Bytes of a header that is not complete in one receive are dropped.
    if (headerAccepted) Process(buffer.get() + consumed, received - consumed);
    if (WaitWithMessages(stop_, 0)) {
      EndOfStream();
      return true;
    }
  }
  EndOfStream();
  return WaitWithMessages(stop_, 0);
}

bool StreamReader::TakeHeader(const char* data, int size, bool* complete, int* consumed) {
  const size_t end = FindHeaderEnd(data, static_cast<size_t>(size));
  if (end == std::string::npos) return true;
  *complete = true;
  *consumed = static_cast<int>(end) + 4;
  // The header text runs through the first "\r\n" of the blank line.
  if (!ParseIcyResponse(std::string(data, end + 2), &station_)) return false;

  overlap_ = OverlapBytes(station_.bitrateKbps);
  {
    // Every connection begins in the middle of a song.
    win::Lock lock(app_.m_cs);
    app_.m_bPartialTrack = 1;
  }
  app_.ResetRelayRing(overlap_);
  app_.FireNewStation(station_.name, station_.webPage, PlausibleBitrateKbps(station_.bitrateKbps));
  if (station_.metadataInterval > 0) {
    mode_ = Mode::kAudio;
    countdown_ = station_.metadataInterval;
  } else {
    mode_ = Mode::kPlain;
  }
  return true;
}

void StreamReader::Process(const char* data, win::LONG size) {
  while (size > 0) {
    switch (mode_) {
      case Mode::kPlain:
        TakeAudio(data, size);
        size = 0;
        break;
      case Mode::kAudio:
        if (size < countdown_) {
          TakeAudio(data, size);
          countdown_ -= size;
          size = 0;
        } else {
          TakeAudio(data, countdown_);
          data += countdown_;
          size -= countdown_;
          countdown_ = station_.metadataInterval;
          metadata_.clear();
          blockLength_ = -1;
          mode_ = Mode::kMeta;
        }
        break;
      case Mode::kMeta:
        if (blockLength_ < 0) {
          blockLength_ = static_cast<unsigned char>(*data) * 16;
          ++data;
          --size;
          // An empty block carries nothing: back to audio at once.
          if (blockLength_ == 0) {
            blockLength_ = -1;
            mode_ = Mode::kAudio;
          }
          break;
        }
        const win::LONG taken = std::min(size, blockLength_);
        // The block is text: a zero byte ends what this piece adds to it.
        metadata_.append(data, strnlen(data, static_cast<size_t>(taken)));
        data += taken;
        size -= taken;
        blockLength_ -= taken;
        if (blockLength_ == 0) {
          blockLength_ = -1;
          mode_ = Mode::kAudio;
          OnMetadataBlock();
        }
        break;
    }
  }
}

void StreamReader::TakeAudio(const char* data, win::LONG size) {
  FeedPending(data, std::min(owed_, size));
  if (current_.file >= 0) WriteAll(current_.file, data, static_cast<size_t>(size));
  app_.WriteRelayRing(data, size);
}

void StreamReader::FeedPending(const char* data, win::LONG size) {
  app_.FeedTrackFile(pending_.path, pending_.track, pending_.artist, station_.genre, station_.name,
                     &pending_.file, data, std::max(size, win::LONG{0}), &owed_);
}

void StreamReader::OnMetadataBlock() {
  std::string title = title_;
  ParseStreamTitle(metadata_, &title);
  // A change that comes while the previous file still takes its post-roll is
  // seen only if a later block still carries it.
  if (pending_.file >= 0) return;
  if (title == title_) return;
  ChangeTitle(title);
}

void StreamReader::ChangeTitle(const std::string& title) {
  title_ = title;
  pending_ = std::move(current_);
  current_ = TrackFile{};

  std::string track;
  SplitStreamTitle(title, &artist_, &track);
  app_.FireNewMedia(artist_, track);
  owed_ = overlap_;

  current_.artist = artist_;
  current_.track = track;
  current_.file = CreateTrackWorkFile(app_.EngineWorkFolder(), artist_, track, &current_.path);
  // The new file begins with the last ten seconds of the previous one.
  CopyFileTail(pending_.file, current_.file, overlap_);
}

void StreamReader::HandOverIncomplete(TrackFile& track) {
  if (track.file < 0 || track.path.empty()) return;
  win::LONG owed = 0;
  {
    win::Lock lock(app_.m_cs);
    app_.m_bPartialTrack = 1;
  }
  app_.FeedTrackFile(track.path, track.track, track.artist, station_.genre, station_.name, &track.file, nullptr,
                     0, &owed);
}

void StreamReader::EndOfStream() {
  HandOverIncomplete(pending_);
  HandOverIncomplete(current_);
}
