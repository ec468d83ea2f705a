/*
 * Turns a model number into a speaker-model file, reads it and sets up the filters that process()
 * runs. The layout is told by the file's length alone: 228 bytes is the older one, 384 the current
 * one. An older file is first converted in memory, so both layouts reach the filters through
 * setBands(), and only then is it written back.
 */
#include "qwxModeling/speaker_model.h"

#include <mutex>
#include <set>

#include <wx/filename.h>

#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxStorage/qwxReplaceFile.h"
#include "qwxmmFileHandling/qwxFile.h"

namespace {

// Only 2006 counts as on; any other word, 1 included, reads as off.
bool on(int32_t word) { return word == 2006; }

// A failed rewrite of an older file is logged once per file in the process.
bool firstRewriteFailure(const wxString& path) {
    // Shared by both instantiations of the class, hence the mutex. insert() reports true only for
    // a path not yet in the set.
    static std::mutex lock;
    static std::set<wxString> seen;
    std::lock_guard<std::mutex> hold(lock);
    return seen.insert(path).second;
}

}  // namespace

wxString speakerModelPath(const wxString& folder, int model) {
    return wxString::Format("%s/speakers/model_%d.eq8", folder, model);
}

SPEAKER_MODEL_FILE speakerModelConverted(const SPEAKER_MODEL_FILE_V1& old) {
    SPEAKER_MODEL_FILE f;
    f.head[0] = 2006;
    f.head[1] = 2006;
    for (int i = 0; i < 8; ++i) {
        f.bandOn[i] = on(old.bandOn[i]);
        f.bandSecondOrder[i] = on(old.bandSecondOrder[i]);
        f.band[i].freq = old.band[i].freq.raw();
        f.band[i].dB = old.band[i].dB.raw();
        f.band[i].Q = old.band[i].Q.raw();
        f.band[i].gainDB = old.band[i].gainDB.raw();
        f.band[i].type = old.band[i].type;
    }
    return f;
}

template <typename T, int k>
void speaker_model<T, k>::setBands(float rate, const SPEAKER_MODEL_FILE& file) {
    for (int i = 0; i < 8; ++i) {
        bandOn[i] = file.bandOn[i];
        bandSecondOrder[i] = file.bandSecondOrder[i];
        GENFILTER_SET record;
        // A byte copy of sizeof record, so the file's band entry must match GENFILTER_SET field
        // for field and be at least as long.
        std::memcpy(static_cast<void*>(&record), &file.band[i], sizeof record);
        band[i].samplerate = T(rate);
        band[i].set(&record);
    }
}

template <typename T, int k>
bool speaker_model<T, k>::loadSpeakerModelFromDisk(float rate, int model, bool report) {
    const wxString path = speakerModelPath(g_resourceDirectory, model);
    bool result = false;
    if (wxFileName::FileExists(path)) {
        qwxFile file(path, wxFile::read);
        if (file.IsOpened()) {
            const wxFileOffset length = file.Length();
            if (length == wxFileOffset(sizeof(SPEAKER_MODEL_FILE_V1))) {
                SPEAKER_MODEL_FILE_V1 old;
                if (file.Read(&old, sizeof old) == sizeof old) {
                    const SPEAKER_MODEL_FILE now = speakerModelConverted(old);
                    setBands(rate, now);
                    // Set before the rewrite, whose failure therefore does not fail the load.
                    result = true;
                    file.Close();
                    const void* parts[] = {&now};
                    const size_t sizes[] = {sizeof now};
                    // The order of the && matters: a path is marked as seen only after its rewrite
                    // has failed.
                    if (!qwxReplaceFile(path, parts, sizes, 1) && firstRewriteFailure(path))
                        TKLLOG(TKL_LOG_WARNING,
                               "Speaker model %s is in the older layout and could not be rewritten; it is kept as "
                               "it was and converted again at every load",
                               (const char*)path.utf8_str());
                }
            } else if (length == wxFileOffset(sizeof(SPEAKER_MODEL_FILE))) {
                SPEAKER_MODEL_FILE now;
                if (file.Read(&now, sizeof now) == sizeof now) {
                    setBands(rate, now);
                    result = true;
                }
            }
        }
    }
    // Outside the success branch because process() runs these two without an on flag, even when no
    // band was loaded.
    lowShelf.setupLS(T(rate), T(230), T(4), T(0.5f));
    highCut.setupLP(T(rate), T(10000), T(1));
    if (!result) {
        if (report) {
            // The loader runs inside a preparation, under the engine lock: the box is
            // posted to the GUI thread, which shows it once the lock is released.
            qwxPostMessagesHere posted;
            qwxMessage(0x204, "The speaker model you selected could not be loaded.\nA file is either out of date or corrupt.");
        }
        // setBands() has not run on this path, so the flags of the model loaded before would
        // otherwise keep its bands sounding.
        for (bool& b : bandOn) b = false;
        TKLLOG(TKL_LOG_ERROR, "Could not load speaker model %d.\nA file may be corrupt or missing", model);
    }
    return result;
}

// The member bodies are in this file, so a further combination of T and k needs its own line here
// and an extern one in the header.
template class speaker_model<float, 0>;
template class speaker_model<double, 1>;
