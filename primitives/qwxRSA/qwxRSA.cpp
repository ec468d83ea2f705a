#include "qwxRSA/qwxRSA.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include <md5.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <wx/ffile.h>
#include <wx/filefn.h>

#include "qwxMessage/qwxLog.h"

namespace {

const int kPadding = 11;  // 0x00, type, at least 8 pad bytes, 0x00

// Adds a big-endian field as a number; an all-zero field is left out.
bool pushNumber(OSSL_PARAM_BLD* bld, const char* name, const unsigned char* field, int size, BIGNUM** keep) {
    int i = 0;
    while (i < size && field[i] == 0) ++i;
    if (i == size) return true;
    BIGNUM* bn = BN_bin2bn(field, size, nullptr);
    if (!bn) return false;
    *keep = bn;
    return OSSL_PARAM_BLD_push_BN(bld, name, bn) == 1;
}

bool fieldIsZero(const unsigned char* field, int size) {
    for (int i = 0; i < size; ++i)
        if (field[i]) return false;
    return true;
}

EVP_PKEY* buildKey(const unsigned char* const* fields, const int* sizes, const char* const* names, int count,
                   bool isPrivate) {
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    if (!bld) return nullptr;
    BIGNUM* numbers[8] = {};
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) ok = pushNumber(bld, names[i], fields[i], sizes[i], &numbers[i]);
    EVP_PKEY* key = nullptr;
    if (ok) {
        OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
        if (params && ctx && EVP_PKEY_fromdata_init(ctx) == 1) {
            if (EVP_PKEY_fromdata(ctx, &key, isPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params) != 1)
                key = nullptr;
        }
        EVP_PKEY_CTX_free(ctx);
        OSSL_PARAM_free(params);
    }
    for (BIGNUM* bn : numbers) BN_free(bn);
    OSSL_PARAM_BLD_free(bld);
    return key;
}

// Runs one RSA operation with PKCS #1 v1.5 padding; returns the output length or -1.
enum class Op { Sign, VerifyRecover, Encrypt, Decrypt };

int rsaOperation(EVP_PKEY* key, Op op, const unsigned char* in, int inLen, unsigned char* out, int outSize) {
    if (!key || !in || inLen < 0 || !out) return -1;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    if (!ctx) return -1;
    int ok = 0;
    switch (op) {
        case Op::Sign: ok = EVP_PKEY_sign_init(ctx); break;
        case Op::VerifyRecover: ok = EVP_PKEY_verify_recover_init(ctx); break;
        case Op::Encrypt: ok = EVP_PKEY_encrypt_init(ctx); break;
        case Op::Decrypt: ok = EVP_PKEY_decrypt_init(ctx); break;
    }
    if (ok == 1) ok = EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    size_t len = size_t(outSize);
    if (ok == 1) {
        switch (op) {
            case Op::Sign: ok = EVP_PKEY_sign(ctx, out, &len, in, size_t(inLen)); break;
            case Op::VerifyRecover: ok = EVP_PKEY_verify_recover(ctx, out, &len, in, size_t(inLen)); break;
            case Op::Encrypt: ok = EVP_PKEY_encrypt(ctx, out, &len, in, size_t(inLen)); break;
            case Op::Decrypt: ok = EVP_PKEY_decrypt(ctx, out, &len, in, size_t(inLen)); break;
        }
    }
    EVP_PKEY_CTX_free(ctx);
    if (ok != 1 || len > size_t(outSize)) return -1;
    return int(len);
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string qwxBase64Encode(const unsigned char* data, size_t n) {
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    for (size_t i = 0; i < n; i += 3) {
        const unsigned v = unsigned(data[i]) << 16 | (i + 1 < n ? unsigned(data[i + 1]) << 8 : 0u) |
                           (i + 2 < n ? unsigned(data[i + 2]) : 0u);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < n ? kAlphabet[v & 63] : '=';
    }
    return out;
}

int qwxBase64Decode(const char* text, unsigned char* out, int max) {
    if (!text || !out || max < 0) return -1;
    int written = 0;
    unsigned acc = 0;
    int bits = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == '=') break;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        const int v = base64Value(c);
        if (v < 0) return -1;
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            if (written < max) out[written++] = (unsigned char)((acc >> bits) & 0xFF);
        }
    }
    return written;
}

