// zbplugins: what a plug-in library gives the player. `zbplugins list LIBRARY` loads the library
// as the player's scan does and prints each module record it would take, by index: the version,
// the description and which functions and hooks the record carries. General-purpose ("gen_"),
// DSP ("dsp_") and decoder ("dec_") libraries; the kind comes from the export the library has.
#include <windows.h>
#include <zbproc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/interface/dec_module.h"
#include "core/interface/dsp_module.h"
#include "core/interface/gen_module.h"
#include "device/paths.h"
#include "device/text.h"

namespace {

constexpr int kMaxRecords = 256;

struct Function {
  const char* name;
  bool present;
};

// Prints one tab-separated line per record: index, version, the description (or "(none)" when it
// is null), then the names of the present functions joined by commas. For example, with only
// config and init present the last field is "config,init".
void PrintRecord(int index, int version, const WCHAR* description, std::initializer_list<Function> functions) {
  std::printf("%d\tversion %d\t%s\t", index, version, description ? zb::ToUtf8(description).c_str() : "(none)");
  const char* separator = "";
  for (const Function& f : functions) {
    // Absent functions are skipped, so a comma only ever goes between two printed names.
    if (!f.present) continue;
    std::printf("%s%s", separator, f.name);
    separator = ",";
  }
  // The separator is still empty only when no name was printed, so "-" marks a record that carries
  // no functions.
  std::printf("%s\n", *separator ? "" : "-");
}

// Records by index until the getter gives none, a repeat, or one the player refuses.
template <class Record, class Accept, class Print>
int Walk(FARPROC export_, HMODULE library, Accept accept, Print print) {
  // The getter is called with the library handle and an index, and yields a record pointer or
  // null.
  auto get = ProcAs<Record* (*)(HMODULE, int)>(export_);
  // The pointers already listed are kept so that a getter which returns the same record for every
  // index ends the walk instead of printing it again.
  std::vector<Record*> taken;
  // The kMaxRecords cap ends the walk even for a getter that never returns null or a repeat.
  for (int index = 0; index < kMaxRecords; ++index) {
    Record* record = get(library, index);
    // A refused record stops the walk rather than being skipped, so no later index is asked for.
    if (!record || std::find(taken.begin(), taken.end(), record) != taken.end() || !accept(*record)) break;
    taken.push_back(record);
    print(index, *record);
  }
  // The count equals the number of lines printed, and is at most kMaxRecords.
  return static_cast<int>(taken.size());
}

// Either general-purpose version is accepted. "player-callback" is decided by the version alone,
// not by any function pointer.
int ListGeneral(FARPROC export_, HMODULE library) {
  return Walk<GenModule>(
      export_, library,
      [](const GenModule& r) { return r.version == GEN_MODULE_VERSION_1 || r.version == GEN_MODULE_VERSION_2; },
      [](int index, const GenModule& r) {
        PrintRecord(index, r.version, r.description,
                    {{"config", r.Config != nullptr}, {"about", r.About != nullptr}, {"init", r.Init != nullptr},
                     {"quit", r.Quit != nullptr}, {"command-hook", r.CommandHook != nullptr},
                     {"player-callback", r.version == GEN_MODULE_VERSION_2}});
      });
}

int ListDsp(FARPROC export_, HMODULE library) {
  return Walk<DSPModule>(
      export_, library, [](const DSPModule& r) { return r.version == DSP_MODULE_VERSION; },
      [](int index, const DSPModule& r) {
        // The host-callback flag gates both the event hook and the player callback, so a non-null
        // OnEvent without the flag is not listed.
        const bool callback = (r.flags & ZB_DSP_FLAG_HOST_CALLBACK) != 0;
        PrintRecord(index, r.version, r.description,
                    {{"config", r.Config != nullptr}, {"about", r.About != nullptr}, {"init", r.Init != nullptr},
                     {"quit", r.Quit != nullptr}, {"max-samples", r.GetMaxSamples != nullptr},
                     {"modify-samples", r.ModifySamples != nullptr}, {"config-page", r.configDialogProc != nullptr},
                     {"event-hook", callback && r.OnEvent != nullptr}, {"player-callback", callback}});
      });
}

int ListDecoders(FARPROC export_, HMODULE library) {
  return Walk<DecModule>(
      export_, library, [](const DecModule& r) { return r.version == DEC_MODULE_VERSION; },
      [](int index, const DecModule& r) {
        // Every accepted decoder record is listed with "player-callback", whatever its fields
        // hold.
        PrintRecord(index, r.version, r.description, {{"command", r.Command != nullptr}, {"player-callback", true}});
      });
}

// An argument that starts with a backslash, or has no '/', goes through unchanged as a device path
// or a name beside the program. Anything else is resolved on the host and mapped to its device
// path. When that resolution or mapping fails, the argument as typed is used and loading it
// reports the failure.
std::u16string LibraryPath(const std::string& argument) {
  if (argument.starts_with("\\") || argument.find('/') == std::string::npos) return zb::FromUtf8(argument);
  std::error_code error;
  const auto host = std::filesystem::canonical(argument, error);
  if (error) return zb::FromUtf8(argument);
  return zb::device::ToDevice(host).value_or(zb::FromUtf8(argument));
}

// Returns the status it is given, so main can return straight from it: "--help" prints to stdout
// with 0, misuse prints to stderr with 2.
int Usage(std::FILE* to, int status) {
  std::fprintf(to,
               "usage: zbplugins list LIBRARY\n"
               "  Prints each module record the player would take from LIBRARY (a device path, a host\n"
               "  path, or a name beside the program): index, version, description, functions.\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) return Usage(stdout, 0);
  if (argc != 3 || std::string_view(argv[1]) != "list") return Usage(stderr, 2);
  const std::u16string path = LibraryPath(argv[2]);
  HMODULE library = LoadLibraryW(path.c_str());
  if (!library) {
    std::fprintf(stderr, "zbplugins: cannot load %s\n", argv[2]);
    return 1;
  }
  struct Kind {
    const WCHAR* exportName;
    int (*list)(FARPROC, HMODULE);
  };
  // The kinds are tried in this order and the first export found decides the kind, so a library
  // that exports several is listed only as the first of them.
  constexpr Kind kKinds[] = {{u"ZonbrelGetGenModule", ListGeneral},
                             {u"ZonbrelGetDSPModule", ListDsp},
                             {u"ZonbrelGetDecModule", ListDecoders}};
  for (const Kind& kind : kKinds) {
    if (FARPROC found = GetProcAddressW(library, kind.exportName)) {
      const int count = kind.list(found, library);
      // The count is printed and the exit status is 0 even when no record was accepted.
      std::printf("%d modules\n", count);
      FreeLibrary(library);
      return 0;
    }
  }
  // A library that loads but has none of the three exports fails with status 1.
  std::fprintf(stderr, "zbplugins: %s has no module export\n", argv[2]);
  FreeLibrary(library);
  return 1;
}
