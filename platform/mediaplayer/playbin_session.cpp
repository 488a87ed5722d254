/*
 * Wraps one playbin element for audio-only playback. The constructor configures it and installs a
 * synchronous bus handler that turns pipeline messages into PipelineEvents for the listener; the
 * control methods only change state or properties. The handler runs on whichever thread posts the
 * message, so the listener is called from several threads. The destructor stops the pipeline
 * before removing the handler and freeing the state it points at.
 */
#include "platform/mediaplayer/playbin_session.h"

#include <gst/audio/streamvolume.h>
#include <gst/gst.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace mediaplayer {

namespace {

// playbin's "flags": audio only, with its own volume element, so that no video
// or subtitle sink is ever looked for.
constexpr guint kPlayFlagAudio = 1u << 1;
constexpr guint kPlayFlagSoftVolume = 1u << 4;

void InitGStreamerOnce() {
  static std::once_flag once;
  // call_once lets sessions be created on several threads while GStreamer is initialised a single
  // time.
  std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

PipelineEvent FailureFrom(GstMessage* message) {
  GError* error = nullptr;
  gchar* debug = nullptr;
  gst_message_parse_error(message, &error, &debug);
  PipelineEvent event;
  event.kind = PipelineEvent::Kind::Failed;
  if (error) {
    event.message = error->message ? error->message : "";
    // Only errors in the stream domain count as media faults; core, library and resource errors
    // leave mediaFault false.
    event.mediaFault = error->domain == GST_STREAM_ERROR;
    g_error_free(error);
  }
  g_free(debug);
  return event;
}

}  // namespace

struct PlaybinSession::Impl {
  GstElement* playbin = nullptr;
  Listener listener;

  static GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->Translate(message);
    return GST_BUS_DROP;  // nobody reads the bus's queue
  }

  void Translate(GstMessage* message) {
    PipelineEvent event;
    switch (GST_MESSAGE_TYPE(message)) {
      case GST_MESSAGE_STATE_CHANGED: {
        // Child elements post their own state changes; only the pipeline's own move into PLAYING
        // is reported.
        if (GST_MESSAGE_SRC(message) != GST_OBJECT(playbin)) return;
        GstState oldState, newState, pending;
        gst_message_parse_state_changed(message, &oldState, &newState, &pending);
        if (newState != GST_STATE_PLAYING) return;
        event.kind = PipelineEvent::Kind::ReachedPlaying;
        break;
      }
      case GST_MESSAGE_BUFFERING:
        event.kind = PipelineEvent::Kind::Buffering;
        gst_message_parse_buffering(message, &event.percent);
        break;
      case GST_MESSAGE_EOS:
        event.kind = PipelineEvent::Kind::EndOfStream;
        break;
      case GST_MESSAGE_ERROR:
        event = FailureFrom(message);
        break;
      // Every other message type is dropped without calling the listener.
      default:
        return;
    }
    listener(event);
  }
};

PlaybinSession::PlaybinSession(Listener listener) : impl_(new Impl) {
  InitGStreamerOnce();
  impl_->listener = std::move(listener);
  impl_->playbin = gst_element_factory_make("playbin", nullptr);
  if (!impl_->playbin) {
    // A constructor that throws runs no destructor, so impl_ has to be freed here.
    delete impl_;
    throw std::runtime_error("the GStreamer element playbin is not installed");
  }
  // Takes ownership of the floating reference; the destructor releases it.
  gst_object_ref_sink(impl_->playbin);
  g_object_set(impl_->playbin, "flags", kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);
  const std::string sinkDescription = AudioSinkDescription();
  if (!sinkDescription.empty()) {
    GError* error = nullptr;
    GstElement* sink = gst_parse_launch(sinkDescription.c_str(), &error);
    if (error) g_error_free(error);
    // Without a sink description, playbin picks its own audio sink.
    if (sink) g_object_set(impl_->playbin, "audio-sink", sink, nullptr);
  }
  GstBus* bus = gst_element_get_bus(impl_->playbin);
  // The handler gets impl_ as raw data with no destroy notify, so the destructor must remove it
  // before impl_ is deleted.
  gst_bus_set_sync_handler(bus, &Impl::OnBusMessage, impl_, nullptr);
  gst_object_unref(bus);
}

PlaybinSession::~PlaybinSession() {
  // Going to NULL first stops the streaming threads, so no message can enter the handler while it
  // is being removed.
  gst_element_set_state(impl_->playbin, GST_STATE_NULL);
  GstBus* bus = gst_element_get_bus(impl_->playbin);
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  gst_object_unref(impl_->playbin);
  delete impl_;
}

void PlaybinSession::Open(const std::string& uri) {
  // The pipeline is brought down before the URI changes, so the next Play opens the new URI
  // instead of continuing the old stream.
  gst_element_set_state(impl_->playbin, GST_STATE_NULL);
  g_object_set(impl_->playbin, "uri", uri.c_str(), nullptr);
}

void PlaybinSession::Play() { gst_element_set_state(impl_->playbin, GST_STATE_PLAYING); }

void PlaybinSession::Pause() { gst_element_set_state(impl_->playbin, GST_STATE_PAUSED); }

void PlaybinSession::Stop() { gst_element_set_state(impl_->playbin, GST_STATE_NULL); }

void PlaybinSession::SetVolume(double level) {
  // The cubic format cubes the perceptual level into a linear gain: 0.5 becomes 0.125.
  gst_stream_volume_set_volume(GST_STREAM_VOLUME(impl_->playbin), GST_STREAM_VOLUME_FORMAT_CUBIC,
                               level);
}

void PlaybinSession::SetMute(bool mute) {
  g_object_set(impl_->playbin, "mute", mute ? TRUE : FALSE, nullptr);
}

std::string PlaybinSession::AudioSinkDescription() {
  const char* name = std::getenv("TOLVARINE_AUDIO_SINK");
  // Empty when the variable is unset, which both callers treat as "no custom sink".
  return name ? name : "";
}

}  // namespace mediaplayer