qwxRSA::qwxRSA() {
    std::memset(&m_public, 0, sizeof m_public);
    std::memset(&m_private, 0, sizeof m_private);
    // libcrypto seeds its own generator for the random padding.
}

qwxRSA::~qwxRSA() {
    dropKeys();
}

void qwxRSA::dropKeys() {
    EVP_PKEY_free(m_publicPkey);
    EVP_PKEY_free(m_privatePkey);
    m_publicPkey = nullptr;
    m_privatePkey = nullptr;
}

void qwxRSA::loadPrivateKey(const R_RSA_PRIVATE_KEY* key) {
    if (!key) return;
    std::memcpy(&m_private, key, sizeof m_private);
    EVP_PKEY_free(m_privatePkey);
    m_privatePkey = nullptr;
}

void qwxRSA::loadPublicKey(const R_RSA_PUBLIC_KEY* key) {
    if (!key) return;
    std::memcpy(&m_public, key, sizeof m_public);
    EVP_PKEY_free(m_publicPkey);
    m_publicPkey = nullptr;
}

void qwxRSA::loadPrivateKey(const char* text) {
    R_RSA_PRIVATE_KEY key;
    std::memcpy(&key, &m_private, sizeof key);
    if (qwxBase64Decode(text, reinterpret_cast<unsigned char*>(&key), int(sizeof key)) < 0) return;
    loadPrivateKey(&key);
}

void qwxRSA::loadPublicKey(const char* text) {
    R_RSA_PUBLIC_KEY key;
    std::memcpy(&key, &m_public, sizeof key);
    if (qwxBase64Decode(text, reinterpret_cast<unsigned char*>(&key), int(sizeof key)) < 0) return;
    loadPublicKey(&key);
}

int qwxRSA::modulusBytes() const {
    const int bits = m_public.bits ? m_public.bits : m_private.bits;
    const int k = bits / 8;
    // A record cannot carry a modulus longer than its field.
    return k > QWX_RSA_MAX_LEN ? 0 : k;
}

EVP_PKEY* qwxRSA::publicPkey() {
    if (!m_publicPkey && m_public.bits) {
        const unsigned char* fields[] = {m_public.modulus, m_public.exponent};
        const int sizes[] = {QWX_RSA_MAX_LEN, QWX_RSA_MAX_LEN};
        const char* names[] = {OSSL_PKEY_PARAM_RSA_N, OSSL_PKEY_PARAM_RSA_E};
        m_publicPkey = buildKey(fields, sizes, names, 2, false);
    }
    return m_publicPkey;
}

EVP_PKEY* qwxRSA::privatePkey() {
    if (!m_privatePkey && m_private.bits) {
        const unsigned char* fields[] = {m_private.modulus,          m_private.publicExponent,   m_private.exponent,
                                         m_private.prime[0],         m_private.prime[1],         m_private.primeExponent[0],
                                         m_private.primeExponent[1], m_private.coefficient};
        const int sizes[] = {QWX_RSA_MAX_LEN,   QWX_RSA_MAX_LEN,   QWX_RSA_MAX_LEN,   QWX_RSA_PRIME_LEN,
                             QWX_RSA_PRIME_LEN, QWX_RSA_PRIME_LEN, QWX_RSA_PRIME_LEN, QWX_RSA_PRIME_LEN};
        const char* names[] = {OSSL_PKEY_PARAM_RSA_N,         OSSL_PKEY_PARAM_RSA_E,         OSSL_PKEY_PARAM_RSA_D,
                               OSSL_PKEY_PARAM_RSA_FACTOR1,   OSSL_PKEY_PARAM_RSA_FACTOR2,   OSSL_PKEY_PARAM_RSA_EXPONENT1,
                               OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1};
        // The CRT numbers are optional, but only all together.
        int count = 8;
        for (int i = 3; i < 8; ++i)
            if (fieldIsZero(fields[i], sizes[i])) count = 3;
        m_privatePkey = buildKey(fields, sizes, names, count, true);
    }
    return m_privatePkey;
}

