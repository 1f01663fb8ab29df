#pragma once

// ICU is not linked into the program: its libraries (with their data) would be mapped and set up at
// every start-up, while the first frame needs none of them. The functions of its C interface that
// the platform calls are defined here instead, under ICU's own names (which carry its version:
// ucal_open is ucal_open_72); each one opens the libraries on its first call (core::icuLibrary())
// and passes the call on. Should they be missing, each answers the way ICU reports a failure (an
// error in its status, null, 0), and the first says so once on the system log.
//
// One source of each room that calls ICU includes this header (IcuEntryPoints.cpp beside it), as
// each room of the test build is a library of its own; it compiles alone, outside any batch, so
// that ICU's headers are read here as for a static ICU, whose functions carry no visibility of
// their own. The definitions are weak, so that the program, which holds every room, keeps one of
// each, and hidden: ICU's own libraries, loaded later, must never bind to these instead of each
// other's functions. A function the platform starts calling is added to the list below (the
// program's link fails until it is); the compiler checks each one against ICU's own declaration.

#define U_STATIC_IMPLEMENTATION 1
#define U_SHOW_CPLUSPLUS_API 0
#include <unicode/ubrk.h>
#include <unicode/ucal.h>
#include <unicode/uchar.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/unorm2.h>
#include <unicode/unumberformatter.h>
#include <unicode/uregex.h>
#include <unicode/ureldatefmt.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utypes.h>

#include "platform/core/IcuLibrary.h"
#include "platform/core/OnDemandLibraries.h"

namespace core::icuentry {

// Says once that ICU cannot be opened, and makes `status` an error, as ICU reports a failure.
inline void unavailable(UErrorCode* status) {
    icuLibrary().usableFor("dates, numbers and Unicode text");
    if (status && U_SUCCESS(*status)) *status = U_MISSING_RESOURCE_ERROR;
}

} // namespace core::icuentry

#define ORV_ICU_ENTRY(failed, Result, name, parameters, arguments) \
    ORV_ON_DEMAND_WEAK_ENTRY(core::icuLibrary(), failed, Result, name, parameters, arguments)
// A function that reports through a status: without ICU, `failed` and the status an error.
#define ORV_ICU_STATUS_ENTRY(failed, Result, name, parameters, arguments) \
    ORV_ICU_ENTRY((core::icuentry::unavailable(status), failed), Result, name, parameters, arguments)
// One that returns nothing: through its status, or not at all.
#define ORV_ICU_VOID_STATUS_ENTRY(name, parameters, arguments) \
    ORV_ICU_ENTRY(core::icuentry::unavailable(status), void, name, parameters, arguments)
#define ORV_ICU_VOID_ENTRY(name, parameters, arguments) ORV_ICU_ENTRY(, void, name, parameters, arguments)

#pragma GCC visibility push(hidden)

// Text: UTF-8 and UTF-16, characters, breaks, normal forms and case.
ORV_ICU_STATUS_ENTRY(nullptr, UChar*, u_strFromUTF8WithSub,
                     (UChar * dest, int32_t destCapacity, int32_t* pDestLength, const char* src, int32_t srcLength,
                      UChar32 subchar, int32_t* pNumSubstitutions, UErrorCode* status),
                     (dest, destCapacity, pDestLength, src, srcLength, subchar, pNumSubstitutions, status))
ORV_ICU_STATUS_ENTRY(nullptr, char*, u_strToUTF8WithSub,
                     (char* dest, int32_t destCapacity, int32_t* pDestLength, const UChar* src, int32_t srcLength,
                      UChar32 subchar, int32_t* pNumSubstitutions, UErrorCode* status),
                     (dest, destCapacity, pDestLength, src, srcLength, subchar, pNumSubstitutions, status))
ORV_ICU_STATUS_ENTRY(0, int32_t, u_strToLower,
                     (UChar * dest, int32_t destCapacity, const UChar* src, int32_t srcLength, const char* locale,
                      UErrorCode* status),
                     (dest, destCapacity, src, srcLength, locale, status))
ORV_ICU_STATUS_ENTRY(0, int32_t, u_strToUpper,
                     (UChar * dest, int32_t destCapacity, const UChar* src, int32_t srcLength, const char* locale,
                      UErrorCode* status),
                     (dest, destCapacity, src, srcLength, locale, status))
