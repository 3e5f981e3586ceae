// The text rules of the file dialogs: sizes as the Size column shows them, a folder joined to a
// typed name, the filter of Rename/Move, a pattern list split into masks, and how a typed name
// is cleaned and given its extension before it is accepted.
#pragma once
#include <windows.h>

#include <string>

// "%d bytes" up to 1024, "%dK" up to 1 MB, "%dM" above; `out` holds 32 characters.
void FormatFileSize(DWORD size, LPWSTR out);
// The folder of `path` (the part up to its last "\" when it names an existing file, else the
// path itself) joined to `name` into `out` (MAX_PATH characters); FALSE when that fails.
BOOL JoinFolderAndName(LPWSTR out, LPCWSTR path, LPCWSTR name);
// The one-pattern filter for files of an extension (".mp3": "MP3 File (.mp3)", "*.mp3"), from
// the extension's class in the registry; null for anything but a plain extension of at most 32
// characters. The caller frees it with delete[].
LPWSTR MakeExtensionFilter(LPCWSTR extension);
// Cuts `text` in place at each run of separators into at most `max` pieces; the count.
int SplitFilterPatterns(LPWSTR* out, LPWSTR text, WCHAR separator, int max);
// The extension, with its ".", of a pattern that is one mask "*.ext" (not "*.*"); else empty.
std::u16string SingleMaskExtension(LPCWSTR pattern);
// The extension of a path's file name, with its "."; empty when it has none.
std::u16string DottedExtension(LPCWSTR path);

// Strips \ / : * ? " < > | . and spaces from both ends of a typed name; FALSE when nothing is
// left or the name still holds one of the first nine (a name can only name a file here).
BOOL CleanFileName(std::u16string& name);
// The whole typed text as the name of a file in the folder shown: FALSE for a text with "\" or
// "/" anywhere (it would name a file of another folder, or of none), else as CleanFileName.
BOOL CleanTypedFileName(std::u16string& name);
// What a name refused by CleanTypedFileName is told with, in a box captioned "File Information".
inline constexpr WCHAR kBadFileName[] = u"Enter a unique name that does not contain \\/:*?\"<>|.";
// The name with the extension the dialog gives it: the default extension kept when it is the
// name's; a single-mask pattern's extension in place of the name's own; else the name's own, or
// the default one when it has none.
std::u16string WithDialogExtension(const std::u16string& name, LPCWSTR pattern, LPCWSTR defaultExtension);

// Whether a typed name names an item right here: not empty, not only dots and spaces, and
// without \ / : * ? " < > | (so no other folder, drive or device can be reached through it).
BOOL IsPlainItemName(LPCWSTR name);
