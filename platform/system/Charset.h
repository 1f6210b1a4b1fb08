// Character sets of the text fonts and how their bytes are decoded.
#pragma once

#include "Types.h"

inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE OEM_CHARSET = 255;

// The character a byte shows in a font of this character set: ANSI and
// DEFAULT as Windows-1252, OEM as code page 437 (850 when LUMO_OEM_CODEPAGE
// or OEMCP is 850).
char16_t DecodeCharsetByte(BYTE nCharSet, BYTE b);

// The inverse: the byte of the same code page that shows ch; ASCII stays as
// it is. 0 when the code page has no byte for ch: control bytes are never
// given for a character above ASCII.
BYTE EncodeCharsetChar(BYTE nCharSet, char32_t ch);

// The code page a character set's bytes are read in: 1252, or 437 or 850
// for OEM.
int AfxCharsetCodePage(BYTE nCharSet);
