// The built-in skin, worn from the program's own image: resources SKIN 140 to 143 each lay the
// files of one of its variants (240x320, 480x640, 320x240, 640x480) one after the other, and
// each file is read where it lies, never unpacked or written anywhere, so that a full store still
// leaves the player its face. A package path that no file on the device can have stands for each
// variant wherever a skin file's path is asked for.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// "<built-in skin 240x320>.zsz": the variant worn where nothing else can be. Skin packages by
// their extension, names no device file can have.
extern const WCHAR kBuiltInSkinPackage[];

// The paths of the variants the program carries, kBuiltInSkinPackage first.
std::vector<std::u16string> BuiltInSkinPackages();
bool IsBuiltInSkinPackage(LPCWSTR path);
// The names of a variant's files; none when the program does not carry it.
std::vector<std::u16string> BuiltInSkinFileNames(LPCWSTR package);
// The bytes of a variant's file `name` (the file-name part, without case) where they lie in the
// program's image; false when it has no file of that name.
bool FindBuiltInSkinFile(LPCWSTR package, LPCWSTR name, const BYTE** data, DWORD* size);
