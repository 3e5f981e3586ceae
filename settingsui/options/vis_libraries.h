// The visualisation libraries the player has loaded: those of the program folder's "\vis_*.dll"
// files that are loaded in the process and whose header has version 2 or 3.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/interface/vis_module.h"

struct LoadedVisLibrary {
  std::u16string file;  // file name without folder
  HMODULE module;
  VisLibrary* header;
};

std::vector<LoadedVisLibrary> LoadedVisLibraries();
// The folder of the program's file, without the last "\".
std::u16string ProgramFolderPath();
