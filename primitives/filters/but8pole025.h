// Fixed eight-pole Butterworth low pass with its corner at one eighth of the rate it
// runs at (the filter of the four-fold rate changes, run as a cascade of two), and
// the delay-memory holder of the reverb's all-pass element.
#pragma once

class but8pole025 {
public:
    static constexpr double gain = 9266.871417;

    but8pole025() {
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < 9; ++i) {
                inputs[c][i] = 0.0;
                outputs[c][i] = 0.0;
            }
        }
    }

    // One sample of channel c; owners unroll this same arithmetic in their loops.
    inline double process(double x, int c) {
        double* in = inputs[c];
        double* out = outputs[c];
        for (int i = 0; i < 8; ++i) in[i] = in[i + 1];
        in[8] = x / gain;
        for (int i = 0; i < 8; ++i) out[i] = out[i + 1];
        out[8] = (in[0] + in[8]) + 8 * (in[1] + in[7]) + 28 * (in[2] + in[6]) + 56 * (in[3] + in[5]) +
                 70 * in[4] + (-0.0155076153 * out[0]) + (0.1863424777 * out[1]) + (-1.0016965796 * out[2]) +
                 (3.1560252607 * out[3]) + (-6.4001540603 * out[4]) + (8.5998150648 * out[5]) +
                 (-7.5362341101 * out[6]) + (3.9837842732 * out[7]);
        return out[8];
    }

    // The same step over a block of channel c in place. The state stays in
    // registers for the block (data may not alias it), and the arithmetic is
    // the step's own, in its order, so the samples are those of process().
    void run(double* data, int count, int c);
    // Both channels at once, one in each lane of a register.
    void run(double* left, double* right, int count);

    double inputs[2][9];   // scaled inputs, oldest first
    double outputs[2][9];  // outputs, oldest first
};

// Four-fold upsampling of one channel in place: data holds count samples and has
// room for 4 * count. Sample j moves to 4j + 3, the three before it step linearly
// from the previous input (last, then the block's last input) in halvings of
// halvings, and all 4 * count samples pass sections[0] and then sections[1].
// Returns 4 * count.
template <typename T>
int qwxUpsample4(T* data, int count, T& last, but8pole025* sections, int c);
// The same for two channels, both filtered in one pass.
template <typename T>
int qwxUpsample4(T* left, T* right, int count, T* last, but8pole025* sections);

// Holds the reverb all-pass element's four delay memories; the reverb channel
// allocates (new[]) and drives them.
template <typename T, int k>
class qwxcAllpass {
public:
    qwxcAllpass() {
        for (int i = 0; i < 4; ++i) blocks[i] = nullptr;
    }
    virtual ~qwxcAllpass() {
        for (int i = 0; i < 4; ++i) {
            delete[] blocks[i];
            blocks[i] = nullptr;
        }
    }
    qwxcAllpass(const qwxcAllpass&) = delete;
    qwxcAllpass& operator=(const qwxcAllpass&) = delete;

    T* blocks[4];
};
