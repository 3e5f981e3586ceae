// The file dialogs' folder line: the folder's path cut to the line's width. The folder's own name
// tells it from its neighbours, so the rest of the path gives way first, then the front of the
// name, behind "...": its end always shows.
#pragma once
#include <windows.h>

#include <string>

#include "path_helpers.h"

// `path` cut to `width` by `measure` as the line shows it.
std::u16string FolderLineText(const std::u16string& path, UINT width, const TextWidthMeasure& measure);
// Shows `path` in the read-only box `line`, its names as the user wrote them, cut to the box's
// width in its font.
void ShowFolderLine(HWND line, LPCWSTR path);
