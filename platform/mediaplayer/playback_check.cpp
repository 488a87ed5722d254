/*
 * Probes the GStreamer installation without building a pipeline. CheckPlayback initialises the
 * library and returns an empty version text when GStreamer or playbin is absent. Otherwise it
 * collects the other missing pieces and encodes the result as a version text. LoadPlayerElements
 * builds and destroys the player's elements once, so their plugins are already loaded when the
 * media player starts.
 */
#include "platform/mediaplayer/playback_check.h"

#include "platform/mediaplayer/playbin_session.h"

#include <gst/gst.h>

#include <string>
#include <vector>

namespace mediaplayer {

namespace {

bool HasDecoderFor(const char* capsText) {
  // Audio decoder factories of at least marginal rank; the filter keeps those whose sink pad
  // templates can accept the caps, so one match is enough.
  GList* decoders =
      gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO,
                                            GST_RANK_MARGINAL);
  GstCaps* caps = gst_caps_from_string(capsText);
  GList* fitting = gst_element_factory_list_filter(decoders, caps, GST_PAD_SINK, FALSE);
  const bool found = fitting != nullptr;
  gst_plugin_feature_list_free(fitting);
  gst_caps_unref(caps);
  gst_plugin_feature_list_free(decoders);
  return found;
}

bool HasElement(const char* name) {
  GstElementFactory* factory = gst_element_factory_find(name);
  if (!factory) return false;
  // The factory lookup hands back a reference that must be dropped; only its existence matters
  // here.
  gst_object_unref(factory);
  return true;
}

}  // namespace

PlaybackSupport CheckPlayback() {
  PlaybackSupport support;
  const QString playbinText = QStringLiteral("the GStreamer player (playbin, package gstreamer1.0-plugins-base)");
  if (!gst_init_check(nullptr, nullptr, nullptr)) {
    support.missing << QStringLiteral("the GStreamer media framework (package libgstreamer1.0-0)") << playbinText;
    return support;
  }
  if (!HasElement("playbin")) {
    support.missing << playbinText;
    return support;
  }
  if (!gst_uri_protocol_is_supported(GST_URI_SRC, "http")) {
    support.missing << QStringLiteral("a source for internet streams (package gstreamer1.0-plugins-good)");
  }
  if (!HasDecoderFor("audio/mpeg, mpegversion=(int)1, layer=(int)3")) {
    support.missing << QStringLiteral("an MP3 decoder (package gstreamer1.0-plugins-good)");
  }
  if (!HasDecoderFor("audio/x-wma, wmaversion=(int)2")) {
    support.missing << QStringLiteral("a WMA decoder (package gstreamer1.0-libav)");
  }
  guint major = 0, minor = 0, micro = 0, nano = 0;
  gst_version(&major, &minor, &micro, &nano);
  // 9 when nothing was added to missing, else 8, followed by GStreamer's major, minor and micro;
  // GStreamer 1.22.0 with every piece present gives "9,1,22,0".
  support.versionText =
      QStringLiteral("%1,%2,%3,%4").arg(support.missing.isEmpty() ? 9 : 8).arg(major).arg(minor).arg(micro);
  return support;
}

void LoadPlayerElements() {
  if (!gst_init_check(nullptr, nullptr, nullptr)) return;
  // Made once and dropped, as the media player makes them: the plugins they
  // loaded stay loaded.
  std::vector<GstElement*> made;
  made.push_back(gst_element_factory_make("playbin", nullptr));
  const std::string sinkDescription = PlaybinSession::AudioSinkDescription();
  if (!sinkDescription.empty()) {
    GError* error = nullptr;
    // gst_parse_launch can return an element and also set a non-fatal error, so the error is freed
    // and the element kept either way.
    made.push_back(gst_parse_launch(sinkDescription.c_str(), &error));
    if (error) g_error_free(error);
  }
  for (GstElement* element : made) {
    if (!element) continue;
    // Sinking the floating reference and then dropping it destroys the element, while the plugins
    // it loaded stay loaded.
    gst_object_ref_sink(element);
    gst_object_unref(element);
  }
}

}  // namespace mediaplayer
