// Wave files in the RIFF/WAVE and Wave64 containers: a chunk walker and chunk
// writer, the sample format and data of a wave file, 32-bit float writing and
// the "qwxe" encoding chunk of scrambled impulse files.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "qwxStorage/qwxReplaceFile.h"

class qwxFile;

enum {
    QWX_CONTAINER_RIFF = 1,
    QWX_CONTAINER_W64 = 2,
    QWX_CONTAINER_RIFF_ALT = 3
};

// Rows of the chunk identifier table.
enum {
    QWX_CHUNK_RIFF = 0,
    QWX_CHUNK_WAVE = 1,
    QWX_CHUNK_FMT = 2,
    QWX_CHUNK_FACT = 3,
    QWX_CHUNK_DATA = 4,
    QWX_CHUNK_CART = 5,
    QWX_CHUNK_PSMK = 6,
    QWX_CHUNK_MEXT = 7,
    QWX_CHUNK_BEXT = 8,
    QWX_CHUNK_LIST = 9,
    QWX_CHUNK_BLANK = 10,
    QWX_CHUNK_EDAT = 11,
    QWX_CHUNK_EKEY = 12,
    QWX_CHUNK_QWXE = 13,
    QWX_CHUNK_COUNT = 14
};

enum { QWX_ENCODING_PAYLOAD = 128, QWX_ENCODING_TABLE_SIZE = 8 };

class qwxmmFileHandling {
public:
    qwxmmFileHandling(const wxString& name, int containerType, bool create);
    ~qwxmmFileHandling();

    qwxmmFileHandling(const qwxmmFileHandling&) = delete;
    qwxmmFileHandling& operator=(const qwxmmFileHandling&) = delete;

    bool IsOpened() const;
    bool Open(const wxString& name, bool readEncoding);
    bool Create(const wxString& name);
    // A file being written replaces the one of its name only here, and only when every
    // write went through: false (the old file kept) otherwise.
    bool Close();
    // Removes the file still being written (a file the name held stays), or
    // else the name (a link, not what it leads to). False, removing nothing,
    // when the last file written never replaced the one of its name.
    bool DeleteFile();
    // Why the last file being written did not replace the one of its name (an
    // errno value); 0 when it did or none was written.
    int writeError() const { return m_writeError; }

    int getWaveChannels();
    int getWaveSampleRate();
    int64_t getWaveSamples();
    // Interleaved floats (delete[] by the caller), at most limit frames; null with frames 0 on failure.
    float* getWaveData(int limit, int& frames, int chunkIndex);
    bool saveWaveData(const float* samples, int frames, int channels, int sampleRate);
    bool getEncoding(int& encoding, wxString& text);
    // False, changing nothing, for an encoding number the scrambling table does not hold.
    bool setEncoding(int encoding, const wxString& text);
    void readSampleFormat();

    bool EnterNextChunk();
    bool ExitChunk();
    bool FindChunk(const void* id);
    bool FindChunk(int index);
    int64_t FindChunkPosition(int index);
    // The next chunk's whole payload (delete[] by the caller); unknown chunks give no payload.
    bool ReadNextChunk(char** payload, int& size, int& index);
    bool ValidateCurrentChunk();
    int GetFOURCC() const;
    const char* GetChunkNameAsString(const void* id) const;
    int figureOutChunkId(char* name);

    bool WriteChunkHeader(const void* id, int64_t size);
    bool WriteChunkHeader(int index, int64_t size);
    bool WriteChunkPayload(const void* data, int64_t size, int type);
    bool WriteChunkFinish();
    bool WriteCompleteChunk(const void* id, const void* data, int64_t size, int type);
    bool WriteCompleteChunk(int index, const void* data, int64_t size);
    int AlignFilePosition();
    bool ReWriteCompleteChunk(const void* id, const void* data, int type);
    bool ReWriteCompleteChunk(int index, const void* data);

    // The identifier of a table row in this object's container (4 or 16 bytes), null outside the table.
    const unsigned char* chunkId(int index) const;
    bool isWave64() const { return m_containerType == QWX_CONTAINER_W64; }
    int getSizeofMMID() const { return isWave64() ? 16 : 4; }
    int getSizeofMMSUBCHUNKHEADER() const { return isWave64() ? 24 : 8; }
    int getAlignment() const { return isWave64() ? 8 : 2; }
    int64_t currentChunkSize() const { return m_chunkEnd - m_chunkPayload; }
    int64_t currentChunkPayloadPosition() const { return m_chunkPayload; }
    int getFormatTag() const { return m_formatTag; }
    int getBitsPerSample() const { return m_bitsPerSample; }
    static unsigned char scramblingByte(int encoding);

private:
    enum EncodingRead { ENCODING_NONE, ENCODING_FOUND, ENCODING_UNKNOWN };
    EncodingRead readEncodingChunk(int& encoding, wxString& text);
    bool sameId(const unsigned char* a, const unsigned char* b) const;
    bool headerIsClear() const;
    void clearChunk();
    bool releaseFile();
    size_t put(const void* data, size_t size);
    bool writeWave(const float* samples, int frames, int channels, int sampleRate);
    bool rewriteTopHeader();
    void buildHeader(unsigned char* header, const unsigned char* id, int64_t size) const;
    int64_t headerSize(const unsigned char* header) const;
    bool writePayload(const void* data, int64_t size, int type);
    int64_t position() const;
    bool seekTo(int64_t pos);
    void seekBack(int64_t bytes);
    void alignStep(int& moved);
    const char* nameOf(const unsigned char* id) const;
    void message(const char* format);

    int64_t m_fileLength = 0;
    wxString m_name;
    qwxFile* m_file = nullptr;
    std::unique_ptr<qwxFileBeside> m_beside;  // while a new file is written
    int m_writeError = 0;
    int m_containerType;
    bool m_create = false;
    int m_encoding = 0;
    wxString m_encodingText;
    bool m_failed = true;
    bool m_refused = false;  // the encoding chunk names a scrambling this build does not know
    unsigned char m_chunkHeader[24] = {0};
    int64_t m_chunkEnd = 0;
    int64_t m_chunkHeaderPos = 0;
    int64_t m_chunkPayload = 0;
    unsigned char m_topHeader[24] = {0};
    int64_t m_parentEnd = 0;
    int m_channels = 0;
    int m_sampleRate = 0;
    int64_t m_frames = 0;
    int m_bitsPerSample = 0;
    int m_formatTag = 0;
};

int ourAtol(const char* text);
bool isMemoryBlockValid(const void* block, int size);
