// One row of a tag table as a typed value: the loaders of whole entries and of single tags and
// the library items all read rows the same way.
#pragma once
#include <windows.h>

#include <string>

class CMediaLibrary;
class CSqlQuery;
class CSqlStatement;
class CTagValue;

// Row columns: tag, instance, value (blob rows: tag, instance, blobid, bsize), from the table of
// `type`. False when the value cannot take its tag's type.
bool ReadTagRow(CMediaLibrary* library, DWORD type, const CSqlQuery& row, CTagValue* value);

// The text a date row keeps of `value` (a date); false when it has none to keep.
bool DateRowText(const CTagValue& value, std::u16string* text);
// Binds one row of an int, real, date or guid table (mid, tag, instance, value, and for a date
// its `dateText`) from parameter `first` on: the parameters it took.
int BindTagRow(CSqlStatement& insert, int first, DWORD mid, const CTagValue& value, const std::u16string& dateText);

// The `dvalue` of a date text: completed step by step to year-month-day hour:minute:second, or
// the text as it is when it does not reach that.
std::u16string FullDateValue(const std::u16string& text);
