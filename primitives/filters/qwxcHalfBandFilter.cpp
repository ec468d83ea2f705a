/*
 * Turns an order and a steepness flag into the two all-pass branches that the filter's process()
 * averages. A table row is looked up, its double coefficients are converted to the sample type,
 * and each branch gets a new cascade built from its half of them. process() dereferences both
 * branches without a check, so reset() has to run before the first sample.
 */
#include "filters/qwxcHalfBandFilter.h"

namespace {

// Elliptic two-path half-band designs, ascending coefficients split alternately
// between the branches.
struct HalfBandRow {
    int order;
    bool steep;
    // Sections in each branch, at most 6, the size of the arrays here and in reset(); unused
    // entries stay zero and are not read.
    int perBranch;
    double a[6];
    double b[6];
};

// Order 4, not steep, ascends as 0.0799 (a), 0.2838 (b), 0.5453 (a), 0.8344 (b). The fallback row
// must stay last, because findRow() returns it by position.
const HalfBandRow kRows[] = {
    {4, false, 2, {0.07986642623635751, 0.5453236510711322}, {0.2838293448741099, 0.8344118914807379}},
    {6, false, 3, {0.06029739095712437, 0.4125907203610563, 0.7727156537429234},
     {0.2159714445609295, 0.6043586264658363, 0.9238861386532906}},
    {8, false, 4, {0.03583278843106211, 0.2720401433964576, 0.5720571972357003, 0.827124761997324},
     {0.1340901419430669, 0.4243248712718685, 0.7062921421386394, 0.9415030941737551}},
    {10, false, 5,
     {0.02366831419883467, 0.1898947622718017, 0.4315731806211855, 0.6632020224193995, 0.860015542499582},
     {0.09056555904993387, 0.3078575723749043, 0.5516782402507934, 0.7652146863779808, 0.9524728378667541}},
    {12, false, 6,
     {0.01677466677723562, 0.1390214881971781, 0.3325011117394731, 0.53766105314488, 0.7214184024215805,
      0.8821858402078155},
     {0.06501319274445962, 0.2309412999084092, 0.4364942348420355, 0.6329609551399348, 0.8037808679111226,
      0.9599687404800694}},
    {4, true, 2, {0.1207321175167545, 0.6632020224193995}, {0.3903621872345006, 0.890786832653497}},
    {6, true, 3, {0.1271414136264853, 0.6528245886369117, 0.9176942834328115},
     {0.4005678981944563, 0.8204163891923343, 0.9763114515836773}},
    {8, true, 4, {0.07711507983241622, 0.4820706250610472, 0.7968204713315797, 0.9412514277740471},
     {0.2659685265210946, 0.6651041532634957, 0.8841015085506159, 0.9820054141886075}},
    {10, true, 5,
     {0.05145761744119098, 0.3597865607056702, 0.6725475931034693, 0.8590884928249939, 0.9540209867860787},
     {0.1862190625198933, 0.529951372847964, 0.7810257527489514, 0.9141815687605308, 0.985475023014907}},
    {12, true, 6,
     {0.03668150216364802, 0.2746317593794541, 0.5610986978791948, 0.7697418338632266, 0.8922608180038789,
      0.9620945483780839},
     {0.1365476246319577, 0.4231386174365667, 0.6775400499741616, 0.839889624849638, 0.9315419599631839,
      0.9878163707328971}},
    // Every other order.
    {0, false, 1, {0.2364710209968922}, {0.7145421497126001}},
};

// Needs an exact match of both keys: order 5 matches none of the first ten rows and gets the last,
// with one section per branch.
const HalfBandRow& findRow(int order, bool steep) {
    const int count = int(sizeof kRows / sizeof kRows[0]);
    for (int i = 0; i < count - 1; ++i) {
        if (kRows[i].order == order && kRows[i].steep == steep) return kRows[i];
    }
    return kRows[count - 1];
}

}  // namespace

template <typename T, int k>
void qwxcHalfBandFilter<T, k>::reset(int order, bool steep) {
    const HalfBandRow& row = findRow(order, steep);
    T a[6];
    T b[6];
    for (int i = 0; i < row.perBranch; ++i) {
        a[i] = T(row.a[i]);
        b[i] = T(row.b[i]);
    }
    // The cascade copies the coefficients into its sections, so the local arrays may go out of
    // scope. New sections start with zero history, so a reset also silences any old tail.
    branchA.reset(new qwxcAllPassCascade<T, k>(a, row.perBranch));
    branchB.reset(new qwxcAllPassCascade<T, k>(b, row.perBranch));
    // Branch B's delayed output belongs to the old history too, so both channels are cleared.
    lastB[0] = lastB[1] = 0;
}

template class qwxcAllPassSection<float, 0>;
template class qwxcAllPassSection<double, 1>;
template class qwxcAllPassCascade<float, 0>;
template class qwxcAllPassCascade<double, 1>;
// reset() is defined in this file, so another sample type needs its own instantiation here to
// link.
template class qwxcHalfBandFilter<float, 0>;
template class qwxcHalfBandFilter<double, 1>;
