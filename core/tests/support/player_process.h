// The player program and the test's other programs as processes of a test's device: started
// with their arguments, asked to close by SIGTERM as the device's close would, and waited for in
// real time, bounded; asking the running player until it answers; the MP3 files it plays, made by
// lame, the WAVE files of noise it plays, and the WAVE files its output device writes.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <zbcrossing.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "core/window/main_window_protocol.h"
#include "gwes/input/input.h"
#include "core/settings/settings.h"
#include "product_device.h"
#include "testing/deadline.h"
#include "testing/file_bytes.h"
#include "testing/fixture_cache.h"

namespace zb::testing {

inline void RealSleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A program of the test run as a process of the test's device, looked up on PATH when named
// without a folder, its standard output into `out` when given; killed if it still runs at the end.
class ChildProcess {
 public:
  ChildProcess(std::string path, std::vector<std::string> args, FILE* out = nullptr) {
    std::vector<char*> argv{path.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out) posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
    if (posix_spawnp(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ChildProcess() {
    if (pid_ > 0 && status_ == -1) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  int32_t Pid() const { return pid_; }
  void Signal(int signal) {
    if (pid_ > 0 && status_ == -1) kill(pid_, signal);
  }
  // The exit status once the process ended within `ms` of real time; -1 while it runs.
  int Wait(int ms) {
    for (const Deadline deadline(ms); pid_ > 0 && status_ == -1;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (deadline.Passed()) break;
      RealSleep(10);
    }
    return status_;
  }
  // As Wait, dispatching this thread's messages meanwhile: for a test whose own windows the
  // process sends to.
  int Serve(int ms) {
    for (const Deadline deadline(ms);;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      if (Wait(0) != -1 || deadline.Passed()) break;
      RealSleep(5);
    }
    return status_;
  }
  // Whether the running process has a shared library whose file name begins with `name`.
  bool Maps(const std::string& name) const {
    std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
    for (std::string line; std::getline(maps, line);) {
      const size_t slash = line.rfind('/');
      if (slash != std::string::npos && line.compare(slash + 1, name.size(), name) == 0) return true;
    }
    return false;
  }
  // SIGTERM, then the exit status (-1 when it did not end as a loaded machine allows).
  int Stop() {
    Signal(SIGTERM);
    return Wait(kLoadedMachineMs);
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// The player program started with its arguments.
class PlayerProcess : public ChildProcess {
 public:
  explicit PlayerProcess(std::vector<std::string> args)
      : ChildProcess(AsAlreadyStartedOnce(ZONBREL_PATH), std::move(args)) {}

 private:
  // A fresh device would greet the player with the first-run association question and switch on
  // the idle dimming, which would swallow a key now and then in a long test; the tests start it
  // as a device where the question was answered and dimming stays off.
  static std::string AsAlreadyStartedOnce(std::string path) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    const struct {
      const WCHAR* name;
      DWORD value;
    } kFirstRun[] = {{u"setAssociations", 1}, {u"devicesDetected", 0x100}, {u"enableDimming", 0}};
    for (const auto& v : kFirstRun) {
      DWORD type = 0, size = 0;
      if (RegQueryValueExW(key, v.name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        RegSetValueExW(key, v.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v.value), sizeof v.value);
    }
    RegCloseKey(key);
    return path;
  }
};

// The player's main window once its readiness word says it is shown, within `ms` of real time.
inline HWND WaitForShownWindow(int ms = kLoadedMachineMs) {
  for (const Deadline deadline(ms);;) {
    HWND window = FindWindowW(kMainWindowClass, nullptr);
    if (window && GetWindowLongW(window, GWL_USERDATA) == 1) return window;
    if (deadline.Passed()) return nullptr;
    RealSleep(20);
  }
}

// Reads `read` until `done` holds for its value, as long as a loaded machine needs; the last value.
template <class Read, class Done>
LRESULT ReadUntil(Read read, Done done) {
  const Deadline deadline;
  LRESULT value = read();
  while (!done(value) && !deadline.Passed()) {
    RealSleep(20);
    value = read();
  }
  return value;
}

// A button's command pressed and released, posted as the device's buttons reach the player through
// the control message (what it opens runs its own loop): kPlaylistCommand opens the playlist dialog.
constexpr WORD kPlaylistCommand = 31;
inline void PressButton(HWND window, WORD command) {
  PostMessageW(window, 1428, command, 1);
  PostMessageW(window, 1428, command, 2);
}

// The skin's menu worked as a user works it on the device: a tap on the built-in skin's "..." of
// the 240x320 screen, then the device's keys, once the menu shows. kAddBookmark: the last but
// one entry of Seek/Resume, third from the menu's end, while no bookmark is kept.
inline const std::vector<UINT> kAddBookmark{VK_UP, VK_UP, VK_UP, VK_RIGHT, VK_UP, VK_UP, VK_RETURN};
// The device's own keys, pressed and let go, once a menu shows to take them; false when none did.
inline bool KeysToMenu(const std::vector<UINT>& keys) {
  const LRESULT shown = ReadUntil([] { return reinterpret_cast<LRESULT>(FindWindowW(u"ZbPopupMenu", nullptr)); },
                                  [](LRESULT w) { return w != 0; });
  if (!shown) return false;
  for (UINT vk : keys) {
    zb::input::Deliver({zb::input::Kind::KeyDown, 0, 0, vk});
    zb::input::Deliver({zb::input::Kind::KeyUp, 0, 0, vk});
    RealSleep(100);
  }
  return true;
}
inline bool ChooseFromSkinMenu(const std::vector<UINT>& keys) {
  zb::input::Deliver({zb::input::Kind::StylusDown, 210, 296});
  zb::input::Deliver({zb::input::Kind::StylusUp, 210, 296});
  return KeysToMenu(keys);
}
// The playlist dialog opened with its button, and its rows once it made them (nullptr when not).
inline HWND OpenPlaylistRows(HWND window) {
  PressButton(window, kPlaylistCommand);
  HWND rows = nullptr;
  ReadUntil(
      [&] {
        HWND dialog = FindWindowW(nullptr, u"Playlist");
        return reinterpret_cast<LRESULT>(rows = dialog ? GetDlgItem(GetDlgItem(dialog, 1002), 1) : nullptr);
      },
      [](LRESULT w) { return w != 0; });
  return rows;
}
// The hold menu of the playlist dialog's first row, held with the device's stylus, then its "Add
// To Playlist" (after Play, Remove from list, Invert selection, Playlist Entry) and that menu's
// `item`-th entry: New Playlist, Favorites, then the saved playlists.
inline bool AddFirstRowTo(HWND rows, int item) {
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  if (!SendMessageW(rows, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) return false;
  MapWindowPoints(rows, nullptr, reinterpret_cast<POINT*>(&row), 2);
  const POINT at{row.left + (row.right - row.left) / 3, (row.top + row.bottom) / 2};
  zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y});
  RealSleep(1500);
  zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
  std::vector<UINT> keys(5, VK_DOWN);
  keys.push_back(VK_RIGHT);
  keys.insert(keys.end(), static_cast<size_t>(item), VK_DOWN);
  keys.push_back(VK_RETURN);
  return KeysToMenu(keys);
}

// Asks the running player until `query` (a remote command) answers `want`; the last answer.
inline LRESULT AskUntil(HWND window, WORD query, LRESULT want) {
  return ReadUntil([&] { return SendMessageW(window, 1428, query, 3); }, [&](LRESULT v) { return v == want; });
}

// The now-playing title as another program asks for it: WM_COPYDATA 222 to the player, which
// answers with the text to the asking window (one of this thread's, made by the reader).
class TitleReader {
 public:
  TitleReader() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ReplyProc;
    windowClass.lpszClassName = u"ZbTitleReader";
    static const ZB_CROSSING kAnswer[] = {{WM_COPYDATA, ZBCROSS_COPIED}};
    ZbRegisterClassW(&windowClass, kAnswer);
    window_ = CreateWindowExW(0, u"ZbTitleReader", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  }
  ~TitleReader() { DestroyWindow(window_); }
  TitleReader(const TitleReader&) = delete;
  TitleReader& operator=(const TitleReader&) = delete;

  std::u16string Read(HWND player) {
    Reply().clear();
    COPYDATASTRUCT request{COPYDATA_GET_TITLE, 0, nullptr};
    SendMessageW(player, WM_COPYDATA, reinterpret_cast<WPARAM>(window_), reinterpret_cast<LPARAM>(&request));
    return Reply();
  }
  // Reads until `shows` holds for the title, as long as a loaded machine needs; the last title read.
  template <class Shows>
  std::u16string Until(HWND player, Shows shows) {
    std::u16string title = Read(player);
    for (const Deadline deadline; !deadline.Passed() && !shows(title);) {
      RealSleep(100);
      title = Read(player);
    }
    return title;
  }

 private:
  static std::u16string& Reply() {
    static std::u16string title;
    return title;
  }
  static LRESULT CALLBACK ReplyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (data->dwData == COPYDATA_GET_TITLE && data->lpData) {
        const WCHAR* text = static_cast<const WCHAR*>(data->lpData);
        size_t length = 0;
        while (length < data->cbData / sizeof(WCHAR) && text[length]) ++length;
        Reply().assign(text, length);
      }
      return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
};

// Stores the player's setting `name` as the settings keep it.
inline void WriteSetting(const WCHAR* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}
inline void WriteSettingText(const WCHAR* name, const std::u16string& text) {
  WriteSetting(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

// Reads the player's stored setting `name` into at most `size` bytes; false when it is not stored.
inline bool ReadSetting(const WCHAR* name, void* data, DWORD size) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const LONG read = RegQueryValueExW(key, name, nullptr, nullptr, static_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS;
}
// A stored text setting of up to MAX_PATH characters, or "" when it is not stored.
inline std::u16string SettingText(const WCHAR* name) {
  WCHAR text[MAX_PATH + 1] = {};
  return ReadSetting(name, text, MAX_PATH * sizeof(WCHAR)) ? text : u"";
}

// The name under which the settings keep the chosen skin for the device's screen size.
inline std::u16string SkinSettingName() {
  WCHAR name[64];
  wsprintfW(name, u"skin.%d.%d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  return name;
}

// Makes `path` the chosen skin for the device's screen size, as the settings keep it.
inline void ChooseSkin(const std::u16string& path) { WriteSettingText(SkinSettingName().c_str(), path); }

// The running player's playlist saved to the device path `path` (host file `file`), as another
// program asks for it, until its text satisfies `done`, as long as a loaded machine needs (the
// player may still be reading its entries); the last text read.
template <class Done>
std::string SavedPlaylistText(HWND player, const std::u16string& path, const std::filesystem::path& file, Done done) {
  std::string text;
  for (const Deadline deadline; !deadline.Passed(); RealSleep(100)) {
    COPYDATASTRUCT request{COPYDATA_SAVE_PLAYLIST, static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR)),
                           const_cast<WCHAR*>(path.c_str())};
    if (!SendMessageW(player, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request))) continue;
    std::ifstream saved(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>());
    if (done(text)) break;
  }
  return text;
}

// Lets the player be closed while it plays (the setting is on by default).
inline void KeepClosableWhilePlaying() {
  const DWORD off = 0;
  WriteSetting(u"noCloseWhilePlaying", REG_DWORD, &off, sizeof off);
}

// The entries of a list the player saved as PLS ("FileN=" lines); -1 when there is no file.
inline int SavedListEntries(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  int entries = 0;
  for (std::string line; std::getline(in, line);)
    entries += line.size() > 5 && line.rfind("File", 0) == 0 && line[4] >= '1' && line[4] <= '9';
  return entries;
}

// `seconds` of seeded 16-bit stereo noise at `rate` (44.1 kHz unless said) as a WAVE file,
// `trailer` (whole chunks) after its data; the samples.
inline std::vector<char> WriteNoiseWave(const std::filesystem::path& file, int seconds, unsigned seed,
                                        const std::string& trailer = "", uint32_t rate = 44100) {
  std::mt19937 random(seed);
  std::vector<char> samples(static_cast<size_t>(rate) * 4 * static_cast<size_t>(seconds));
  for (char& c : samples) c = static_cast<char>(random());
  std::ofstream out(file, std::ios::binary);
  auto word = [&](uint32_t v, int bytes) { out.write(reinterpret_cast<const char*>(&v), bytes); };
  out.write("RIFF", 4);
  word(static_cast<uint32_t>(36 + samples.size() + trailer.size()), 4);
  out.write("WAVEfmt ", 8);
  word(16, 4), word(1, 2), word(2, 2), word(rate, 4), word(rate * 4, 4), word(4, 2), word(16, 2);
  out.write("data", 4);
  word(static_cast<uint32_t>(samples.size()), 4);
  out.write(samples.data(), static_cast<std::streamsize>(samples.size()));
  out.write(trailer.data(), static_cast<std::streamsize>(trailer.size()));
  return samples;
}

// `seconds` of seeded noise as a song of `extension`: the WAVE itself, or encoded from it by
// oggenc, ffmpeg (WMA) or lame, once a build tree. Noise keeps a high bit rate, so the player's
// read-ahead holds only seconds of it.
inline bool MakeNoiseSong(const std::filesystem::path& file, int seconds, const std::string& extension, unsigned seed = 53) {
  if (extension == ".wav") return !WriteNoiseWave(file, seconds, seed).empty();
  const std::string key = "noise " + std::to_string(seed) + ", " + std::to_string(seconds) + " s, as " + extension;
  return CachedFixture(key, file, [&](const std::filesystem::path& made) {
    const std::filesystem::path wave = std::filesystem::path(made).concat(".wav");
    WriteNoiseWave(wave, seconds, seed);
    const std::vector<std::string> encoder =
        extension == ".ogg"   ? std::vector<std::string>{"oggenc", "-Q", "-q", "2", "-o", made.string(), wave.string()}
        : extension == ".wma" ? std::vector<std::string>{"ffmpeg", "-v", "error", "-y", "-i", wave.string(), "-c:a",
                                                         "wmav2", "-b:a", "128k", "-f", "asf", made.string()}
                              : std::vector<std::string>{"lame", "--quiet", "-b", "128", wave.string(), made.string()};
    const bool encoded = RunTool(encoder).status == 0;
    std::filesystem::remove(wave);
    return encoded;
  });
}

// The samples of a WAVE file the device wrote (what follows its 44-byte header).
inline std::vector<char> WaveData(const std::filesystem::path& file) { return FileBytes(file, 44); }

// The WAVE files the device wrote for `base` ("out.wav", then "out-2.wav" ...), with samples.
inline std::vector<std::filesystem::path> Recordings(const std::filesystem::path& base) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(base.parent_path())) {
    const std::string name = entry.path().filename().string();
    std::error_code error;
    if (name.rfind(base.stem().string(), 0) == 0 && entry.path().extension() == ".wav" &&
        std::filesystem::file_size(entry.path(), error) > 44 && !error)
      found.push_back(entry.path());
  }
  return found;
}

// `seconds` of a stereo tone (440 Hz left, 660 Hz right) as a 128 kbit/s MP3 at `mp3`, encoded by
// lame once a build tree; `tags` are more of lame's arguments ("--tt", "Title", "--ta", "Artist").
inline bool MakeMp3(const std::filesystem::path& mp3, uint32_t seconds, std::vector<std::string> tags = {}) {
  std::string key = "tone 440 660 Hz at 8000, " + std::to_string(seconds) + " s, lame -b 128";
  for (const std::string& tag : tags) key += " " + tag;
  return CachedFixture(key, mp3, [&](const std::filesystem::path& made) {
    const std::filesystem::path wav = std::filesystem::path(made).concat(".source.wav");
    const uint32_t frames = 44100 * seconds;
    std::vector<int16_t> samples(2 * static_cast<size_t>(frames));
    for (uint32_t i = 0; i < frames; ++i) {
      samples[2 * i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / 44100.0));
      samples[2 * i + 1] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 660 * i / 44100.0));
    }
    std::ofstream out(wav, std::ios::binary);
    auto word = [&](uint32_t v, int bytes) { out.write(reinterpret_cast<const char*>(&v), bytes); };
    out.write("RIFF", 4);
    word(36 + frames * 4, 4);
    out.write("WAVEfmt ", 8);
    word(16, 4), word(1, 2), word(2, 2), word(44100, 4), word(44100 * 4, 4), word(4, 2), word(16, 2);
    out.write("data", 4);
    word(frames * 4, 4);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    out.close();
    std::vector<std::string> args{"lame", "--quiet", "-b", "128"};
    args.insert(args.end(), tags.begin(), tags.end());
    args.insert(args.end(), {wav.string(), made.string()});
    const bool encoded = RunTool(args).status == 0;
    std::filesystem::remove(wav);
    return encoded;
  });
}

// As MakeMp3, with an ID3v2 tag of this title (UTF-8), artist and track number written by mutagen.
inline bool MakeTaggedMp3(const std::filesystem::path& mp3, uint32_t seconds, const std::string& title,
                          const std::string& artist, const std::string& track) {
  const std::string key = "tone 440 660 Hz at 8000, " + std::to_string(seconds) + " s, lame -b 128, mutagen TIT2 TPE1 TRCK|" +
                          title + "|" + artist + "|" + track;
  return CachedFixture(key, mp3, [&](const std::filesystem::path& made) {
    if (!MakeMp3(made, seconds)) return false;
    return RunTool({"/usr/bin/python3", "-c",
                    "import sys\n"
                    "from mutagen.id3 import ID3, TIT2, TPE1, TRCK\n"
                    "t = ID3()\n"
                    "t.add(TIT2(encoding=3, text=sys.argv[2]))\n"
                    "t.add(TPE1(encoding=3, text=sys.argv[3]))\n"
                    "t.add(TRCK(encoding=3, text=sys.argv[4]))\n"
                    "t.save(sys.argv[1])\n",
                    made.string(), title, artist, track})
               .status == 0;
  });
}

}  // namespace zb::testing
