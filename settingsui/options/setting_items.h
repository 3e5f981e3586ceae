// The objects behind settings-tree items that need more than a getter and setter: check objects
// (state and effect computed), text items (free text or a dialog) and number items (a number
// shown through a format such as "%d Seconds"). The tree owns them and calls only these.
#pragma once
#include <windows.h>

#include <string>

class CSettings;
typedef DWORD (*SettingGetter)(CSettings* settings);
typedef void (*SettingSetter)(CSettings* settings, DWORD value);

class CSettingCheckItem {
 public:
  virtual ~CSettingCheckItem() = default;
  virtual bool IsCheckedAt(int) { return IsChecked(); }
  virtual bool IsChecked() = 0;
  virtual void SetCheckedAt(int, bool checked) { SetChecked(checked); }
  virtual void SetChecked(bool checked) = 0;
};

class CFileTypeCheck : public CSettingCheckItem {
 public:
  explicit CFileTypeCheck(LPCWSTR extension);
  bool IsChecked() override;
  void SetChecked(bool checked) override;
  LPCWSTR Extension() const { return extension_; }

 private:
  WCHAR extension_[32] = {};
};

class CSettingBitCheck : public CSettingCheckItem {
 public:
  explicit CSettingBitCheck(DWORD mask) : mask_(mask) {}
  bool IsChecked() override;
  void SetChecked(bool checked) override;

 private:
  DWORD mask_;
};

class CInvertedCheck : public CSettingCheckItem {
 public:
  CInvertedCheck(SettingGetter get, SettingSetter set) : get_(get), set_(set) {}
  bool IsChecked() override;
  void SetChecked(bool checked) override;

 private:
  SettingGetter get_;
  SettingSetter set_;
};

class CSmallFilesCheck : public CSettingCheckItem {
 public:
  bool IsChecked() override;
  void SetChecked(bool checked) override;
};

class CLogFileCheck : public CSettingCheckItem {
 public:
  explicit CLogFileCheck(HWND owner) : owner_(owner) {}
  bool IsChecked() override;
  void SetChecked(bool checked) override;

 private:
  HWND owner_;
};

class CSettingTextItem {
 public:
  virtual ~CSettingTextItem() = default;
  virtual std::u16string DefaultTextAt(int) { return DefaultText(); }
  virtual std::u16string DefaultText() = 0;
  virtual std::u16string TextAt(int) { return Text(); }
  virtual std::u16string Text() = 0;
  virtual void SetTextAt(int, LPCWSTR text) { SetText(text); }
  virtual void SetText(LPCWSTR text) = 0;
  // `buffer` holds MAX_PATH characters. TRUE: the item finished the edit itself (BeginEdit) or
  // rewrote the buffer (EndEdit).
  virtual bool BeginEdit(HWND, int, WCHAR*) { return false; }
  virtual bool EndEdit(HWND, int, WCHAR*) { return false; }
};

class CSongTitleFormatItem : public CSettingTextItem {
 public:
  std::u16string DefaultText() override;
  std::u16string Text() override;
  void SetText(LPCWSTR text) override;
  bool EndEdit(HWND tree, int argument, WCHAR* buffer) override;
};

class CPlaylistFolderItem : public CSettingTextItem {
 public:
  explicit CPlaylistFolderItem(HWND owner);
  std::u16string DefaultText() override { return defaultFolder_; }
  std::u16string Text() override;
  void SetText(LPCWSTR text) override;
  bool BeginEdit(HWND tree, int argument, WCHAR* buffer) override;

 private:
  WCHAR defaultFolder_[MAX_PATH] = {};
  HWND owner_;
};

// Numbers are signed 32-bit; a typed value outside the item's range is not taken.
class CSettingNumberItem : public CSettingTextItem {
 public:
  CSettingNumberItem(LPCWSTR format, int minimum, int maximum);
  std::u16string DefaultText() override { return Format(DefaultValue()); }
  std::u16string Text() override { return Format(Value()); }
  void SetText(LPCWSTR text) override;
  bool BeginEdit(HWND tree, int argument, WCHAR* buffer) override;
  bool EndEdit(HWND tree, int argument, WCHAR* buffer) override;
  virtual int DefaultValue() = 0;
  virtual int Value() = 0;
  virtual void SetValue(int value) = 0;

  // The number a typed text stands for: a bare number first, then the text read with the format;
  // `fallback` when neither reads or the number is out of range.
  int Parse(LPCWSTR text, int fallback) const;
  std::u16string Format(int value) const;

 private:
  WCHAR format_[32] = {};
  int minimum_, maximum_;
};

class CBalanceItem : public CSettingNumberItem {
 public:
  CBalanceItem() : CSettingNumberItem(u"%d", -128, 128) {}
  int DefaultValue() override { return 0; }
  int Value() override;
  void SetValue(int value) override;
};

class CForwardJumpItem : public CSettingNumberItem {
 public:
  CForwardJumpItem() : CSettingNumberItem(u"%d Seconds", 1, 3600) {}
  int DefaultValue() override { return 10; }
  int Value() override;
  void SetValue(int value) override;
};

class CBackJumpItem : public CSettingNumberItem {
 public:
  CBackJumpItem() : CSettingNumberItem(u"%d Seconds", 1, 3600) {}
  int DefaultValue() override { return 5; }
  int Value() override;
  void SetValue(int value) override;
};
