// Replacing a file so that the old one survives any failure: the bytes go to a
// temporary file in the target's folder, every write and the close are checked,
// and only then is the temporary file renamed over the target.
#pragma once

#include <cstddef>
#include <string>

#include <wx/string.h>

// Writes the parts one after the other. A file that is there keeps its
// permission bits; a new one is made 0644. False (and the old file untouched,
// no temporary file left) on any failure.
bool qwxReplaceFile(const wxString& path, const void* const* parts, const size_t* sizes, int count);

// The same for writers that need a file to seek in: the temporary file beside
// the target, open for reading and writing; commit() renames it over the target.
// Destroyed without a commit (or after fail()), it is removed and the target
// stays as it was.
class qwxFileBeside {
public:
    explicit qwxFileBeside(const wxString& target);
    ~qwxFileBeside();
    qwxFileBeside(const qwxFileBeside&) = delete;
    qwxFileBeside& operator=(const qwxFileBeside&) = delete;

    // The temporary file's descriptor, -1 when it could not be made.
    int fd() const { return m_fd; }
    bool write(const void* data, size_t size);
    // Marks the new content as unusable: commit() then keeps the old file.
    void fail(int error);
    // Syncs, closes and renames; false (logged, old file kept, temporary file gone) on any failure.
    bool commit();
    // Removes the temporary file without renaming it: whether it was removed.
    bool drop();
    // Why the new content cannot replace the target (an errno value), 0 while it can.
    int error() const { return m_error; }
    // The file the target's name leads to, which commit() replaces.
    const std::string& target() const { return m_target; }

private:
    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    int m_error = 0;
};
