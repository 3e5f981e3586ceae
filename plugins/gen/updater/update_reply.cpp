// The reply's command language, carried out line by line. Only a signed reply's list is carried
// out: an unsigned reply is no word of the service's, so none of its texts is shown and nothing
// of it is reported as installed. A verb the updater does not know stops the list and is
// reported, since its argument lines can't be told from the commands that follow.
#include <cstdlib>

#include "plugins/gen/updater/plugin_updater.h"

namespace {

constexpr size_t kTextChars = 200;

enum class Verb { kDone, kNone, kPrompt, kSkipPrompt, kMessage, kRename, kDeprecate, kDownload };

struct VerbEntry {
  const char* name;
  Verb verb;
  int arguments;
};

// A download's lines are its URL, its file name and the SHA-256 digest the file must have.
constexpr VerbEntry kVerbs[] = {
    {"DONE", Verb::kDone, 0},         {"NONE", Verb::kNone, 0},          {"PROMPT", Verb::kPrompt, 1},
    {"SKIPPROMPT", Verb::kSkipPrompt, 3}, {"MESSAGE", Verb::kMessage, 1}, {"RENAME", Verb::kRename, 2},
    {"DEPRECATE", Verb::kDeprecate, 1}, {"DOWNLOAD", Verb::kDownload, 3},
};

const VerbEntry* FindVerb(const std::string& line) {
  for (const VerbEntry& e : kVerbs)
    if (IsReplyWord(line, e.name)) return &e;
  return nullptr;
}

std::u16string Wide(const std::string& text) {
  if (text.empty()) return {};
  std::u16string wide(text.size(), 0);
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                    static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return wide;
}

void Report(const std::u16string& what) { OutputDebugStringW((u"Plugin Updater: " + what + u"\r\n").c_str()); }

}  // namespace

int RunUpdateReply(const std::vector<std::string>& replyLines, bool isSigned, const UpdateActions& actions) {
  if (replyLines.empty()) return kUpdateError;
  const std::string& first = replyLines[0];
  if (IsReplyWord(first, "NONE")) return kUpdateNone;
  if (IsReplyWord(first, "UPDATE")) return kUpdateAvailable;
  if (!IsReplyWord(first, "OK")) return kUpdateError;
  if (!isSigned) {
    Report(u"the reply has no good signature; none of its commands is carried out");
    return kUpdateError;
  }

  // Every command may read its argument lines even at the end of the list.
  std::vector<std::string> lines(replyLines);
  lines.insert(lines.end(), 3, std::string());
  const size_t end = replyLines.size();
  int32_t skip = 0;
  bool abort = false, none = false;
  for (size_t at = 1; at < end && !abort;) {
    const VerbEntry* entry = FindVerb(lines[at]);
    if (!entry) {
      Report(u"unknown command \"" + Wide(lines[at]) + u"\"; the update stops here");
      abort = true;
      break;
    }
    const std::string* args = &lines[at + 1];
    at += 1 + static_cast<size_t>(entry->arguments);
    if (skip != 0) {
      --skip;
      continue;
    }
    switch (entry->verb) {
      case Verb::kDone:
        at = end;
        break;
      case Verb::kNone:
        none = true;
        at = end;
        break;
      case Verb::kPrompt:
        abort = actions.ask(Wide(args[0]).substr(0, kTextChars), MB_YESNO | MB_SETFOREGROUND) != IDYES;
        break;
      case Verb::kSkipPrompt: {
        const bool yes = actions.ask(Wide(args[0]).substr(0, kTextChars), MB_YESNO | MB_SETFOREGROUND) == IDYES;
        const long count = std::strtol(args[yes ? 1 : 2].c_str(), nullptr, 10);
        skip = count > 0 ? static_cast<int32_t>(count) : 0;
        break;
      }
      case Verb::kMessage:
        actions.ask(Wide(args[0]).substr(0, kTextChars), MB_OK | MB_SETFOREGROUND);
        break;
      case Verb::kRename: {
        const std::u16string from = CleanUpdateName(Wide(args[0])), to = CleanUpdateName(Wide(args[1]));
        abort = from.empty() || to.empty() || !actions.rename(from, to);
        break;
      }
      case Verb::kDeprecate: {
        const std::u16string name = CleanUpdateName(Wide(args[0]));
        abort = name.empty() || !actions.deprecate(name);
        break;
      }
      case Verb::kDownload: {
        const std::u16string name = CleanUpdateName(Wide(args[1]));
        abort = name.empty() || !actions.download(Wide(args[0]).substr(0, kTextChars), name, args[2]);
        break;
      }
    }
  }
  if (abort) return kUpdateError;
  return none ? kUpdateNone : kUpdateCarriedOut;
}