int qwxRSA::getEncryptedSize(int n) {
    const int k = modulusBytes();
    if (n <= 0 || k <= kPadding) return 0;
    const int piece = k - kPadding;
    const long long blocks = (static_cast<long long>(n) + piece - 1) / piece;
    if (blocks * k > INT_MAX) return 0;
    return int(blocks * k);
}

unsigned char* qwxRSA::signDataBin(const unsigned char* data, int n, int& outLen) {
    outLen = 0;
    if (!data || n <= 0) return nullptr;
    const int k = modulusBytes();
    if (k <= kPadding) return nullptr;
    const int total = getEncryptedSize(n);
    if (total <= 0) return nullptr;
    EVP_PKEY* key = privatePkey();
    if (!key) return nullptr;
    unsigned char* out = new (std::nothrow) unsigned char[size_t(total)];
    if (!out) return nullptr;
    const int piece = k - kPadding;
    const int blocks = total / k;
    for (int t = 0; t < blocks; ++t) {
        const int offset = t * piece;
        const int len = n - offset < piece ? n - offset : piece;
        if (rsaOperation(key, Op::Sign, data + offset, len, out + size_t(t) * k, k) != k) {
            delete[] out;
            return nullptr;
        }
    }
    outLen = total;
    return out;
}

unsigned char* qwxRSA::verifyDataBin(const unsigned char* data, int n, unsigned int& outLen) {
    outLen = 0;
    const int k = modulusBytes();
    if (!data || n <= 0 || k <= kPadding || n % k != 0) return nullptr;
    EVP_PKEY* key = publicPkey();
    if (!key) {
        TKLLOG(TKL_LOG_WARNING, "RSAPublicDecrypt fails. Is data block not encrypted?");
        return nullptr;
    }
    const int blocks = n / k;
    const int piece = k - kPadding;
    unsigned char* out = new (std::nothrow) unsigned char[size_t(blocks) * piece];
    if (!out) return nullptr;
    std::memset(out, 0, size_t(blocks) * piece);
    unsigned char block[QWX_RSA_MAX_LEN];
    for (int i = 0; i < blocks; ++i) {
        const int len = rsaOperation(key, Op::VerifyRecover, data + size_t(i) * k, k, block, k);
        if (len < 0 || len > piece) {
            TKLLOG(TKL_LOG_WARNING, "RSAPublicDecrypt fails. Is data block not encrypted?");
            delete[] out;
            outLen = 0;
            return nullptr;
        }
        std::memcpy(out + size_t(i) * piece, block, size_t(len));
        outLen += unsigned(len);
    }
    if (outLen == 0) {
        delete[] out;
        return nullptr;
    }
    return out;
}

bool qwxRSA::encryptPrivateBlock(const unsigned char* src, int srcLen, unsigned char* out, int* outLen) {
    const int k = modulusBytes();
    if (!outLen || k <= kPadding || srcLen > k - kPadding) return false;
    const int len = rsaOperation(privatePkey(), Op::Sign, src, srcLen, out, k);
    if (len < 0) return false;
    *outLen = len;
    return true;
}

bool qwxRSA::decryptPublicBlock(const unsigned char* src, int srcLen, unsigned char* out, int* outLen) {
    const int k = modulusBytes();
    int len = -1;
    if (outLen && out && k > kPadding && srcLen == k) len = rsaOperation(publicPkey(), Op::VerifyRecover, src, srcLen, out, k);
    if (len < 0) {
        TKLLOG(TKL_LOG_WARNING, "RSAPublicDecrypt fails. Is data block not encrypted?");
        if (out && k > 0) std::memset(out, 0, size_t(k));
        if (outLen) *outLen = 0;
        return false;
    }
    *outLen = len;
    return true;
}

