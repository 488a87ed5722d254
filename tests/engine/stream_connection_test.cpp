// The stream thread against scripted stations: the first connection, drops
// and their single report, reconnects, refused answers, a station that closes
// or falls silent, and a station without metadata.
#include "stream_test_support.h"

#include "tools/icy_station/icy_stream.h"
#include "tools/icy_station/scripted_station.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using icy_station::IcyHeader;
using icy_station::IcyStream;
using icy_station::Script;
using icy_station::ScriptedStation;
using namespace stream_test;

std::string Header(const std::string& name, bool withMetadata = true) {
  if (!withMetadata) return IcyHeader({{"icy-name", " " + name}, {"icy-br", " 8"}});
  return IcyHeader({{"icy-name", " " + name}, {"icy-br", " 8"}, {"icy-metaint", " 1000"}});
}

std::string SomeStream() {
  IcyStream stream(1000);
  return stream.Audio(500).Title("A - One").Audio(3000).Bytes();
}

// The order of the stream's own events (names of stations for OnNewStation).
std::vector<std::string> Story(const EventSink& sink) {
  std::vector<std::string> story;
  for (const EngineEvent& event : sink.All()) {
    if (event.dispid == kOnNewStation) story.push_back("station " + Text(event, 0));
    if (event.dispid == kOnConnectionDropped) story.push_back("dropped");
    if (event.dispid == kOnStationOffline) story.push_back("offline");
  }
  return story;
}

// A host that takes no connection: its listener's queue is full, so a new
// connect waits for an answer that does not come, as with a host that drops
// every packet.
class HostThatNeverAnswers {
 public:
  HostThatNeverAnswers() {
    listener_ = icy_station::ListenOnLoopback(&port_);
    ::listen(listener_, 0);
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port_));
    ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~HostThatNeverAnswers() {
    ::close(filler_);
    ::close(listener_);
  }
  HostThatNeverAnswers(const HostThatNeverAnswers&) = delete;
  HostThatNeverAnswers& operator=(const HostThatNeverAnswers&) = delete;
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int listener_ = -1;
  int filler_ = -1;
  int port_ = 0;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class ConnectionTest : public StreamTest {
 protected:
  bool StreamThreadEnds(int timeoutMs) {
    win::HANDLE thread;
    {
      win::Lock lock(app_->m_cs);
      thread = app_->m_hStreamThread;
    }
    return sink_->PumpUntil([&] { return win::IsSignalled(thread); }, timeoutMs);
  }
};

// Refused answers and closed connections are drops, each reported once, and
// the thread reconnects by itself. A closed connection is noticed at once,
// not after the silence limit: the whole story takes a few seconds.
TEST_F(ConnectionTest, DropsAreReportedOnceAndReconnected) {
  ScriptedStation station({
      Script().Send("ICY 404 Resource Not Found\r\n\r\n").Close(),
      Script().Send("no header end, then the station hangs up").Close(),
      Script().Send(Header("First") + SomeStream()).Close(),
      Script().Send(Header("Second") + SomeStream()).Hold(),
  });
  app_->StartStream(station.Url());
  ASSERT_TRUE(WaitForEvents(kOnNewStation, 2, 10000));
  EXPECT_EQ(Story(*sink_),
            (std::vector<std::string>{"dropped", "dropped", "station First", "dropped", "station Second"}));
  EXPECT_EQ(station.Connections(), 4);
}

TEST_F(ConnectionTest, FirstConnectionFailureEndsTheThread) {
  int closedPort = 0;
  {
    ScriptedStation gone({Script()});
    closedPort = gone.Port();
  }
  ScriptedStation station({Script().Send(Header("Never") + SomeStream()).Hold()});
  struct Case {
    std::string url;
    std::vector<std::string> story;
  };
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/", {"offline"}},
      // The ":" in the path is read as the port separator: port 0.
      {"http://127.0.0.1/a:b", {"offline"}},
      // Without "//" there is no host: the thread ends without a word.
      {"127.0.0.1:" + std::to_string(station.Port()), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    sink_.reset();
    sink_ = std::make_unique<EventSink>(*app_);
    app_->StartStream(c.url);
    EXPECT_TRUE(StreamThreadEnds(10000));
    EXPECT_EQ(Story(*sink_), c.story);
  }
  EXPECT_EQ(station.Connections(), 0);
}

TEST_F(ConnectionTest, StationThatNeverAnswersWaitsForTheStop) {
  ScriptedStation station({Script().Hold()});
  app_->StartStream(station.Url());
  ASSERT_TRUE(station.WaitForConnections(1, 10000));
  sink_->PumpFor(200);
  app_->StopStream();
  EXPECT_TRUE(sink_->All().empty());
  EXPECT_EQ(station.Connections(), 1);
}

// A stop (power off, another station) ends a connect that hangs at once, and
// says nothing: the station was not found offline, it was left.
TEST_F(ConnectionTest, AStopEndsAHangingConnectAtOnce) {
  HostThatNeverAnswers host;
  app_->StartStream(host.Url());
  sink_->PumpFor(300);
  const auto start = std::chrono::steady_clock::now();
  app_->StopStream();
  EXPECT_LT(SecondsSince(start), 2.0);
  sink_->PumpFor(100);
  EXPECT_TRUE(sink_->All().empty());
}

// Left alone, a connect that hangs gives up after twenty seconds: the
// station is offline. (This one waits out the real limit.)
TEST_F(ConnectionTest, AConnectThatHangsGivesUpAfterTwentySeconds) {
  HostThatNeverAnswers host;
  const auto start = std::chrono::steady_clock::now();
  app_->StartStream(host.Url());
  ASSERT_TRUE(WaitForEvents(kOnStationOffline, 1, 30000));
  EXPECT_GT(SecondsSince(start), 19.0);
  EXPECT_TRUE(StreamThreadEnds(1000));
}

TEST_F(ConnectionTest, WithoutMetadataIntervalNothingIsCut) {
  // Text that would be a title block in a stream with metadata is audio here.
  const std::string audio = std::string(3000, 'a') + "\x02StreamTitle='A - B';" + std::string(3000, 'b');
  ScriptedStation station({Script().Send(Header("Plain", false) + audio).Close(), Script().Hold()});
  app_->StartStream(station.Url());
  ASSERT_TRUE(WaitForEvents(kOnConnectionDropped, 1));
  app_->StopStream();
  EXPECT_EQ(Story(*sink_), (std::vector<std::string>{"station Plain", "dropped"}));
  EXPECT_EQ(sink_->Count(kOnNewMedia), 0u);
  EXPECT_EQ(tracks_.Count(), 0u);
  EXPECT_TRUE(FilesIn(app_->EngineWorkFolder()).empty());
}

// Once data has flowed, a station silent for longer than the limit is a drop.
// (This one waits out the real limit of 15 seconds.)
TEST_F(ConnectionTest, SilentStationIsDroppedAfterTheLimit) {
  ScriptedStation station({Script().Send(Header("Silent") + SomeStream()).Hold(),
                           Script().Send(Header("Back") + SomeStream()).Hold()});
  app_->StartStream(station.Url());
  ASSERT_TRUE(WaitForEvents(kOnNewStation, 2, 30000));
  EXPECT_EQ(Story(*sink_), (std::vector<std::string>{"station Silent", "dropped", "station Back"}));
  // The track cut off by the silence was handed over as partial.
  ASSERT_GE(tracks_.Count(), 1u);
  EXPECT_EQ(tracks_.Tracks()[0].job.strTrack, "One");
  EXPECT_EQ(tracks_.Tracks()[0].job.bPartialTrack, 1);
}

}  // namespace
