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

    double inputs[2][9];   // scaled inputs, oldest first
    double outputs[2][9];  // outputs, oldest first
};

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
