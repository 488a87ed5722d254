#include "engine/web/catalog_exchange.h"

#include "engine/web/catalog_reply.h"
#include "engine/web/web_paths.h"
#include "engine/web/web_request.h"
#include "platform/win/end_request.h"
#include "platform/win/waitable.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr char kUpdateFileName[] = "menuupdate.txt";
constexpr win::DWORD kDownloadBlock = 10000;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Saves the update file block by block, one progress event per block. When
// the local file cannot be created the blocks are still read and reported.
void SaveUpdateFile(Application* app, const std::vector<win::HANDLE>& cancel, const std::string& requestPath,
                    const std::string& localPath) {
  auto session = OpenInternet(cancel);
  if (!session) return;
  auto connection = ConnectToService(*session, CatalogServiceAddress());
  if (!connection) return;
  auto request = SendCommonRequest(*connection, requestPath, kHttpVersion11, RequestKind::Download);
  if (!request) return;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(localPath.c_str(), "wb"));
  char block[kDownloadBlock];
  win::DWORD read = 0;
  std::size_t total = 0;
  while (total < kDownloadLimit && request->Read(block, sizeof block, &read) && read > 0) {
    total += read;
    if (file) std::fwrite(block, 1, read, file.get());
    app->FireReceivingMenuUpdate();
  }
}

// An earlier run's file goes first: the completion names the local path
// whether or not anything arrived, and an old catalog must not pass for it.
// The download gives up when the control goes or the program is asked to
// end (which must not wait for a slow service); whatever part of the file
// came is then removed, so that no cut file is ever imported.
void DownloadUpdateFile(Application* app, const std::string& requestPath, const std::string& localPath) {
  ::unlink(localPath.c_str());
  const std::vector<win::HANDLE> cancel = {app->m_hShutdownEvent, win::EndRequestedEvent()};
  SaveUpdateFile(app, cancel, requestPath, localPath);
  if (win::IsAnySignalled(cancel)) ::unlink(localPath.c_str());
}

}  // namespace

void GetMenuInfo(const std::string& installationId, const std::string& lastUpdate,
                 LONG maxBitrate, std::string* updateFile, LONG* updateFileSize) {
  // The caller (the program's GUI thread) blocks here: a request to end the
  // program must not wait for a slow service, so it cancels the exchange.
  const win::HANDLE& endRequested = win::EndRequestedEvent();
  auto session = OpenInternet({endRequested});
  if (!session) return;
  auto connection = ConnectToService(*session, CatalogServiceAddress());
  if (!connection) return;
  std::string reply;
  HttpGetText(*connection, MenuStatusPath(installationId, lastUpdate, maxBitrate), &reply);
  // A cancelled exchange is a failed one, whatever part of the reply came.
  if (win::IsSignalled(endRequested)) return;
  ReadMenuStatusReply(reply, updateFile, updateFileSize);
}

DWORD MenuUpdateThreadProc(Application* app) {
  std::string serverPath, workingDir;
  {
    win::Lock lock(app->m_cs);
    serverPath = app->m_strUpdateFile;
    workingDir = app->m_strWorkingDir;
  }
  const std::string localPath = workingDir + kUpdateFileName;
  DownloadUpdateFile(app, UpdateFileRequestPath(serverPath), localPath);
  app->FireMenuUpdateComplete(localPath);
  return 0;
}
