// One BMP image in memory in its device-independent form: the info header with
// its colour table, the image bytes, and a logical palette made from the table.
#pragma once

#include <memory>

#include "../platform/drawing/Bitmap.h"
#include "../platform/drawing/BmpHeader.h"
#include "../platform/drawing/CDC.h"
#include "../platform/system/CFile.h"
#include "../platform/framework/CObject.h"
#include "../platform/drawing/Gdi.h"
#include "../platform/system/Geometry.h"
#include "../platform/system/Types.h"

class CDib : public CObject {
public:
    CDib() = default;
    ~CDib() override;
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // Reads a BMP from the file's current position. TRUE when loaded; on
    // FALSE one message, naming the file and the reason, has been shown and
    // the object is empty. A picture past the bounds every device can draw
    // (DIB_MAX_DECODED_BYTES decoded, DIB_MAX_SIDE pixels a side) is refused
    // from its header, before its pixels are read. The info block is kept up
    // to 64 KiB (every header with its colour table); anything the file has
    // past that before its pixels is skipped.
    BOOL ReadBmp(CFile* pFile);

    // (biWidth, biHeight) as in the file: a top-down image has a negative
    // height. (0, 0) when empty.
    CSize GetPixelSize() const;
    // (biXPelsPerMeter, biYPelsPerMeter); (0, 0) when empty. Either may be 0.
    CSize GetPelsPerMeter() const;

    // What the drawing code hands on: the info block (a BITMAPINFOHEADER or
    // one of its longer successors, then masks and colour table, in file byte
    // order), the image bytes, and the palette. Null or 0 when empty.
    const BITMAPINFO* GetInfo() const { return reinterpret_cast<const BITMAPINFO*>(m_pInfo.get()); }
    const BYTE* GetInfoBytes() const { return m_pInfo.get(); }
    DWORD GetInfoSize() const { return m_nInfoSize; }
    const BYTE* GetBits() const { return m_pBits.get(); }
    DWORD GetImageSize() const { return m_nImageSize; }
    const BYTE* GetColors() const { return m_pColors; }
    int GetColorCount() const { return m_nColors; }
    HPALETTE GetPalette() const { return m_hPal; }
    BOOL IsEmpty() const { return m_pInfo == nullptr; }

    void Clear();

    // Selects the palette into the context's output and realizes it; 0 when
    // there is no palette.
    UINT SelectAndRealize(CDC* pDC, BOOL bBackground);
    // Draws the whole picture stretched into the rectangle at ptOrigin with
    // this extent, in the context's logical units; FALSE when empty.
    BOOL DrawStretched(CDC* pDC, CPoint ptOrigin, CSize size);

protected:
    // Sets m_nImageSize and m_pColors from the info block; FALSE when the
    // image cannot be right or needs more than nAvailable bytes of file.
    BOOL MeasureImage(ULONGLONG nAvailable);
    void CountColors(WORD nBitCount);
    BOOL BuildPalette();

    LPBYTE m_pColors = nullptr; // into m_pInfo
    std::unique_ptr<BYTE[]> m_pBits;
    std::unique_ptr<BYTE[]> m_pInfo;
    DWORD m_nInfoSize = 0;
    DWORD m_nImageSize = 0;
    int m_nColors = 0;
    HPALETTE m_hPal = nullptr;
    BmpInfoHeader m_header; // of m_pInfo, as read
    // New with every bitmap read: the devices know the form drawn on every
    // page again by it, without reading its bytes each time.
    ULONGLONG m_nBitsId = 0;

private:
    enum class Outcome {
        loaded, shortHeader, notBmp, invalid, noColorTable, imageBeyondFile, cutShort, readError, tooLarge
    };

    Outcome Load(CFile& file);
    Outcome ReadInfoBlock(CFile& file, DWORD nBlockSize);
    Outcome ReadInfoHeader();
    BOOL ConvertCoreHeader(const BmpInfoHeader& core);
    CString LimitText() const;
    // The colour-table entries the header announces: biClrUsed, else one for
    // every index the bit count can hold.
    DWORD AnnouncedColors() const;
    CString ColorTableText() const;
    Outcome CheckInfoHeader() const;
    void DropProfileOutsideBlock();
};
