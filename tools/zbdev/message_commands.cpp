// zbdev send, post and copydata: the target is a window handle as `zbdev windows` prints it or
// a class name to look for; the message goes through SendMessageW or PostMessageW as any
// program's would, so the target's process sees nothing special. copydata names a window of its
// own in wParam, as a client does, and prints what the target answers to it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>
#include <zbcrossing.h>

#include "device/text.h"
#include "commands.h"

namespace zb::zbdev {
namespace {

bool Number(std::string_view text, unsigned long long* value) {
  if (text.empty()) return false;
  std::string copy(text);
  errno = 0;
  char* end = nullptr;
  const bool negative = text[0] == '-';
  unsigned long long v = std::strtoull(copy.c_str() + (negative ? 1 : 0), &end, 0);
  if (errno || *end) return false;
  *value = negative ? 0 - v : v;
  return true;
}

HWND Target(std::string_view text) {
  unsigned long long value;
  if (Number(text, &value)) return IsWindow(reinterpret_cast<HWND>(value)) ? reinterpret_cast<HWND>(value) : nullptr;
  return FindWindowW(FromUtf8(text).c_str(), nullptr);
}

struct Message {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

bool Parse(char** args, Message* m, std::string* why) {
  m->hwnd = Target(args[0]);
  if (!m->hwnd) {
    *why = std::string("no window ") + args[0];
    return false;
  }
  unsigned long long message, wParam, lParam;
  if (!Number(args[1], &message) || message > 0xFFFFFFFF || !Number(args[2], &wParam) || !Number(args[3], &lParam)) {
    *why = "MSG, WPARAM and LPARAM must be numbers";
    return false;
  }
  *m = Message{m->hwnd, static_cast<UINT>(message), static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)};
  return true;
}

// The answers a target sent back while copydata's send was served: "DWDATA CBDATA TEXT", the text
// up to its terminator or the record's end.
std::vector<std::string>& Answers() {
  static std::vector<std::string> answers;
  return answers;
}

LRESULT CALLBACK AnswerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COPYDATA) return DefWindowProcW(window, message, wParam, lParam);
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  const auto* text = static_cast<const char16_t*>(data->lpData);
  size_t length = 0;
  while (text && length < data->cbData / sizeof(char16_t) && text[length]) ++length;
  Answers().push_back(std::to_string(data->dwData) + " " + std::to_string(data->cbData) + " " +
                      ToUtf8(std::u16string_view(text ? text : u"", length)));
  return 1;
}

// A window that takes the target's answers, as a client's does.
HWND AnswerWindow() {
  static const ZB_CROSSING kAnswers[] = {{WM_COPYDATA, ZBCROSS_COPIED}};
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = AnswerProc;
  windowClass.lpszClassName = u"ZbdevAnswers";
  ZbRegisterClassW(&windowClass, kAnswers);
  return CreateWindowExW(0, u"ZbdevAnswers", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int Send(int argc, char** args) {
  if (argc != 4) return 2;
  Message m;
  std::string why;
  if (!Parse(args, &m, &why)) return Fail(why);
  SetLastError(0);
  LRESULT result = SendMessageW(m.hwnd, m.message, m.wParam, m.lParam);
  if (!result && GetLastError() == ERROR_INVALID_WINDOW_HANDLE) return Fail("the window went away");
  std::printf("%lld\n", static_cast<long long>(result));
  return 0;
}

int Post(int argc, char** args) {
  if (argc != 4) return 2;
  Message m;
  std::string why;
  if (!Parse(args, &m, &why)) return Fail(why);
  if (!PostMessageW(m.hwnd, m.message, m.wParam, m.lParam))
    return Fail("cannot post: error " + std::to_string(GetLastError()));
  return 0;
}

int CopyData(int argc, char** args) {
  if (argc != 3) return 2;
  HWND hwnd = Target(args[0]);
  if (!hwnd) return Fail(std::string("no window ") + args[0]);
  unsigned long long tag;
  if (!Number(args[1], &tag)) return Fail("DWDATA must be a number");
  std::u16string text = FromUtf8(args[2]);
  COPYDATASTRUCT cds{static_cast<ULONG_PTR>(tag), static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)),
                     text.data()};
  HWND answers = AnswerWindow();
  SetLastError(0);
  LRESULT result = SendMessageW(hwnd, WM_COPYDATA, reinterpret_cast<WPARAM>(answers), reinterpret_cast<LPARAM>(&cds));
  if (!result && GetLastError() == ERROR_INVALID_WINDOW_HANDLE) return Fail("the window went away");
  std::printf("%lld\n", static_cast<long long>(result));
  for (const std::string& answer : Answers()) std::printf("answer %s\n", answer.c_str());
  if (answers) DestroyWindow(answers);
  return 0;
}

}  // namespace zb::zbdev
