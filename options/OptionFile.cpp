#include "../platform/spool/FilterMode.h"
#include "../platform/system/CFile.h"
#include "../view/CartaView.h"

void CCartaView::LoadOptionFile()
{
    // A print server's job brings its words with it: the filter reads no
    // file beside the text, whatever the job's names lead to.
    if (AfxGetFilterJob())
        return;
    CFile fileOptions;
    CFileException error;
    const CString strPath = m_strTextPath + "$";
    if (!fileOptions.Open(strPath, CFile::modeRead, &error)) {
        // No option file is no failure; one that is there and cannot be read
        // would leave the job with settings nobody asked for.
        if (error.m_cause != CFileException::fileNotFound && error.m_cause != CFileException::badPath)
            FailParse("errore apertura: " + strPath + ": " + error.GetErrorMessage());
        return;
    }
    BYTE buffer[OPTION_FILE_READ];
    const UINT nRead = fileOptions.Read(buffer, sizeof buffer);

    // Keep the printable bytes from blank to "z" until a SUB; bytes beyond
    // what the option text holds are dropped.
    int nKept = 0;
    for (UINT i = 0; i < nRead && buffer[i] != 26; ++i) {
        if (buffer[i] >= 32 && buffer[i] <= 122 && nKept < OPTION_TEXT_SIZE - 1)
            m_szOptionText[nKept++] = static_cast<char>(buffer[i]);
    }
    m_szOptionText[nKept] = '\0';
}
