// The project's own impulse responses: a cabinet model (speaker cone, cone
// break-up, box, open or ported back, microphone), a room and a spring tank.
// README.md states the model; every shipped impulse file comes from here.
#pragma once

#include <string>
#include <vector>

namespace irgen {

enum Back { CLOSED_BACK, OPEN_BACK, PORTED_BACK };
enum Microphone { DYNAMIC_MIC, CONDENSER_MIC, RIBBON_MIC };

// A peak the model puts into a response: centre, height in dB and Q.
struct Peak {
    double hz;
    double db;
    double q;
};

struct CabinetParams {
    Back back;
    double height, width, depth;  // inner box, metres
    int speakers;                 // 1, 2 or 4
    double lowCorner;             // Hz: closed-box resonance, open-back corner or port tuning
    double lowQ;
    Peak cone;                    // the cone's own resonance in the box
    Peak breakup[2];              // cone break-up modes
    double topCorner;             // Hz: the cone's roll-off above break-up (24 dB per octave)
    Microphone mic;
    double micOffset;             // 0 at the dust cap, 1 at the cone's edge
    double micDistance;           // metres from the grille
    double micAngle;              // degrees off axis
};

// Box standing waves: the first mode of each inner dimension, f = c / (2 L),
// equal dimensions merged into one stronger mode.
std::vector<Peak> boxModes(const CabinetParams& cabinet);

enum { CABINET_RATE = 48000, CABINET_FRAMES = 4096 };
enum { ROOM_RATE = 48000, ROOM_FRAMES = 76800 };
enum { SPRING_RATE = 48000, SPRING_FRAMES = 72000 };

std::vector<double> renderCabinet(const CabinetParams& cabinet);

struct RoomParams {
    double length, width, height;  // metres
    double rt60;                   // seconds, broadband tail
    unsigned seed;
};
// Interleaved stereo.
std::vector<double> renderRoom(const RoomParams& room);

enum { SPRING_SECTIONS = 80 };
struct SpringParams {
    // Seconds of the delay line; one pass adds the all-pass chain's own delay,
    // SPRING_SECTIONS * (1 + a) / (1 - a) samples at low frequencies.
    double delay;
    double rt60;   // seconds
    double dispersion;  // all-pass coefficient of the chirp, 0..1
};
std::vector<double> renderSpring(const SpringParams& spring);

// One file the modules or the amplifiers name, relative to the shared data folder.
struct ImpulseFile {
    std::string path;  // e.g. "impulses/Default 4x12.ewav"
    enum Kind { CABINET, ROOM, SPRING } kind;
    CabinetParams cabinet;
    RoomParams room;
    SpringParams spring;
    std::string notes;  // model and arguments, written into the file
};

const std::vector<ImpulseFile>& catalogue();

// Renders the file's samples, interleaved; channels and rate come back too.
std::vector<double> render(const ImpulseFile& file, int& channels, int& rate);

// Writes a scrambled ".ewav" file (24-bit PCM, encoding 5) with the notes in its
// INFO comment; false when the file cannot be written.
bool writeEwav(const std::string& path, const std::vector<double>& samples, int channels, int rate,
               const std::string& notes);

}  // namespace irgen
