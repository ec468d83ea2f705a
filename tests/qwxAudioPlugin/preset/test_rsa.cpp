// The block transform against libcrypto and the openssl command line, MD5 as
// Base64, the key file reader.
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>

#include <memory>

#include "PresetTestSupport.h"

using namespace presettest;

namespace {

std::vector<unsigned char> pattern(int n) {
    std::vector<unsigned char> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = (unsigned char)(i * 37 + 11);
    return v;
}

struct Signer {
    qwxRSA rsa;
    explicit Signer(int pair = 1) {
        rsa.loadPrivateKey(keys().privateKey(pair));
        rsa.loadPublicKey(keys().publicKey(pair));
    }
};

// The public key record as a PEM file that the openssl command line reads.
bool writePublicPem(const R_RSA_PUBLIC_KEY* key, const std::string& path) {
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    BIGNUM* n = BN_bin2bn(key->modulus, 128, nullptr);
    BIGNUM* e = BN_bin2bn(key->exponent, 128, nullptr);
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n);
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* pkey = nullptr;
    bool ok = EVP_PKEY_fromdata_init(ctx) == 1 && EVP_PKEY_fromdata(ctx, &pkey, EVP_PKEY_PUBLIC_KEY, params) == 1;
    FILE* f = ok ? std::fopen(path.c_str(), "w") : nullptr;
    ok = f && PEM_write_PUBKEY(f, pkey) == 1;
    if (f) std::fclose(f);
    EVP_PKEY_free(pkey);
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    BN_free(n);
    BN_free(e);
    OSSL_PARAM_BLD_free(bld);
    return ok;
}

}  // namespace

TEST(Rsa, ShippedKeyFileHoldsPairsZeroAndOneOf1024Bits) {
    ASSERT_NE(keys().publicKey(0), nullptr);
    ASSERT_NE(keys().publicKey(1), nullptr);
    ASSERT_NE(keys().privateKey(0), nullptr);
    ASSERT_NE(keys().privateKey(1), nullptr);
    EXPECT_EQ(keys().publicKey(1)->bits, 1024);
    EXPECT_EQ(std::memcmp(keys().publicKey(1)->modulus, keys().privateKey(1)->modulus, 128), 0);
    EXPECT_NE(std::memcmp(keys().publicKey(0)->modulus, keys().publicKey(1)->modulus, 128), 0);
}

TEST(Rsa, EncryptedSizeIsWholeBlocksOf128PerPieceOf117) {
    Signer s;
    const std::pair<int, int> cases[] = {{0, 0}, {1, 128}, {117, 128}, {118, 256}, {234, 256}, {235, 384}};
    for (auto c : cases) EXPECT_EQ(s.rsa.getEncryptedSize(c.first), c.second) << c.first;
    qwxRSA none;
    EXPECT_EQ(none.getEncryptedSize(100), 0);
}

TEST(Rsa, RoundTripsEveryLengthAroundPieceBoundaries) {
    Signer s;
    for (int n : {1, 2, 116, 117, 118, 233, 234, 235, 1000}) {
        const std::vector<unsigned char> plain = pattern(n);
        int stored = -1;
        std::unique_ptr<unsigned char[]> block(s.rsa.signDataBin(plain.data(), n, stored));
        ASSERT_TRUE(block) << n;
        EXPECT_EQ(stored, s.rsa.getEncryptedSize(n));
        unsigned int back = 0;
        std::unique_ptr<unsigned char[]> out(s.rsa.verifyDataBin(block.get(), stored, back));
        ASSERT_TRUE(out) << n;
        ASSERT_EQ(back, unsigned(n));
        EXPECT_EQ(std::memcmp(out.get(), plain.data(), size_t(n)), 0) << n;
    }
}

TEST(Rsa, SignatureIsDeterministicType1) {
    // Type-1 padding has no random part: equal input, equal blocks.
    Signer s;
    const std::vector<unsigned char> plain = pattern(50);
    int a = 0, b = 0;
    std::unique_ptr<unsigned char[]> x(s.rsa.signDataBin(plain.data(), 50, a));
    std::unique_ptr<unsigned char[]> y(s.rsa.signDataBin(plain.data(), 50, b));
    ASSERT_TRUE(x && y);
    EXPECT_EQ(std::memcmp(x.get(), y.get(), 128), 0);
}

TEST(Rsa, RefusesEmptyUnalignedDamagedAndForeignInput) {
    Signer s;
    int stored = 7;
    EXPECT_EQ(s.rsa.signDataBin(pattern(1).data(), 0, stored), nullptr);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(s.rsa.signDataBin(nullptr, 5, stored), nullptr);

    const std::vector<unsigned char> plain = pattern(200);
    std::unique_ptr<unsigned char[]> block(s.rsa.signDataBin(plain.data(), 200, stored));
    ASSERT_TRUE(block);
    unsigned int back = 9;
    EXPECT_EQ(s.rsa.verifyDataBin(block.get(), 200, back), nullptr);
    EXPECT_EQ(back, 0u);

    CapturedLog log;
    block[140] ^= 0x01;
    EXPECT_EQ(s.rsa.verifyDataBin(block.get(), stored, back), nullptr);
    EXPECT_EQ(back, 0u);
    EXPECT_TRUE(log.contains("RSAPublicDecrypt fails. Is data block not encrypted?"));
    block[140] ^= 0x01;

    qwxRSA other;
    other.loadPublicKey(keys().publicKey(0));
    EXPECT_EQ(other.verifyDataBin(block.get(), stored, back), nullptr);

    qwxRSA keyless;
    EXPECT_EQ(keyless.signDataBin(plain.data(), 200, stored), nullptr);
    EXPECT_EQ(keyless.verifyDataBin(block.get(), 256, back), nullptr);
}