bool qwxRSA::encryptPublicBlock(const unsigned char* src, int srcLen, unsigned char* out, int* outLen) {
    const int k = modulusBytes();
    if (!outLen || k <= kPadding || srcLen > k - kPadding) return false;
    const int len = rsaOperation(publicPkey(), Op::Encrypt, src, srcLen, out, k);
    if (len < 0) return false;
    *outLen = len;
    return true;
}

bool qwxRSA::decryptPrivateBlock(const unsigned char* src, int srcLen, unsigned char* out, int* outLen) {
    const int k = modulusBytes();
    int len = -1;
    if (outLen && out && k > kPadding && srcLen == k) len = rsaOperation(privatePkey(), Op::Decrypt, src, srcLen, out, k);
    if (len < 0) {
        TKLLOG(TKL_LOG_WARNING, "RSAPrivateDecrypt fails. Is data block not encrypted?");
        if (out && k > 0) std::memset(out, 0, size_t(k));
        if (outLen) *outLen = 0;
        return false;
    }
    *outLen = len;
    return true;
}

wxString qwxRSA::md5(const char* text, md5_digest_16* digest) {
    MD5_CTX context;
    MD5Init(&context);
    if (text) MD5Update(&context, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    unsigned char result[MD5_DIGEST_LENGTH];
    MD5Final(result, &context);
    if (digest) std::memcpy(digest->bytes, result, sizeof result);
    return wxString::FromAscii(qwxBase64Encode(result, sizeof result).c_str());
}

wxString md5OfString(const wxString& text, md5_digest_16* digest) {
    qwxRSA rsa;
    const wxScopedCharBuffer narrow = text.mb_str();
    return rsa.md5(narrow.data() ? narrow.data() : "", digest);
}

bool qwxLoadUtilityKeyFile(const wxString& path, std::map<int, std::string>& publicKeys,
                           std::map<int, std::string>& privateKeys) {
    wxFFile file;
    if (path.empty() || !wxFileExists(path) || !file.Open(path, "rb")) {
        TKLLOG(TKL_LOG_ERROR, "Utility key file %s cannot be read", (const char*)path.utf8_str());
        return false;
    }
    wxString content;
    // A key file is a few kilobytes; anything far larger is not one.
    if (file.Length() > 65536 || !file.ReadAll(&content, wxConvUTF8)) {
        TKLLOG(TKL_LOG_ERROR, "Utility key file %s cannot be read", (const char*)path.utf8_str());
        return false;
    }
    const wxScopedCharBuffer bytes = content.utf8_str();
    std::string text(bytes.data(), bytes.length());
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        char kind[16] = {0};
        int number = 0;
        char record[1200] = {0};
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (line.size() >= sizeof record ||
            std::sscanf(line.c_str(), "%15s %d %1199s", kind, &number, record) != 3) {
            TKLLOG(TKL_LOG_WARNING, "Utility key file: line %d is not a key", lineNumber);
            continue;
        }
        const bool isPublic = std::strcmp(kind, "public") == 0;
        const bool isPrivate = std::strcmp(kind, "private") == 0;
        const int size = isPublic ? int(sizeof(R_RSA_PUBLIC_KEY)) : int(sizeof(R_RSA_PRIVATE_KEY));
        unsigned char decoded[sizeof(R_RSA_PRIVATE_KEY) + 4];
        const int got = qwxBase64Decode(record, decoded, int(sizeof decoded));
        if ((!isPublic && !isPrivate) || got != size) {
            TKLLOG(TKL_LOG_WARNING, "Utility key file: line %d is not a key", lineNumber);
            continue;
        }
        (isPublic ? publicKeys : privateKeys)[number] = std::string(reinterpret_cast<char*>(decoded), size_t(size));
    }
    return true;
}
