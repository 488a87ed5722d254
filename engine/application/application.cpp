// Construction, settings and the working directory of the control object.
#include "engine/application/application.h"

#include "engine/application/work_files.h"
#include "engine/relay/relay_server.h"
#include "platform/win/waitable.h"

#include <atomic>
#include <filesystem>
#include <system_error>

namespace {

std::atomic<LONG> g_liveObjects{0};

// The stored form of a directory: ends in "/" once set.
std::string WithSeparator(const std::string& directory) {
  if (!directory.empty() && directory.back() == '/') return directory;
  return directory + "/";
}

bool IsMediaWorkFileName(const std::string& name) {
  std::string tail = name.size() < 4 ? name : name.substr(name.size() - 4);
  for (char& c : tail) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return tail == ".wma" || tail == ".mp3" || tail == ".mpx";
}

// Deletes what earlier runs left in the engine's own work folder. Files an
// engine of this process still writes or finishes are kept.
void PurgeWorkFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return;
  for (const auto& entry : entries) {
    if (entry.is_directory(error)) continue;
    const std::string name = entry.path().filename().string();
    if (!IsMediaWorkFileName(name)) continue;
    const std::string path = folder + name;
    if (IsWorkFileInUse(path)) continue;
    std::filesystem::remove(path, error);
  }
}

}  // namespace

Application::Application()
    : m_relay(std::make_unique<CRelayServer>()),
      m_hStopEvent(win::CreateEvent(true, false)),
      m_hShutdownEvent(win::CreateEvent(true, false)) {
  ++g_liveObjects;
}

Application::~Application() { --g_liveObjects; }

LONG Application::LiveObjectCount() { return g_liveObjects.load(); }

void Application::SetWorkingDirectory(const std::string& directory) {
  win::Lock lock(m_cs);
  m_strWorkingDir = WithSeparator(directory);
  if (directory.empty()) return;
  // Only the engine's own subfolder is purged: the working directory is a
  // folder the user chose and may hold music of the user's own.
  PurgeWorkFolder(EngineWorkFolder());
}

std::string Application::EngineWorkFolder() const {
  win::Lock lock(m_cs);
  if (m_strWorkingDir.empty()) return {};
  return m_strWorkingDir + kEngineWorkFolderName + "/";
}

void Application::SetRewindCacheEnabled(LONG enabled, LONG maxRewindSpaceMB) {
  win::Lock lock(m_cs);
  m_bRewindCache = enabled;
  m_lMaxRewindSpaceMB = maxRewindSpaceMB;
}

void Application::SetOutputFormat(LONG format) {
  win::Lock lock(m_cs);
  m_bOutputMP3 = format == 1 ? 1 : 0;
}

void Application::SetRecordDirectory(const std::string& directory) {
  win::Lock lock(m_cs);
  m_strRecordDir = WithSeparator(directory);
}

void Application::SetRecordEnabled(LONG enabled) {
  win::Lock lock(m_cs);
  m_bRecord = enabled;
}

void Application::CaptureCurrentTrack() {
  win::Lock lock(m_cs);
  m_bCaptureTrack = 1;
}

void Application::AddInclusionArtist(const std::string& artist) {
  win::Lock lock(m_cs);
  m_aInclusionArtists.push_back(artist);
}

void Application::AddExclusionArtist(const std::string& artist) {
  win::Lock lock(m_cs);
  m_aExclusionArtists.push_back(artist);
}

void Application::ClearInclusionArtists() {
  win::Lock lock(m_cs);
  m_aInclusionArtists.clear();
}

void Application::ClearExclusionArtists() {
  win::Lock lock(m_cs);
  m_aExclusionArtists.clear();
}