TEST(Rsa, OpensslCommandLineRecoversTheSignedBlock) {
    Signer s;
    vlxtest::TempDir dir(false);
    const std::string plainText = "module block bytes for the command line";
    int stored = 0;
    std::unique_ptr<unsigned char[]> block(
        s.rsa.signDataBin(reinterpret_cast<const unsigned char*>(plainText.data()), int(plainText.size()), stored));
    ASSERT_EQ(stored, 128);
    ASSERT_TRUE(writePublicPem(keys().publicKey(1), dir.file("pub.pem")));
    ASSERT_TRUE(vlxtest::writeBytes(dir.file("block.bin"), std::vector<unsigned char>(block.get(), block.get() + 128)));
    ASSERT_EQ(vlxtest::run("openssl pkeyutl -verifyrecover -pubin -inkey " + dir.file("pub.pem") + " -in " +
                           dir.file("block.bin") + " -pkeyopt rsa_padding_mode:pkcs1 -out " + dir.file("out.bin") +
                           " 2>/dev/null"),
              0);
    EXPECT_EQ(vlxtest::readText(dir.file("out.bin")), plainText);
}

TEST(Rsa, SingleBlocksOfBothTypes) {
    Signer s;
    const std::vector<unsigned char> plain = pattern(117);
    unsigned char block[128], out[128];
    int len = 0;
    ASSERT_TRUE(s.rsa.encryptPrivateBlock(plain.data(), 117, block, &len));
    EXPECT_EQ(len, 128);
    ASSERT_TRUE(s.rsa.decryptPublicBlock(block, 128, out, &len));
    EXPECT_EQ(len, 117);
    EXPECT_EQ(std::memcmp(out, plain.data(), 117), 0);
    EXPECT_FALSE(s.rsa.encryptPrivateBlock(pattern(118).data(), 118, block, &len));

    ASSERT_TRUE(s.rsa.encryptPublicBlock(plain.data(), 60, block, &len));
    unsigned char second[128];
    int len2 = 0;
    ASSERT_TRUE(s.rsa.encryptPublicBlock(plain.data(), 60, second, &len2));
    EXPECT_NE(std::memcmp(block, second, 128), 0);  // type 2 pads at random
    ASSERT_TRUE(s.rsa.decryptPrivateBlock(block, 128, out, &len));
    EXPECT_EQ(len, 60);
    EXPECT_EQ(std::memcmp(out, plain.data(), 60), 0);

    // A type-2 block is no type-1 block and the reverse.
    EXPECT_FALSE(s.rsa.decryptPublicBlock(block, 128, out, &len));
    EXPECT_EQ(len, 0);
    EXPECT_EQ(out[0], 0);
    ASSERT_TRUE(s.rsa.encryptPrivateBlock(plain.data(), 60, block, &len));
    EXPECT_FALSE(s.rsa.decryptPrivateBlock(block, 128, out, &len));
    EXPECT_EQ(len, 0);
}

TEST(Rsa, Md5AsBase64) {
    qwxRSA rsa;
    md5_digest_16 digest;
    std::memset(&digest, 0x55, sizeof digest);
    EXPECT_EQ(rsa.md5("", &digest), "1B2M2Y8AsgTpgAmY7PhCfg==");
    const unsigned char empty[16] = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                                     0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
    EXPECT_EQ(std::memcmp(digest.bytes, empty, 16), 0);
    EXPECT_EQ(md5OfString("", nullptr), "1B2M2Y8AsgTpgAmY7PhCfg==");
    // RFC 1321 test suite: "abc" -> 900150983cd24fb0d6963f7d28e17f72
    EXPECT_EQ(md5OfString("abc", &digest), "kAFQmDzST7DWlj99KOF/cg==");
    EXPECT_EQ(digest.bytes[0], 0x90);
}

TEST(Rsa, Base64RoundTripAndBadCharacters) {
    for (int n : {0, 1, 2, 3, 4, 258}) {
        const std::vector<unsigned char> v = pattern(n);
        const std::string text = qwxBase64Encode(v.data(), v.size());
        EXPECT_EQ(text.size(), size_t((n + 2) / 3 * 4));
        std::vector<unsigned char> back(size_t(n) + 4);
        EXPECT_EQ(qwxBase64Decode(text.c_str(), back.data(), int(back.size())), n);
        EXPECT_EQ(std::vector<unsigned char>(back.begin(), back.begin() + n), v);
    }
    unsigned char small[2];
    EXPECT_EQ(qwxBase64Decode("QUJDRA==", small, 2), 2);  // bounded by the output
    EXPECT_EQ(qwxBase64Decode("QU*D", small, 2), -1);
}

TEST(Rsa, KeyFileReaderSkipsBadLinesAndKeepsGoodOnes) {
    vlxtest::TempDir dir(false);
    const std::string good = vlxtest::readText(keyFilePath());
    ASSERT_TRUE(vlxtest::writeText(dir.file("keys.txt"), "garbage line\npublic 7 QUJD\nsecret 1 AAAA\n" + good));
    std::map<int, std::string> pub, priv;
    CapturedLog log;
    ASSERT_TRUE(qwxLoadUtilityKeyFile(wxString::FromUTF8(dir.file("keys.txt").c_str()), pub, priv));
    EXPECT_EQ(pub.size(), 2u);
    EXPECT_EQ(priv.size(), 2u);
    EXPECT_EQ(pub.count(7), 0u);
    EXPECT_TRUE(log.contains("is not a key"));
    EXPECT_FALSE(qwxLoadUtilityKeyFile(wxString::FromUTF8(dir.file("missing.txt").c_str()), pub, priv));
}
