// The .qeg skin image form: a PNG file with other signature bytes 1 to 3 and
// scrambled pixels. The stream hands the PNG decoder the file with the signature
// put right; the bitmap undoes the scramble after decoding.
#pragma once

#include <wx/file.h>
#include <wx/stream.h>
#include <wx/string.h>

class qwxPngToQegStreamer : public wxInputStream {
public:
    explicit qwxPngToQegStreamer(const wxString& path);
    ~qwxPngToQegStreamer() override;

    wxFileOffset GetLength() const override;
    bool IsSeekable() const override;
    bool IsOk() const override;

protected:
    wxFileOffset OnSysSeek(wxFileOffset offset, wxSeekMode mode) override;
    wxFileOffset OnSysTell() const override;
    size_t OnSysRead(void* buffer, size_t size) override;

private:
    wxFile* m_file = nullptr;
    bool m_ownsFile = true;
    bool m_atEnd = false;  // the last read reached the end of the file
};

// Bytes 1 to 3 that our tools write into a .qeg signature.
enum { qwxQegSig1 = 'Q', qwxQegSig2 = 'E', qwxQegSig3 = 'G' };

// One pixel, four bytes in store order (alpha, red, green, blue). The scramble
// moves each byte one place on and flips a fixed bit pattern; no key.
inline void qwxQegUnscramble(unsigned char* p) {
    const unsigned char s0 = p[0], s1 = p[1], s2 = p[2], s3 = p[3];
    p[0] = static_cast<unsigned char>(s1 ^ 0x5C);
    p[1] = static_cast<unsigned char>(s2 ^ 0xA3);
    p[2] = static_cast<unsigned char>(s3 ^ 0x3A);
    p[3] = static_cast<unsigned char>(s0 ^ 0xC5);
}

inline void qwxQegScramble(unsigned char* p) {
    const unsigned char a = p[0], r = p[1], g = p[2], b = p[3];
    p[0] = static_cast<unsigned char>(b ^ 0xC5);
    p[1] = static_cast<unsigned char>(a ^ 0x5C);
    p[2] = static_cast<unsigned char>(r ^ 0xA3);
    p[3] = static_cast<unsigned char>(g ^ 0x3A);
}
