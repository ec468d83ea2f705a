// INI-style text file: the whole file held as lines, read in one of six
// encodings and written back in the same one, with key = value lookup and
// editing by section.
#pragma once

#include <wx/file.h>
#include <wx/string.h>
#include <wx/textbuf.h>

// Encoding codes. Anything else is saved like ANSI.
enum {
    QWX_TEXT_ANSI = 0,     // one ISO 8859-1 character per byte, no mark
    QWX_TEXT_UTF8 = 1,     // EF BB BF
    QWX_TEXT_UTF16BE = 2,  // FE FF
    QWX_TEXT_UTF16LE = 3,  // FF FE
    QWX_TEXT_UTF32BE = 4,  // 00 00 FE FF
    QWX_TEXT_UTF32LE = 5   // FF FE 00 00
};

class qwxTextFile : public wxTextBuffer {
public:
    qwxTextFile() = default;
    ~qwxTextFile() override;

    // Detected when a file is read; set it before opening a file that does not
    // exist yet to choose the encoding it is created in.
    int m_encoding = QWX_TEXT_ANSI;

    // Value of the first entry with this key anywhere in the file.
    wxString getFirstMatchingValue(const wxString& key, const wxString& defaultValue) const;
    // True when the first entry with this key starts with a decimal integer.
    bool getFirstMatchingValue(const wxString& key, int& value) const;
    bool extractValuePair(size_t line, wxString& key, wxString& value) const;
    int getLineIndexOfFirstMatchingValue(const wxString& key) const;
    bool updateLine(const wxString& key, const wxString& value);
    bool removeLine(const wxString& key);
    bool appendIniEntry(const wxString& key, const wxString& value);
    wxString getContent() const;

    bool readIniEntry(const wxString& section, const wxString& key, wxString& value,
                      bool stripQuotes) const;
    // Sets (or removes) the entry inside the section and saves the file, unless
    // saves are held.
    bool writeIniEntry(const wxString& section, const wxString& key, const wxString& value,
                       bool remove);
    // While held, writeIniEntry edits only the lines; one Write then saves them all.
    void holdSaves(bool hold) { m_holdSaves = hold; }

    // Starts new content for path without touching the file there: no lines, the
    // given encoding. Write then replaces the file whole (or leaves it as it was).
    void startReplacing(const wxString& path, int encoding = QWX_TEXT_ANSI);

protected:
    bool OnExists() const override;
    bool OnOpen(const wxString& name, wxTextBufferOpenMode mode) override;
    bool OnClose() override;
    bool OnRead(const wxMBConv& conv) override;
    bool OnWrite(wxTextFileType typeNew, const wxMBConv& conv) override;

    bool OnReadContent();

private:
    bool isEntryWithKey(size_t line, const wxString& key) const;
    void insertNewLine(const wxString& text, size_t index);

    wxFile m_file;
    // A file whose last read failed or was refused; a save never writes over it.
    wxString m_unread;
    bool m_holdSaves = false;
};
