// What kind of outlines a font face holds, read from its tables: whether a
// PDF can embed it (TrueType or CFF outlines with widths and a head; not
// CFF2, not bitmaps alone) and which of the two it is.
#pragma once

#include "../system/Types.h"

struct hb_face_t;

BOOL AfxFaceHasTable(hb_face_t* pFace, const char* tag);
BOOL AfxFaceIsEmbeddable(hb_face_t* pFace);
// TrueType outlines (glyf and loca), as opposed to CFF.
BOOL AfxFaceHasTrueTypeOutlines(hb_face_t* pFace);
