// Sample buffers and FIFOs: alignment, block size, growth without loss, copies,
// overlapping moves, FIFO growth steps and reads.
#include <cstdint>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "qwxStorage/qwxFifo.h"
#include "qwxStorage/qwxSafeStorage.h"

namespace {

// Checks the aligned sample buffer and the FIFO against exact sizes and contents. The typed tests
// run the same buffer checks for float, double and unsigned char, while the plain ones pin down
// copying, moving and releasing. The FIFO tests then follow its count and capacity through writes
// and reads. Comparing data() before and after a call shows whether a block was reallocated.
template <typename T>
class SafeStorageTyped : public testing::Test {};
using ElementTypes = testing::Types<float, double, unsigned char>;
TYPED_TEST_SUITE(SafeStorageTyped, ElementTypes);

// Tests the address itself: a multiple of 32 leaves no remainder.
template <typename T>
bool aligned32(const T* p) {
    return reinterpret_cast<uintptr_t>(p) % 32 == 0;
}

// Values run from 1 to 100 and wrap, so they fit an unsigned char and are never 0, which keeps
// them apart from zeroed memory. With start 1, index 0 holds 2 and index 99 holds 1.
template <typename T>
void fillRamp(qwxSafeStorage<T>& s, int n, int start = 1) {
    for (int i = 0; i < n; ++i) s[i] = T((i + start) % 100 + 1);
}

TYPED_TEST(SafeStorageTyped, CreatedAlignedZeroedWithSlack) {
    using T = TypeParam;
    for (int n : {1, 7, 100, 1000}) {
        qwxSafeStorage<T> s(n);
        ASSERT_NE(s.data(), nullptr);
        EXPECT_TRUE(aligned32(s.data()));
        EXPECT_EQ(s.capacity(), n);
        // The block has 32 elements of slack, not 32 bytes, so its size scales with the type: 100
        // floats take 132 * 4 = 528 bytes.
        EXPECT_EQ(s.blockBytes(), size_t(n + 32) * sizeof(T));
        for (int i = 0; i < n; ++i) ASSERT_EQ(s[i], T(0)) << i;
    }
    qwxSafeStorage<T> empty;
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(empty.capacity(), 0);
    EXPECT_TRUE(empty.owns());
}

TYPED_TEST(SafeStorageTyped, EnlargeKeepsContentsAndZeroesTheRest) {
    using T = TypeParam;
    qwxSafeStorage<T> s(100);
    fillRamp(s, 100);
    const T* before = s.data();
    // Requests at or below the capacity, zero and negative ones included, succeed and leave the
    // block where it is.
    for (int n : {0, -5, 50, 100}) {
        EXPECT_TRUE(s.enlarge(n));
        EXPECT_EQ(s.data(), before) << n;
        EXPECT_EQ(s.capacity(), 100) << n;
    }
    ASSERT_TRUE(s.enlarge(200));
    EXPECT_EQ(s.capacity(), 200);
    EXPECT_TRUE(aligned32(s.data()));
    for (int i = 0; i < 100; ++i) ASSERT_EQ(s[i], T((i + 1) % 100 + 1)) << i;
    for (int i = 100; i < 200; ++i) ASSERT_EQ(s[i], T(0)) << i;
}

TEST(SafeStorage, FloatBufferOfHundredIs528Bytes) {
    qwxSafeStorage<float> s(100);
    EXPECT_EQ(s.blockBytes(), 528u);
    EXPECT_TRUE(aligned32(s.data()));
}

TEST(SafeStorage, CopyGrowsToExactlyTheEnd) {
    qwxSafeStorage<float> s(100);
    fillRamp(s, 100);
    std::vector<float> src(60);
    std::iota(src.begin(), src.end(), 1000.0f);
    // The arguments are source, count, source offset and target index: 50 elements from src[10] go
    // to index 80, so the end and the new capacity are 130.
    s.copy(src.data(), 50, 10, 80);
    EXPECT_EQ(s.capacity(), 130);
    for (int i = 0; i < 80; ++i) ASSERT_EQ(s[i], float((i + 1) % 100 + 1)) << i;
    for (int i = 0; i < 50; ++i) ASSERT_EQ(s[80 + i], 1010.0f + float(i)) << i;

    // Inside the capacity nothing is reallocated.
    const float* before = s.data();
    s.copy(src.data(), 20, 0, 0);
    EXPECT_EQ(s.data(), before);
    EXPECT_EQ(s.capacity(), 130);
    EXPECT_EQ(s[19], 1019.0f);
    // The copy stopped at index 19, so index 20 still has its ramp value 22.
    EXPECT_EQ(s[20], float(21 % 100 + 1));

    // An empty buffer grows from nothing.
    qwxSafeStorage<double> e;
    const double one[] = {7.0};
    // Writing one element at index 3 needs a capacity of 4, and the skipped elements before it
    // read as zero.
    e.copy(one, 1, 0, 3);
    EXPECT_EQ(e.capacity(), 4);
    EXPECT_EQ(e[3], 7.0);
    EXPECT_EQ(e[0], 0.0);
}

TEST(SafeStorage, CopyRefusesAnEndBeyondAnInt) {
    qwxSafeStorage<unsigned char> s(16);
    const unsigned char src[4] = {1, 2, 3, 4};
    // 0x7FFFFFFE + 4 passes the largest int, 0x7FFFFFFF. This call and the one with a negative
    // target must leave buffer and capacity unchanged.
    s.copy(src, 4, 0, 0x7FFFFFFE);
    s.copy(src, 4, 0, -8);
    EXPECT_EQ(s.capacity(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s[i], 0) << i;
}

TEST(SafeStorage, OverlappingMovesMatchACopyThroughATemporary) {
    struct Move {
        int from, to, count;
    };
    // Covers overlaps to the right and left, shifts by one each way, a move onto itself and an
    // empty move. A plain ascending copy would spoil {5, 6, 30} by rereading elements it had just
    // written.
    const Move moves[] = {{0, 10, 20}, {10, 0, 20}, {5, 6, 30}, {6, 5, 30}, {3, 3, 10}, {0, 40, 0}};
    for (const Move& m : moves) {
        qwxSafeStorage<float> s(64);
        fillRamp(s, 64);
        std::vector<float> expected(s.data(), s.data() + 64);
        // Going through a separate vector makes the expected result independent of overlap.
        const std::vector<float> temp(expected.begin() + m.from, expected.begin() + m.from + m.count);
        std::copy(temp.begin(), temp.end(), expected.begin() + m.to);
        s.move(m.from, m.to, m.count);
        EXPECT_EQ(std::vector<float>(s.data(), s.data() + 64), expected)
            << "move(" << m.from << ", " << m.to << ", " << m.count << ")";
    }
}

TEST(SafeStorage, ReleaseTwiceIsHarmless) {
    qwxSafeStorage<double> s(10);
    s.release();
    EXPECT_EQ(s.data(), nullptr);
    EXPECT_EQ(s.capacity(), 0);
    // An emptied buffer still reports ownership, the same state as a default-constructed one.
    EXPECT_TRUE(s.owns());
    s.release();
    EXPECT_EQ(s.blockBytes(), 0u);
    // The destructor releases once more.
}

TEST(Fifo, GrowsByTheNeedPlus1024) {
    qwxFifo<float> f;
    EXPECT_EQ(f.count(), 0);
    std::vector<float> in(2100);
    std::iota(in.begin(), in.end(), 1.0f);

    ASSERT_TRUE(f.write(in.data(), 10));
    EXPECT_EQ(f.count(), 10);
    // The first write needs 10 elements, so the block gets 10 + 1024.
    EXPECT_EQ(f.capacity(), 1034);
    const float* block = f.data();
    ASSERT_TRUE(f.write(in.data() + 10, 1024));
    EXPECT_EQ(f.count(), 1034);
    EXPECT_EQ(f.data(), block) << "1034 elements fit the first block";
    // One element past the full block forces growth: the need is now 1035, giving 2059, and the
    // earlier contents must survive.
    ASSERT_TRUE(f.write(in.data() + 1034, 1));
    EXPECT_EQ(f.capacity(), 1035 + 1024);
    for (int i = 0; i < 1035; ++i) ASSERT_EQ(f.data()[i], in[size_t(i)]) << i;

    // A null source appends zeros instead of failing.
    ASSERT_TRUE(f.write(nullptr, 5));
    for (int i = 1035; i < 1040; ++i) EXPECT_EQ(f.data()[i], 0.0f);
    // 1040 + 0x7FFFFFFF does not fit an int. The refusal has to come before any copying, since the
    // source holds just 2100 elements.
    EXPECT_FALSE(f.write(in.data(), 0x7FFFFFFF)) << "a size past an int is refused";
    EXPECT_EQ(f.count(), 1040);
}

TEST(Fifo, ReadsTakeTheOldestAndOnlyWhenEnoughAreHeld) {
    qwxFifo<unsigned char> f;
    const unsigned char in[] = {1, 2, 3};
    ASSERT_TRUE(f.write(in, 3));
    unsigned char out[5] = {9, 9, 9, 9, 9};
    // A read is all or nothing: asking for 5 when 3 are held takes none and leaves the target
    // untouched.
    EXPECT_FALSE(f.read(out, 5));
    EXPECT_EQ(f.count(), 3);
    EXPECT_EQ(out[0], 9);

    EXPECT_TRUE(f.read(nullptr, 1)) << "no target: the oldest is discarded";
    EXPECT_EQ(f.count(), 2);
    EXPECT_TRUE(f.read(out, 2));
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(f.count(), 0);
    EXPECT_FALSE(f.read(out, 1));
}

// Uneven writes and reads keep the stream's order, and after the first growth the
// queue allocates nothing more.
TEST(Fifo, StreamKeepsOrderWithoutFurtherGrowth) {
    qwxFifo<double> f;
    std::vector<double> got;
    double next = 0.0;
    int capacityAfterWarmUp = -1;
    for (int round = 0; round < 400; ++round) {
        double block[13];
        for (double& v : block) v = next++;
        ASSERT_TRUE(f.write(block, 13));
        // Reading 11 at a time leaves at most 10 behind, so a write of 13 never needs more than 23
        // elements and the first block of 1037 is enough.
        double out[11];
        while (f.read(out, 11)) got.insert(got.end(), out, out + 11);
        if (round == 10) capacityAfterWarmUp = f.capacity();
    }
    EXPECT_EQ(f.capacity(), capacityAfterWarmUp);
    EXPECT_EQ(f.capacity(), 13 + 1024);
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], double(i)) << i;
    // Nothing is lost or doubled: of 5200 values, 472 reads deliver 5192 and 8 remain queued.
    EXPECT_EQ(got.size() + size_t(f.count()), size_t(400 * 13));
}

}  // namespace
