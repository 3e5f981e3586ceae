// The plug-in updater: one service, `SERVICE_UPDATER`, whose check asks the update service and
// carries out its reply, a small line language that shows messages, asks the user, and renames,
// retires and downloads files in the player's folder. Files it retires are deleted at next start.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugins/gen/gen_plugin.h"

DEFINE_GUID(SERVICE_UPDATER, 0x9B353939, 0xAFD2, 0x4C78, 0x83, 0x9F, 0x15, 0x5B, 0xC6, 0xCF, 0xB9, 0x0D);

interface IPluginUpdater : public IUnknown {
  STDMETHOD(RunUpdateCheck)(HWND parent, int requestVersion, const WCHAR* payload, int* result) PURE;
};

// RunUpdateCheck's results.
enum : int { kUpdateError = 0, kUpdateNone = 1, kUpdateCarriedOut = 3, kUpdateAvailable = 4 };

// Settings of the plug-in: where the service is, the key its signed replies are checked with,
// and how long the exchange may go without a byte before it is given up.
constexpr const WCHAR* kUpdateServerValue = u"UpdateServer";
constexpr const WCHAR* kUpdateKeyValue = u"UpdatePublicKey";
constexpr const WCHAR* kUpdateTimeoutValue = u"UpdateTimeout";

// The UTF-16 text as UTF-8 with every byte but letters, digits and ". / : _ ?" escaped as "%xx".
std::string EscapeUrlUtf8(const WCHAR* text);
// A name from a reply made safe to join to the player's folder: separators, drive, wild-card
// and '%' characters become '_', cut to 200 characters; empty for a name of dots alone.
std::u16string CleanUpdateName(const std::u16string& name);
// Where a download of `name` is written until it is whole and checked: beside it, under a name
// that no plug-in scan takes ("xupdating_" + name + ".part"). kUnfinishedDownloads finds them all.
std::u16string UnfinishedDownloadName(const std::u16string& name);
constexpr const WCHAR* kUnfinishedDownloads = u"xupdating_*.part";

// Fetches `url` (with a POST body when `body` is not empty) through the player's network source
// into `sink`; `complete` tells whether the whole answer arrived. False when no byte arrived.
// An answer that runs past the length it announced, or past `most` bytes, is given up as
// incomplete; one that announces more than `most` is given up before any of it goes to `sink`. `cancel`, when given, ends the exchange as incomplete once it is signalled.
using FetchSink = std::function<bool(const BYTE* data, DWORD size)>;
bool FetchUrlToSink(GenModule& record, const std::u16string& url, const std::string& body, const FetchSink& sink,
                    DWORD most, bool* complete, HANDLE cancel = nullptr);

// Runs `transfer` on a thread of its own while a box over `owner` (caption "Update") says `what`,
// how much has arrived, and offers Cancel, which signals the transfer's `cancel` event; the
// interface answers all the while. The transfer's result. The transfer is kept by its thread as
// well, and refers to nothing of its caller's frame: one stuck beyond reach after the box keeps
// it, and the result is false with *left (if given) set, for what it writes into is still its.
using Transfer = std::function<bool(HANDLE cancel, std::atomic<DWORD>* received)>;
bool RunTransfer(GenModule& record, HWND owner, const std::u16string& what, Transfer transfer, bool* left = nullptr);
// A download's file while it arrives, shared by its caller and its transfer's thread: a transfer
// left stuck keeps it open, and whichever of the two lets go last closes it, so that a later
// download of the same file can make it again.
struct UnfinishedDownload {
  HANDLE file = INVALID_HANDLE_VALUE;
  bool complete = false;  // the whole answer arrived
  UnfinishedDownload() = default;
  UnfinishedDownload(const UnfinishedDownload&) = delete;
  UnfinishedDownload& operator=(const UnfinishedDownload&) = delete;
  ~UnfinishedDownload();
  // By the caller once the transfer ended: whether all of it was stored.
  bool Close();
};
// The file at `path` made afresh for a download; null when it can't be.
std::shared_ptr<UnfinishedDownload> OpenUnfinishedDownload(const std::u16string& path);
// The transfer that fetches `url` into the download, which it keeps.
Transfer DownloadTransfer(GenModule& record, const std::u16string& url, std::shared_ptr<UnfinishedDownload> download);

// The most a reply may hold: its commands are a few lines each.
constexpr size_t kMostReplyBytes = 256 * 1024;
// The most a download may hold, whatever length its answer announces: far more than any plug-in
// library is.
constexpr DWORD kMostDownloadBytes = 32u << 20;

// Whether a reply's line is `word`, letters compared without case.
bool IsReplyWord(const std::string& line, const char* word);
// A reply cut into its lines (CR and LF runs end a line; no empty lines).
std::vector<std::string> SplitReplyLines(const std::string& reply);
// Whether the reply's lines before its "SIGNATURE" line carry a good signature by `publicKey`
// (32 bytes); `signedLines` is how many lines the signature covers (0 when unsigned or bad).
bool CheckReplySignature(const std::vector<std::string>& lines, const std::vector<uint8_t>& publicKey,
                         size_t* signedLines);
// The SHA-256 digest of a file as 64 lower-case hex digits; empty when it can't be read.
std::string FileDigest(const std::u16string& path);

// What a reply's commands do: the questions and messages for the user, and the changes to the
// player's folder, each given names already cleaned; false when a change failed.
struct UpdateActions {
  std::function<int(const std::u16string& text, UINT type)> ask;  // MessageBoxW's answer
  std::function<bool(const std::u16string& from, const std::u16string& to)> rename;
  std::function<bool(const std::u16string& name)> deprecate;
  std::function<bool(const std::u16string& url, const std::u16string& name, const std::string& digest)> download;
};
// Carries out a reply's lines: the result code. Only a signed reply's list is carried out; an
// unsigned one may only say "NONE" or "UPDATE".
int RunUpdateReply(const std::vector<std::string>& lines, bool isSigned, const UpdateActions& actions);
// Moves `name` in `folder` out of the way to the first free "xremoveme_<name><k>" and records it
// for removal at the next start.
bool DeprecateFile(GenModule& record, const std::u16string& folder, const std::u16string& name);
// At start: the files of unfinished downloads in `folder` are deleted, never loaded.
void RemoveUnfinishedDownloads(const std::u16string& folder);

// Pending removals, "UpdateRemove%d" in the plug-in's settings.
void AddPendingRemoval(GenModule& record, const std::u16string& path);
void RemovePendingFiles(GenModule& record);

HRESULT CreatePluginUpdater(GenModule& record, void** out);
extern const GenService kUpdaterServices[1];
void StartUpdater(GenModule& record);
void UpdaterConfig(HWND parent);
void UpdaterAbout(HWND parent);
