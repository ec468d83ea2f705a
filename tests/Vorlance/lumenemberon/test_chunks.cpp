// The complete amplifiers run their linear front over a chunk and the supply-bound
// chain after it: a block of any length gives the bits of the same signal fed one
// sample at a time, on each channel, quiet and driven past the tubes' tables.
#include "tests/Vorlance/lumenemberon/LumenEmberonTestSupport.h"

using namespace letest;

namespace {

template <typename T, int k>
void blocksGiveTheSampleBySampleBits() {
    Owner<T, k> owner(48000);
    const std::vector<double> quiet = guitar(owner.rate(), 0.1);
    std::vector<double> loud = quiet;
    for (double& v : loud) v *= 40;
    const std::vector<double>* const inputs[] = {&quiet, &loud};
    for (const char* id : {"amp_ostrelLumen", "amp_ostrelEmberon"})
        for (bool clean : {true, false})
            for (const std::vector<double>* in : inputs) {
                std::vector<double> out[3];
                const int blocks[3] = {1, 100, 2048};
                for (int b = 0; b < 3; ++b) {
                    auto m = create(owner, id);
                    m->paramToCore(VLX_PARAM_CLEAN, clean);
                    m->prepare();
                    out[b] = render(*m, *in, blocks[b]);
                }
                for (int b = 1; b < 3; ++b)
                    for (size_t n = 0; n < out[0].size(); ++n)
                        ASSERT_EQ(T(out[b][n]), T(out[0][n]))
                            << id << (clean ? " clean" : " lead") << (in == &loud ? " loud" : " quiet") << " block "
                            << blocks[b] << " sample " << n;
            }
}

// Emberon's V1A runs in double precision in both engines; the float engine's adds
// each section's input first, the order its float results were tuned with.
static_assert(!decltype(amp_ostrelEmberon<float, 0>::stageV1A)::Filter::Sums::inputLast &&
                  decltype(amp_ostrelEmberon<double, 1>::stageV1A)::Filter::Sums::inputLast,
              "Emberon's V1A order of sums by engine");

TEST(LumenEmberonChunks, LongBlocksGiveTheSampleBySampleBits) {
    blocksGiveTheSampleBySampleBits<float, 0>();
    blocksGiveTheSampleBySampleBits<double, 1>();
}

}  // namespace