ORV_ICU_ENTRY(0, int32_t, u_countChar32, (const UChar* s, int32_t length), (s, length))
ORV_ICU_ENTRY(false, UBool, u_isUWhiteSpace, (UChar32 c), (c))
ORV_ICU_ENTRY(U_UNASSIGNED, int8_t, u_charType, (UChar32 c), (c))
ORV_ICU_ENTRY("U_MISSING_RESOURCE_ERROR", const char*, u_errorName, (UErrorCode code), (code))
ORV_ICU_STATUS_ENTRY(nullptr, UBreakIterator*, ubrk_open,
                     (UBreakIteratorType type, const char* locale, const UChar* text, int32_t textLength,
                      UErrorCode* status),
                     (type, locale, text, textLength, status))
ORV_ICU_ENTRY(UBRK_DONE, int32_t, ubrk_first, (UBreakIterator * bi), (bi))
ORV_ICU_ENTRY(UBRK_DONE, int32_t, ubrk_next, (UBreakIterator * bi), (bi))
ORV_ICU_VOID_ENTRY(ubrk_close, (UBreakIterator * bi), (bi))
ORV_ICU_STATUS_ENTRY(nullptr, const UNormalizer2*, unorm2_getNFDInstance, (UErrorCode * status), (status))
ORV_ICU_STATUS_ENTRY(0, int32_t, unorm2_normalize,
                     (const UNormalizer2* norm2, const UChar* src, int32_t length, UChar* dest, int32_t capacity,
                      UErrorCode* status),
                     (norm2, src, length, dest, capacity, status))
ORV_ICU_STATUS_ENTRY(nullptr, UText*, utext_openUTF8, (UText * ut, const char* s, int64_t length, UErrorCode* status),
                     (ut, s, length, status))
ORV_ICU_ENTRY(nullptr, UText*, utext_close, (UText * ut), (ut))

// Locales, calendars and time zones.
ORV_ICU_ENTRY("", const char*, uloc_getDefault, (), ())
ORV_ICU_STATUS_ENTRY(nullptr, UCalendar*, ucal_open,
                     (const UChar* zoneID, int32_t len, const char* locale, UCalendarType type, UErrorCode* status),
                     (zoneID, len, locale, type, status))
ORV_ICU_VOID_ENTRY(ucal_close, (UCalendar * cal), (cal))
ORV_ICU_VOID_STATUS_ENTRY(ucal_setMillis, (UCalendar * cal, UDate dateTime, UErrorCode* status), (cal, dateTime, status))
ORV_ICU_STATUS_ENTRY(0, UDate, ucal_getMillis, (const UCalendar* cal, UErrorCode* status), (cal, status))
ORV_ICU_STATUS_ENTRY(0, int32_t, ucal_get, (const UCalendar* cal, UCalendarDateFields field, UErrorCode* status),
                     (cal, field, status))
ORV_ICU_VOID_ENTRY(ucal_set, (UCalendar * cal, UCalendarDateFields field, int32_t value), (cal, field, value))
ORV_ICU_VOID_STATUS_ENTRY(ucal_add, (UCalendar * cal, UCalendarDateFields field, int32_t amount, UErrorCode* status),
                     (cal, field, amount, status))
ORV_ICU_STATUS_ENTRY(0, int32_t, ucal_getFieldDifference,
                     (UCalendar * cal, UDate target, UCalendarDateFields field, UErrorCode* status),
                     (cal, target, field, status))
ORV_ICU_STATUS_ENTRY(0, int32_t, ucal_getLimit,
                     (const UCalendar* cal, UCalendarDateFields field, UCalendarLimitType type, UErrorCode* status),
                     (cal, field, type, status))
ORV_ICU_STATUS_ENTRY(0, int32_t, ucal_getTimeZoneID,
                     (const UCalendar* cal, UChar* result, int32_t resultLength, UErrorCode* status),
                     (cal, result, resultLength, status))
ORV_ICU_STATUS_ENTRY(0, int32_t, ucal_getHostTimeZone, (UChar * result, int32_t resultCapacity, UErrorCode* status),
                     (result, resultCapacity, status))

// Dates, relative times and numbers to text, and back.
ORV_ICU_STATUS_ENTRY(nullptr, UDateFormat*, udat_open,
                     (UDateFormatStyle timeStyle, UDateFormatStyle dateStyle, const char* locale, const UChar* tzID,
                      int32_t tzIDLength, const UChar* pattern, int32_t patternLength, UErrorCode* status),
                     (timeStyle, dateStyle, locale, tzID, tzIDLength, pattern, patternLength, status))
ORV_ICU_VOID_ENTRY(udat_close, (UDateFormat * format), (format))
ORV_ICU_VOID_ENTRY(udat_setLenient, (UDateFormat * fmt, UBool isLenient), (fmt, isLenient))
ORV_ICU_STATUS_ENTRY(0, int32_t, udat_format,
                     (const UDateFormat* format, UDate dateToFormat, UChar* result, int32_t resultLength,
                      UFieldPosition* position, UErrorCode* status),
                     (format, dateToFormat, result, resultLength, position, status))
