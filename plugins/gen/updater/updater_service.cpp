// The updater's module and its service: the check asks the service at the configured server,
// checks the reply's signature with the key the player holds, and carries the reply out in the
// player's folder. Init deletes the files that earlier updates retired and the downloads a killed
// player left unfinished.
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "core/interface/player_messages.h"
#include "plugins/gen/player_window.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/updater/plugin_updater.h"

namespace {

constexpr WCHAR kDefaultServer[] = u"http://update.kestrane.com";
// The update service's public key; a device may be given another in "UpdatePublicKey". Only the
// service holds the secret half.
constexpr char kServiceKey[] = "7d448ca22c0faf6fe111b26a19a49f10e57be9bb4ecdcc60c3e73f91f76eeb37";
constexpr WCHAR kCaption[] = u"Update";

std::vector<uint8_t> ServiceKey(GenModule& record) {
  WCHAR stored[80] = {};
  std::string hex = kServiceKey;
  if (ReadSettingString(record, kUpdateKeyValue, stored, sizeof stored) && stored[0]) {
    hex.clear();
    for (const WCHAR* c = stored; *c; ++c) hex += static_cast<char>(*c & 0x7F);
  }
  std::vector<uint8_t> key(crypto_sign_PUBLICKEYBYTES);
  size_t length = 0;
  if (sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0 || length != key.size())
    key.clear();
  return key;
}

std::u16string ProgramFolder() {
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::u16string folder(path);
  return folder.substr(0, folder.rfind(u'\\') + 1);
}

void Report(const std::u16string& what) { OutputDebugStringW((u"Plugin Updater: " + what + u"\r\n").c_str()); }

// A download of `name` in the folder. It is written beside its target under a name no plug-in
// scan takes, so that a player killed meanwhile leaves nothing the next start would load, and it
// takes its name (atomically, never over a file that exists) only once it arrived whole with the
// digest the signed reply gave.
bool DownloadFile(GenModule& record, HWND parent, const std::u16string& folder, const std::u16string& url,
                  const std::u16string& name, const std::string& digest) {
  const std::u16string target = folder + name, part = folder + UnfinishedDownloadName(name);
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const std::shared_ptr<UnfinishedDownload> download = OpenUnfinishedDownload(part);
  if (!download) return false;
  bool left = false;
  const bool fetched = RunTransfer(record, parent, u"Downloading " + name + u"...", DownloadTransfer(record, url, download), &left);
  if (left) {
    Report(u"the download of " + target + u" is stuck; it is left unfinished");
    return false;
  }
  const bool complete = download->complete;
  const bool stored = download->Close();
  std::string wanted = digest;
  for (char& c : wanted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool good = fetched && complete && stored && !wanted.empty() && FileDigest(part) == wanted;
  if (good && MoveFileW(part.c_str(), target.c_str())) return true;
  Report(good ? u"the download of " + target + u" could not take its name"
              : u"the download of " + target + u" was incomplete or not the one signed");
  DeleteFileW(part.c_str());
  return false;
}

class CPluginUpdater final : public IPluginUpdater {
 public:
  explicit CPluginUpdater(GenModule& record) : record_(record) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, SERVICE_UPDATER)) return E_NOINTERFACE;
    *out = static_cast<IPluginUpdater*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  STDMETHODIMP RunUpdateCheck(HWND parent, int requestVersion, const WCHAR* payload, int* result) override;

 private:
  GenModule& record_;
  LONG refs_ = 0;
};

