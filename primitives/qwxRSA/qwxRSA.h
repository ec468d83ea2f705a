// RSA block transform of byte buffers (PKCS #1 v1.5 blocks over libcrypto), MD5
// digests as Base64 text, and the utility key file that holds the key pairs.
#pragma once

#include <map>
#include <string>

#include <wx/string.h>

typedef struct evp_pkey_st EVP_PKEY;

enum { QWX_RSA_MAX_LEN = 128, QWX_RSA_PRIME_LEN = 64 };

// Numbers are big-endian and right-aligned in their fields; bits is in host order.
#pragma pack(push, 1)
struct R_RSA_PUBLIC_KEY {
    unsigned short bits;
    unsigned char modulus[QWX_RSA_MAX_LEN];
    unsigned char exponent[QWX_RSA_MAX_LEN];
};
struct R_RSA_PRIVATE_KEY {
    unsigned short bits;
    unsigned char modulus[QWX_RSA_MAX_LEN];
    unsigned char publicExponent[QWX_RSA_MAX_LEN];
    unsigned char exponent[QWX_RSA_MAX_LEN];
    unsigned char prime[2][QWX_RSA_PRIME_LEN];
    unsigned char primeExponent[2][QWX_RSA_PRIME_LEN];
    unsigned char coefficient[QWX_RSA_PRIME_LEN];
};
#pragma pack(pop)
static_assert(sizeof(R_RSA_PUBLIC_KEY) == 258, "public key record is 258 bytes");
static_assert(sizeof(R_RSA_PRIVATE_KEY) == 706, "private key record is 706 bytes");

struct md5_digest_16 {
    unsigned char bytes[16];
};

class qwxRSA {
public:
    qwxRSA();
    virtual ~qwxRSA();
    qwxRSA(const qwxRSA&) = delete;
    qwxRSA& operator=(const qwxRSA&) = delete;

    void loadPrivateKey(const R_RSA_PRIVATE_KEY* key);
    void loadPublicKey(const R_RSA_PUBLIC_KEY* key);
    // Base64 text of a record; decodes at most the record's size.
    void loadPrivateKey(const char* text);
    void loadPublicKey(const char* text);

    // Stored size of n plain bytes: ceil(n / (k - 11)) * k.
    int getEncryptedSize(int n);
    // Private-key transform into k-byte blocks; a new[] buffer, or null.
    unsigned char* signDataBin(const unsigned char* data, int n, int& outLen);
    // Public-key inverse; a new[] buffer, or null when any block fails.
    unsigned char* verifyDataBin(const unsigned char* data, int n, unsigned int& outLen);

    // MD5 of the text's bytes as 24 characters of Base64.
    wxString md5(const char* text, md5_digest_16* digest);

    // Single blocks; out must hold k bytes.
    bool encryptPrivateBlock(const unsigned char* src, int srcLen, unsigned char* out, int* outLen);
    bool decryptPublicBlock(const unsigned char* src, int srcLen, unsigned char* out, int* outLen);
    bool encryptPublicBlock(const unsigned char* src, int srcLen, unsigned char* out, int* outLen);
    bool decryptPrivateBlock(const unsigned char* src, int srcLen, unsigned char* out, int* outLen);

    // Modulus length in bytes (public key first).
    int modulusBytes() const;

private:
    EVP_PKEY* publicPkey();
    EVP_PKEY* privatePkey();
    void dropKeys();

    R_RSA_PUBLIC_KEY m_public;
    R_RSA_PRIVATE_KEY m_private;
    EVP_PKEY* m_publicPkey = nullptr;   // built from m_public on first use
    EVP_PKEY* m_privatePkey = nullptr;  // built from m_private on first use
};

wxString md5OfString(const wxString& text, md5_digest_16* digest);

// Standard Base64 with "=" padding.
std::string qwxBase64Encode(const unsigned char* data, size_t n);
// Decodes into at most max bytes; returns the bytes written, -1 on a character
// outside the alphabet.
int qwxBase64Decode(const char* text, unsigned char* out, int max);

// Utility key file: lines "public <number> <base64 record>" and
// "private <number> <base64 record>"; '#' starts a comment. Records of the wrong
// length and malformed lines are skipped with a log record. Returns false when the
// file cannot be read.
bool qwxLoadUtilityKeyFile(const wxString& path, std::map<int, std::string>& publicKeys,
                           std::map<int, std::string>& privateKeys);
