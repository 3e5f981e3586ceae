// Text compared as the user's English locale orders it, for the lists a person reads: a letter
// with an accent sorts with its base letter ("Émile" between "Eliza" and "Eric"), letter case
// decides only between texts that are otherwise the same. ICU's English collation stands in for
// the device's sort tables; sort keys let a long list compare bytes instead of texts.
#include <windows.h>
#include <winnls_compare.h>

#include <unicode/ucol.h>

#include <mutex>

namespace {

// One collator for each strength the flags can ask for, made once and only read after: ICU's
// comparisons on a collator nobody changes are safe from any thread.
UCollator* CollatorFor(DWORD flags) {
  static UCollator* collators[3] = {};
  static std::once_flag made;
  std::call_once(made, [] {
    const UColAttributeValue strengths[3] = {UCOL_TERTIARY, UCOL_SECONDARY, UCOL_PRIMARY};
    for (int i = 0; i < 3; ++i) {
      UErrorCode status = U_ZERO_ERROR;
      collators[i] = ucol_open("en", &status);
      if (U_FAILURE(status)) {
        collators[i] = nullptr;
        continue;
      }
      ucol_setStrength(collators[i], strengths[i]);
      // An accent typed as its own character compares as the letter that carries it.
      status = U_ZERO_ERROR;
      ucol_setAttribute(collators[i], UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    }
  });
  if (flags & NORM_IGNORENONSPACE) return collators[2];
  return collators[(flags & NORM_IGNORECASE) ? 1 : 0];
}

constexpr DWORD kKnownFlags = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS | NORM_IGNOREKANATYPE |
                              NORM_IGNOREWIDTH | SORT_STRINGSORT;

int32_t Length(LPCWSTR text, int count) { return count < 0 ? -1 : count; }

}  // namespace

extern "C" int WINAPI CompareStringW(LCID, DWORD flags, LPCWSTR first, int firstCount, LPCWSTR second, int secondCount) {
  if (!first || !second || (flags & ~kKnownFlags)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UCollator* collator = CollatorFor(flags);
  if (!collator) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  switch (ucol_strcoll(collator, first, Length(first, firstCount), second, Length(second, secondCount))) {
    case UCOL_LESS: return CSTR_LESS_THAN;
    case UCOL_EQUAL: return CSTR_EQUAL;
    default: return CSTR_GREATER_THAN;
  }
}

extern "C" int WINAPI LCMapStringW(LCID, DWORD flags, LPCWSTR source, int sourceCount, LPWSTR destination,
                                   int destinationSize) {
  // Only sort keys are asked for: bytes that compare (as unsigned bytes, up to their zero) as
  // CompareStringW compares the texts with the same flags.
  if (!source || !(flags & LCMAP_SORTKEY) || (flags & ~(kKnownFlags | LCMAP_SORTKEY)) || destinationSize < 0 ||
      (destinationSize > 0 && !destination)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UCollator* collator = CollatorFor(flags);
  if (!collator) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(destination);
  const int32_t needed = ucol_getSortKey(collator, source, Length(source, sourceCount), bytes, destinationSize);
  if (destinationSize > 0 && needed > destinationSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return needed;
}