STDMETHODIMP CPluginUpdater::RunUpdateCheck(HWND parent, int requestVersion, const WCHAR* payload, int* result) {
  if (!result) return E_POINTER;
  *result = kUpdateError;
  WCHAR server[256] = {};
  if (!ReadSettingString(record_, kUpdateServerValue, server, sizeof server) || !server[0]) wcscpy(server, kDefaultServer);
  const LRESULT playerVersion = SendMessageW(record_.hwndParent, WM_ZB_COMMAND, ZB_API_VERSION, ZB_CMDSRC_API);
  WCHAR query[96];
  wsprintfW(query, u"/services/update/?p=10&rv=%d&pv=%d", requestVersion, static_cast<int>(playerVersion));
  const std::u16string url = std::u16string(server) + query;
  const std::string body = "payload=" + EscapeUrlUtf8(payload);
  // Shared with the transfer's thread, which may outlive this call when it is stuck beyond reach.
  struct Exchange {
    std::string reply;
    bool complete = false, tooLong = false;
  };
  const auto exchange = std::make_shared<Exchange>();
  bool left = false;
  const bool fetched =
      RunTransfer(record_, parent, u"Checking for updates...",
                  [record = &record_, url, body, exchange](HANDLE cancel, std::atomic<DWORD>* received) {
                    return FetchUrlToSink(
                        *record, url, body,
                        [exchange, received](const BYTE* data, DWORD size) {
                          // Nothing of a reply is taken before its signature is checked, and no
                          // reply is held beyond the bound: a larger one ends the exchange.
                          if (exchange->reply.size() + size > kMostReplyBytes) {
                            exchange->tooLong = true;
                            return false;
                          }
                          exchange->reply.append(reinterpret_cast<const char*>(data), size);
                          *received += size;
                          return true;
                        },
                        0xFFFFFFFFu, &exchange->complete, cancel);  // the sink holds a reply to its own bound
                  },
                  &left);
  if (left) return S_OK;  // the exchange is still the stuck transfer's
  const std::string& reply = exchange->reply;
  const bool complete = exchange->complete, tooLong = exchange->tooLong;
  if (tooLong) Report(u"the reply is larger than an update's list can be; none of it is taken");
  if (!fetched || !complete) return S_OK;
  std::vector<std::string> lines = SplitReplyLines(reply);
  if (lines.empty()) return S_OK;
  size_t signedLines = 0;
  const bool isSigned = CheckReplySignature(lines, ServiceKey(record_), &signedLines);
  const bool claimsSignature = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return IsReplyWord(l, "SIGNATURE"); });
  if (claimsSignature && !isSigned) {
    // A reply that says it is signed and isn't was changed on its way: none of it is taken.
    Report(u"the reply's signature does not match; nothing of it is carried out");
    return S_OK;
  }
  if (isSigned) lines.resize(signedLines);
  const std::u16string folder = ProgramFolder();
  UpdateActions actions;
  actions.ask = [parent](const std::u16string& text, UINT type) { return MessageBoxW(parent, text.c_str(), kCaption, type); };
  actions.rename = [&folder](const std::u16string& from, const std::u16string& to) {
    return MoveFileW((folder + from).c_str(), (folder + to).c_str()) != FALSE;
  };
  actions.deprecate = [this, &folder](const std::u16string& name) { return DeprecateFile(record_, folder, name); };
  actions.download = [this, parent, &folder](const std::u16string& url, const std::u16string& name, const std::string& digest) {
    return DownloadFile(record_, parent, folder, url, name, digest);
  };
  *result = RunUpdateReply(lines, isSigned, actions);
  return S_OK;
}

}  // namespace

HRESULT CreatePluginUpdater(GenModule& record, void** out) {
  auto* updater = new CPluginUpdater(record);
  return updater->QueryInterface(SERVICE_UPDATER, out);
}

const GenService kUpdaterServices[1] = {{&SERVICE_UPDATER, CreatePluginUpdater}};

void StartUpdater(GenModule& record) {
  if (record.hostCallback) RemovePendingFiles(record);
  RemoveUnfinishedDownloads(ProgramFolder());
}

void UpdaterConfig(HWND parent) { MessageBoxW(parent, u"Nothing to configure.", u"Kestrane", MB_OK); }

void UpdaterAbout(HWND parent) {
  MessageBoxW(parent, u"Plugin Updater 1.0\r\nKeeps the player's plug-ins up to date.", u"Kestrane", MB_OK);
}
