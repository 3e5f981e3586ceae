// The built-in skin, worn from the program's own image: resource SKIN 140 lays its files one
// after the other and each is read where it lies, never unpacked or written anywhere, so that a
// full store still leaves the player its face. A package path that no file on the device can have
// stands for it wherever a skin file's path is asked for.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// "<built-in skin>.zsz": a skin package by its extension, a name no device file can have.
extern const WCHAR kBuiltInSkinPackage[];

bool IsBuiltInSkinPackage(LPCWSTR path);
// The names of its files; none when the program carries no built-in skin.
std::vector<std::u16string> BuiltInSkinFileNames();
// The bytes of its file `name` (the file-name part, without case) where they lie in the
// program's image; false when it has no file of that name.
bool FindBuiltInSkinFile(LPCWSTR name, const BYTE** data, DWORD* size);
