// The layer's hidden copy: a file copied or moved onto a target is written whole under a name of
// its own beside the target, then renamed onto it. A process killed between the two leaves the
// copy behind, so the name also says which process made it: a copy whose process is gone is dead
// and goes the next time its target is written or its folder listed, one still being written is
// left alone, and the device never sees either. A program's own scratch file, made with
// FILE_ATTRIBUTE_TEMPORARY (a save's file beside its target), is one of them by its maker kept
// with its attributes, marked before the file exists: it is opened by its name, but never
// listed, and goes once its maker has.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "coredll/files/attribute_table.h"

namespace zb::files {

// The mkostemp template of a copy beside `target` made by this process.
std::string HiddenCopyTemplate(const std::filesystem::path& target);

// Whether a host name is one of the layer's hidden copies; *maker (when given) is its process.
bool IsHiddenCopy(std::string_view hostName, pid_t* maker = nullptr);

// Removes the hidden copy or scratch file `entry` when its process is gone; true when `entry` is
// one at all (dead or alive), which the device must not see.
bool SweepIfDeadCopy(const std::filesystem::path& entry);

// The same for every entry of one listing of a folder: the table is read once for the whole
// folder, not once an entry, and what it keeps for each entry is at hand for describing it.
class FolderSweep {
 public:
  explicit FolderSweep(const std::filesystem::path& folder);
  // SweepIfDeadCopy of the folder's entry `name`.
  bool SweepIfDeadCopy(const std::string& name);
  // What the table keeps for the entry `name`.
  const StoredAttributes& Stored(const std::string& name) const;
  // Reads the table again as it is now, once the folder has been read: the entries another
  // program marked, unmarked or stamped since the first look, Stored() then telling what the
  // table keeps now.
  std::set<std::string> ChangedMeanwhile();
  // After a listing that met every entry: drops the marks of gone processes whose files it did not
  // meet (a save killed before its scratch file was made), which would hide a later file.
  void ForgetMarksNotMet();

 private:
  struct Kept {
    StoredAttributes stored;
    bool met = false;
  };
  std::filesystem::path folder_;
  std::map<std::string, Kept> kept_;
};

// Removes the dead hidden copies of `target` beside it.
void SweepDeadCopies(const std::filesystem::path& target);

}  // namespace zb::files
