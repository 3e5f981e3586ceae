// The operator matrix: which codes belong to which value type and what each one tests.
#include "tag_compare.h"

#include <cstring>

#include "wide_text.h"

namespace {

// Each value type's operator codes: first through last inclusive are the codes that fit the type,
// and defaultCode and differsCode are what a pattern gets when it names none or wants "differs".
struct TypeCodes {
  DWORD type;
  LONG first, last, defaultCode, differsCode;
};
// INT and REAL share 21 to 24, so a numeric code fits either type. For a date tag, 41 to 48 fit,
// 41 is the default and 42 the differs code.
constexpr TypeCodes kTypeCodes[] = {
    {TAG_TYPE_STR, 1, 9, 1, 2},    {TAG_TYPE_INT, 21, 24, 21, 24},  {TAG_TYPE_REAL, 21, 24, 21, 24},
    {TAG_TYPE_DATE, 41, 48, 41, 42}, {TAG_TYPE_BLOB, 51, 52, 51, 52}, {TAG_TYPE_GUID, 61, 62, 61, 62},
};

// A linear search on TAG_TYPE(id). A type missing from the table gives null, which the callers
// turn into 0 or false.
const TypeCodes* CodesOf(DWORD id) {
  for (const TypeCodes& t : kTypeCodes)
    if (t.type == TAG_TYPE(id)) return &t;
  return nullptr;
}

// With caseBlind false, an empty p matches every v, because std::u16string_view::find returns 0
// for an empty needle.
bool Contains(std::u16string_view v, std::u16string_view p, bool caseBlind) {
  return caseBlind ? zblib::FindNoCase(v, p) != std::u16string_view::npos : v.find(p) != std::u16string_view::npos;
}

bool CompareStrings(LONG code, std::u16string_view v, std::u16string_view p) {
  switch (code) {
    case TAGOP_STR_EQUAL: return zblib::EqualNoCase(v, p);
    case TAGOP_STR_NOT_EQUAL: return !zblib::EqualNoCase(v, p);
    case TAGOP_STR_CONTAINS: return Contains(v, p, true);
    case TAGOP_STR_NOT_CONTAINS: return !Contains(v, p, true);
    case TAGOP_STR_EQUAL_CASE: return v == p;
    case TAGOP_STR_NOT_EQUAL_CASE: return v != p;
    case TAGOP_STR_CONTAINS_CASE: return Contains(v, p, false);
    case TAGOP_STR_NOT_CONTAINS_CASE: return !Contains(v, p, false);
    // An empty stored value matches only an empty pattern. "rock" has no space, '*', '^', '$' or
    // quote and no leading '-', so it is a plain Contains. "beat* -live" has '*' and a space, and
    // "rock or jazz" has spaces, so both go to MatchesSearchExpression.
    case TAGOP_STR_SEARCH:
      if (v.empty()) return p.empty();
      // A plain word is a plain case-blind search; only the expression characters make it one.
      if (p.find_first_of(u" *^$\"") == std::u16string_view::npos && !p.starts_with(u'-'))
        return Contains(v, p, true);
      return MatchesSearchExpression(v, p);
    default: return false;
  }
}

// Shared by INT and REAL, with the same four codes for both. For a floating-point NaN, ==, >= and
// <= are false and != is true.
template <typename T>
bool CompareNumbers(LONG code, T v, T p) {
  switch (code) {
    case TAGOP_NUM_EQUAL: return v == p;
    case TAGOP_NUM_GREATER_EQUAL: return v >= p;
    case TAGOP_NUM_LESS_EQUAL: return v <= p;
    case TAGOP_NUM_NOT_EQUAL: return v != p;
    default: return false;
  }
}

// Date codes run in blocks of four from TAGOP_DATE_EQUAL: (code - TAGOP_DATE_EQUAL) % 4 picks
// equal, differs, on-or-after or on-or-before. For example, TAGOP_DATE_EQUAL + 2 gives 2, which
// tests c >= 0. Codes from TAGOP_DATE_WILD_EQUAL on compare with wildcard, so a zero field in
// either date ends the comparison as equal.
bool CompareDateValues(LONG code, const SYSTEMTIME& v, const SYSTEMTIME& p) {
  if (code < TAGOP_DATE_EQUAL || code > TAGOP_DATE_WILD_ON_OR_BEFORE) return false;
  const bool wildcard = code >= TAGOP_DATE_WILD_EQUAL;
  const int c = CompareDates(v, p, wildcard);
  switch ((code - TAGOP_DATE_EQUAL) % 4) {
    case 0: return c == 0;
    case 1: return c != 0;
    case 2: return c >= 0;
    default: return c <= 0;
  }
}

// The same pointer (both null included) or the same handle is equal without reading content. One
// null and one non-null are unequal, and only two distinct non-null blobs go to CBlobRef::Compare.
bool CompareBlobs(LONG code, const CBlobRef* v, const CBlobRef* p) {
  const bool sameHandle = v == p || (v && p && v->Handle() == p->Handle());
  switch (code) {
    case TAGOP_BLOB_EQUAL: return sameHandle || (v && p && CBlobRef::Compare(v, p) == 0);
    case TAGOP_BLOB_NOT_EQUAL: return !sameHandle && (!v || !p || CBlobRef::Compare(v, p) != 0);
    default: return false;
  }
}

}  // namespace

LONG DefaultValueOperator(DWORD id) {
  const TypeCodes* t = CodesOf(id);
  return t ? t->defaultCode : 0;
}

LONG DefaultOperator(DWORD id) { return TAG_IS_MULTI(id) ? TAGOP_MULTI_SAME_INSTANCE_EQUAL : DefaultValueOperator(id); }

LONG DiffersValueOperator(DWORD id) {
  const TypeCodes* t = CodesOf(id);
  return t ? t->differsCode : 0;
}

// Multi-valued tags accept only the multi range, whatever their value type. Other tags accept
// their type's range, and a type missing from the table fits nothing except TAGOP_ALWAYS.
bool OperatorFitsTag(LONG code, DWORD id) {
  if (code == TAGOP_ALWAYS) return true;
  if (TAG_IS_MULTI(id)) return code >= TAGOP_MULTI_SAME_INSTANCE_EQUAL && code <= TAGOP_MULTI_ANY_NOT_EQUAL;
  const TypeCodes* t = CodesOf(id);
  return t && code >= t->first && code <= t->last;
}

// The id check comes first, so values of different tags fail even under TAGOP_ALWAYS.
bool EvaluateOperator(LONG code, const CTagValue& v, const CTagValue& p) {
  if (v.id != p.id) return false;
  if (code == TAGOP_ALWAYS) return true;
  switch (v.Type()) {
    case TAG_TYPE_STR: return CompareStrings(code, v.text, p.text);
    case TAG_TYPE_INT: return CompareNumbers(code, v.integer, p.integer);
    case TAG_TYPE_REAL: return CompareNumbers(code, v.real, p.real);
    case TAG_TYPE_DATE: return CompareDateValues(code, v.date, p.date);
    case TAG_TYPE_BLOB: return CompareBlobs(code, v.Blob(), p.Blob());
    case TAG_TYPE_GUID:
      // GUIDs compare byte for byte.
      if (code == TAGOP_GUID_EQUAL) return std::memcmp(&v.guid, &p.guid, sizeof(GUID)) == 0;
      if (code == TAGOP_GUID_NOT_EQUAL) return std::memcmp(&v.guid, &p.guid, sizeof(GUID)) != 0;
      return false;
    default: return false;
  }
}
