// The shared bitmap cache: one loaded qwxBitmap per path for every user in the
// process, deleted when its last user gives it back.
#include "qwxBitmap/qwxBitmap.h"
#include "qwxMessage/qwxLog.h"

std::vector<SHARED_QWX_BITMAP> g_vectorSharedBitmaps;
wxCriticalSection g_ccProtectSharedBitmaps;

qwxBitmap* qwxLoadBitmap(const wxString& path) {
    TKL_SCOPE("qwxLoadBitmap");
    // Held while the file loads, so two editors never load one image twice.
    wxCriticalSectionLocker lock(g_ccProtectSharedBitmaps);
    for (SHARED_QWX_BITMAP& rec : g_vectorSharedBitmaps) {
        if (rec.path.CmpNoCase(path) == 0) {
            ++rec.referenceCount;
            TKLLOG(TKL_LOG_STATUS, "Incremented shared bitmap");
            return rec.bitmap;
        }
    }
    TKLLOG(TKL_LOG_STATUS, "Loading new shared bitmap");
    qwxBitmap* bitmap = new qwxBitmap(path, wxBITMAP_TYPE_ANY);
    if (!bitmap->IsOk() || !bitmap->usable() || bitmap->width <= 0) {
        TKLLOG(TKL_LOG_ERROR, "Loading of shared bitmap failed");
        delete bitmap;
        return nullptr;
    }
    TKLLOG(TKL_LOG_STATUS, "Loaded shared bitmap");
    g_vectorSharedBitmaps.push_back(SHARED_QWX_BITMAP{bitmap, 1, path});
    return bitmap;
}

void qwxUnloadBitmap(qwxBitmap* bitmap) {
    if (!bitmap) return;
    TKL_SCOPE("qwxUnloadBitmap");
    wxCriticalSectionLocker lock(g_ccProtectSharedBitmaps);
    for (auto it = g_vectorSharedBitmaps.begin(); it != g_vectorSharedBitmaps.end(); ++it) {
        if (it->bitmap != bitmap) continue;
        --it->referenceCount;
        TKLLOG(TKL_LOG_STATUS, "Decremented shared bitmap");
        if (it->referenceCount <= 0) {
            delete it->bitmap;
            g_vectorSharedBitmaps.erase(it);
            TKLLOG(TKL_LOG_STATUS, "Deleted shared bitmap");
        }
        return;
    }
    TKLLOG(TKL_LOG_ERROR, "Unknown shared bitmap");
}
