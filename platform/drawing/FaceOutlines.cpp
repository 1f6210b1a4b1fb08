/*
 * Tells what a face can draw from the tables it carries, a table counting as present only when it
 * has bytes.
 */
#include "FaceOutlines.h"

#include <hb.h>

BOOL AfxFaceHasTable(hb_face_t* pFace, const char* tag)
{
    hb_blob_t* pBlob = hb_face_reference_table(pFace, hb_tag_from_string(tag, 4));
    // HarfBuzz gives an empty blob, not null, for a missing table, so the length decides.
    const BOOL bPresent = hb_blob_get_length(pBlob) > 0;
    hb_blob_destroy(pBlob);
    return bPresent;
}

BOOL AfxFaceHasTrueTypeOutlines(hb_face_t* pFace)
{
    return AfxFaceHasTable(pFace, "glyf") && AfxFaceHasTable(pFace, "loca");
}

BOOL AfxFaceIsEmbeddable(hb_face_t* pFace)
{
    const BOOL bOutlines = AfxFaceHasTrueTypeOutlines(pFace) || AfxFaceHasTable(pFace, "CFF ");
    return bOutlines && AfxFaceHasTable(pFace, "hmtx") && AfxFaceHasTable(pFace, "head");
}
