// The module block: a module's settings as one byte image inside program chunks
// and module-parameter files. A head of 32-bit little-endian words, then the
// module's own preset record.
//
// Versions:
//   10  head of 8 bytes: on/off word, mono word. The version written.
//   11  head of 44 bytes: on/off word, mono word, a zero word, 32 reserved bytes
//       that readers skip. Read only.
// A boolean word holds 2006 for true and 0 for false; only 2006 reads as true.
#pragma once

enum {
    QWX_MODULE_BLOCK_V10 = 10,
    QWX_MODULE_BLOCK_V11 = 11,
    QWX_MODULE_BLOCK_HEAD_V10 = 8,
    QWX_MODULE_BLOCK_HEAD_V11 = 44,
    QWX_MODULE_BLOCK_TRUE = 2006
};

// Head length of a block version, or -1 for a version that does not exist.
inline int qwxModuleBlockHeadLength(int version) {
    if (version == QWX_MODULE_BLOCK_V10) return QWX_MODULE_BLOCK_HEAD_V10;
    if (version == QWX_MODULE_BLOCK_V11) return QWX_MODULE_BLOCK_HEAD_V11;
    return -1;
}
