// Whether a skin file can be worn: a damaged or truncated package, a file that is no package at
// all, or a skin that loads without a background or controls would leave the user a screen with
// nothing to touch. The player's skin fallback and zbskin ask here, and get the reason in words.
#pragma once
#include <windows.h>

#include <string>

class CSkin;

// Why the file cannot be a skin before anything is read from it; empty when it may be one.
std::u16string SkinFileProblem(LPCWSTR path);
// Why a skin already loaded cannot be worn: no elements, no controls, a background image that
// is named but cannot be read, or an image in the cache that is no bitmap any more; empty when
// it can.
std::u16string LoadedSkinProblem(const CSkin& skin);
// Loads the file into `skin`; empty when the skin can be worn, else why not. A skin that cannot be
// worn is emptied again, and the image cache it filled is let go, so the next file starts clean.
std::u16string LoadWearableSkin(CSkin* skin, LPCWSTR path);
