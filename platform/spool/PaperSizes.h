// The paper sizes a device mode names by number (dmPaperSize), with the
// self-describing names the printing system gives them.
#pragma once

#include <span>
#include <string>

#include "../system/Types.h"

inline constexpr short DMPAPER_LETTER = 1;
inline constexpr short DMPAPER_TABLOID = 3;
inline constexpr short DMPAPER_LEGAL = 5;
inline constexpr short DMPAPER_STATEMENT = 6;
inline constexpr short DMPAPER_EXECUTIVE = 7;
inline constexpr short DMPAPER_A3 = 8;
inline constexpr short DMPAPER_A4 = 9;
inline constexpr short DMPAPER_A5 = 11;
inline constexpr short DMPAPER_B4 = 12; // JIS
inline constexpr short DMPAPER_B5 = 13; // JIS
inline constexpr short DMPAPER_FOLIO = 14;
inline constexpr short DMPAPER_ENV_10 = 20;
inline constexpr short DMPAPER_ENV_DL = 27;
inline constexpr short DMPAPER_ENV_C5 = 28;
inline constexpr short DMPAPER_ENV_C4 = 30;
inline constexpr short DMPAPER_ENV_C6 = 31;
inline constexpr short DMPAPER_ENV_B5 = 34; // ISO B5
inline constexpr short DMPAPER_ENV_MONARCH = 37;
inline constexpr short DMPAPER_A2 = 66;
inline constexpr short DMPAPER_A6 = 70;
// A size given by dmPaperWidth and dmPaperLength.
inline constexpr short DMPAPER_USER = 256;

struct PAPERSIZE {
    short nPaper;      // dmPaperSize
    const char* pszPwg; // PWG 5101.1 media name, as CUPS stores it
    const char* pszName; // the short name people and PPD files use
    int cxHmm;          // width and length, hundredths of a millimetre
    int cyHmm;
};

// Every size, in the order a user chooses from.
std::span<const PAPERSIZE> AfxPaperSizes();
// The size with this dmPaperSize, or null.
const PAPERSIZE* AfxPaperFromNumber(short nPaper);
// The size with this PWG or short name (letter case ignored), or null.
const PAPERSIZE* AfxPaperFromName(const std::string& strName);