ORV_ICU_STATUS_ENTRY(0, UDate, udat_parse,
                     (const UDateFormat* format, const UChar* text, int32_t textLength, int32_t* parsePos,
                      UErrorCode* status),
                     (format, text, textLength, parsePos, status))
ORV_ICU_STATUS_ENTRY(nullptr, URelativeDateTimeFormatter*, ureldatefmt_open,
                     (const char* locale, UNumberFormat* nfToAdopt, UDateRelativeDateTimeFormatterStyle width,
                      UDisplayContext capitalizationContext, UErrorCode* status),
                     (locale, nfToAdopt, width, capitalizationContext, status))
ORV_ICU_VOID_ENTRY(ureldatefmt_close, (URelativeDateTimeFormatter * reldatefmt), (reldatefmt))
ORV_ICU_STATUS_ENTRY(0, int32_t, ureldatefmt_formatNumeric,
                     (const URelativeDateTimeFormatter* reldatefmt, double offset, URelativeDateTimeUnit unit,
                      UChar* result, int32_t resultCapacity, UErrorCode* status),
                     (reldatefmt, offset, unit, result, resultCapacity, status))
ORV_ICU_STATUS_ENTRY(nullptr, UNumberFormatter*, unumf_openForSkeletonAndLocale,
                     (const UChar* skeleton, int32_t skeletonLen, const char* locale, UErrorCode* status),
                     (skeleton, skeletonLen, locale, status))
ORV_ICU_VOID_ENTRY(unumf_close, (UNumberFormatter * uformatter), (uformatter))
ORV_ICU_STATUS_ENTRY(nullptr, UFormattedNumber*, unumf_openResult, (UErrorCode * status), (status))
ORV_ICU_VOID_ENTRY(unumf_closeResult, (UFormattedNumber * uresult), (uresult))
ORV_ICU_VOID_STATUS_ENTRY(unumf_formatDouble,
                     (const UNumberFormatter* uformatter, double value, UFormattedNumber* uresult, UErrorCode* status),
                     (uformatter, value, uresult, status))
ORV_ICU_VOID_STATUS_ENTRY(unumf_formatInt,
                     (const UNumberFormatter* uformatter, int64_t value, UFormattedNumber* uresult, UErrorCode* status),
                     (uformatter, value, uresult, status))
ORV_ICU_STATUS_ENTRY(0, int32_t, unumf_resultToString,
                     (const UFormattedNumber* uresult, UChar* buffer, int32_t bufferCapacity, UErrorCode* status),
                     (uresult, buffer, bufferCapacity, status))

// Regular expressions.
ORV_ICU_STATUS_ENTRY(nullptr, URegularExpression*, uregex_open,
                     (const UChar* pattern, int32_t patternLength, uint32_t flags, UParseError* pe, UErrorCode* status),
                     (pattern, patternLength, flags, pe, status))
ORV_ICU_STATUS_ENTRY(nullptr, URegularExpression*, uregex_clone, (const URegularExpression* regexp, UErrorCode* status),
                     (regexp, status))
ORV_ICU_VOID_ENTRY(uregex_close, (URegularExpression * regexp), (regexp))
ORV_ICU_VOID_STATUS_ENTRY(uregex_setUText, (URegularExpression * regexp, UText* text, UErrorCode* status),
                     (regexp, text, status))
ORV_ICU_STATUS_ENTRY(false, UBool, uregex_findNext, (URegularExpression * regexp, UErrorCode* status), (regexp, status))
ORV_ICU_STATUS_ENTRY(false, UBool, uregex_matches64, (URegularExpression * regexp, int64_t startIndex, UErrorCode* status),
                     (regexp, startIndex, status))
ORV_ICU_STATUS_ENTRY(0, int32_t, uregex_groupCount, (URegularExpression * regexp, UErrorCode* status), (regexp, status))
ORV_ICU_STATUS_ENTRY(-1, int64_t, uregex_start64, (URegularExpression * regexp, int32_t groupNum, UErrorCode* status),
                     (regexp, groupNum, status))
ORV_ICU_STATUS_ENTRY(-1, int64_t, uregex_end64, (URegularExpression * regexp, int32_t groupNum, UErrorCode* status),
                     (regexp, groupNum, status))

#pragma GCC visibility pop

#undef ORV_ICU_VOID_ENTRY
#undef ORV_ICU_VOID_STATUS_ENTRY
#undef ORV_ICU_STATUS_ENTRY
#undef ORV_ICU_ENTRY
