// Decoding clips: exact lengths, resampling to the output rate, refused files (damaged and
// hostile ones in a child process, so that a crash or a runaway allocation fails the test),
// and the sounds the game ships and the build generates.
#include "platform/audio/AudioClip.h"
#include "platform/core/Asset.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A clip's held output as levels in [-1, 1).
std::vector<float> Levels(const AudioClip& clip) {
    std::vector<float> levels;
    levels.reserve(clip.outputSamples().size());
    for (const std::int16_t sample : clip.outputSamples()) {
        levels.push_back(AudioClip::SampleValue(sample));
    }
    return levels;
}

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// A PCM WAV file in memory; `samples` are interleaved.
std::vector<std::uint8_t> Wav(int channels, int rate, const std::vector<std::int16_t>& samples,
                              int bits = 16) {
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F'};
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    Put(out, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt ")) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, static_cast<std::uint32_t>(channels), 2);
    Put(out, static_cast<std::uint32_t>(rate), 4);
    Put(out, static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    Put(out, static_cast<std::uint32_t>(channels * bits / 8), 2);
    Put(out, static_cast<std::uint32_t>(bits), 2);
    for (char c : std::string("data")) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
    Put(out, dataBytes, 4);
    for (std::int16_t s : samples) {
        Put(out, static_cast<std::uint16_t>(s), 2);
    }
    return out;
}

// The smallest valid Ogg Vorbis stream we can write without an encoder: one codebook, a floor
// with no partitions, and audio packets that each mark every channel unused (silence). The
// last page's granule position gives the exact length, as an encoder's file would.
class VorbisBits {
public:
    // Least significant bit first; a field wider than 32 bits is zero above bit 31.
    void Put(std::uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            if (used_ == 0) {
                bytes.push_back(0);
            }
            const std::uint32_t bit = i < 32 ? (value >> i) & 1u : 0u;
            bytes.back() |= static_cast<std::uint8_t>(bit << used_);
            used_ = (used_ + 1) % 8;
        }
    }
    void PutText(const std::string& text) {
        for (char c : text) {
            Put(static_cast<std::uint8_t>(c), 8);
        }
    }
    std::vector<std::uint8_t> bytes;

private:
    int used_ = 0;
};

void AppendOggPage(std::vector<std::uint8_t>& out, std::uint8_t flags, std::uint64_t granule,
                   std::uint32_t sequence, const std::vector<std::vector<std::uint8_t>>& packets) {
    std::vector<std::uint8_t> page = {'O', 'g', 'g', 'S', 0, flags};
    ::Put(page, static_cast<std::uint32_t>(granule), 4);
    ::Put(page, static_cast<std::uint32_t>(granule >> 32), 4);
    ::Put(page, 0x51, 4); // stream serial number
    ::Put(page, sequence, 4);
    ::Put(page, 0, 4); // checksum, filled in below
    std::vector<std::uint8_t> lacing;
    for (const auto& packet : packets) {
        std::size_t n = packet.size();
        for (; n >= 255; n -= 255) {
            lacing.push_back(255);
        }
        lacing.push_back(static_cast<std::uint8_t>(n));
    }
    page.push_back(static_cast<std::uint8_t>(lacing.size()));
    page.insert(page.end(), lacing.begin(), lacing.end());
    for (const auto& packet : packets) {
        page.insert(page.end(), packet.begin(), packet.end());
    }
    std::uint32_t crc = 0;
    for (std::uint8_t byte : page) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int i = 0; i < 8; ++i) {
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    for (int i = 0; i < 4; ++i) {
        page[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    out.insert(out.end(), page.begin(), page.end());
}

// `declaredFrames` (the last granule position) may claim another length than the packets hold.
std::vector<std::uint8_t> SilentOgg(std::uint32_t channels, std::uint32_t rate, int frames,
                                    std::int64_t declaredFrames = -1) {
    VorbisBits id;
    id.Put(1, 8);
    id.PutText("vorbis");
    id.Put(0, 32);
    id.Put(channels, 8);
    id.Put(rate, 32);
    id.Put(0, 32 * 3); // no bit rates
    id.Put(8, 4);      // short and long blocks of 256 samples
    id.Put(8, 4);
    id.Put(1, 8);
    VorbisBits comment;
    comment.Put(3, 8);
    comment.PutText("vorbis");
    comment.Put(4, 32);
    comment.PutText("test");
    comment.Put(0, 32);
    comment.Put(1, 8);
    VorbisBits setup;
    setup.Put(5, 8);
    setup.PutText("vorbis");
    setup.Put(0, 8);             // one codebook
    setup.Put(0x564342, 24);     // its sync pattern
    setup.Put(1, 16);            // one dimension
    setup.Put(2, 24);            // two entries
    setup.Put(0, 1 + 1 + 5 + 5); // not ordered or sparse, 1 bit
    setup.Put(0, 4);             // no value lookup
    setup.Put(0, 6 + 16);        // the time placeholder
    setup.Put(0, 6);             // one floor,
    setup.Put(1, 16);            // of type 1,
    setup.Put(0, 5 + 2);         // no partitions
    setup.Put(7, 4);             // range bits
    setup.Put(0, 6 + 16);        // one residue, type 0,
    setup.Put(0, 24);            // covering nothing
    setup.Put(0, 24);
    setup.Put(0, 24);
    setup.Put(0, 6 + 8 + 3 + 1);                  // one class, no books
    setup.Put(0, 6 + 16 + 1 + 1 + 2 + 8 + 8 + 8); // one plain mapping
    setup.Put(0, 6 + 1 + 16 + 16 + 8);            // one short-block mode
    setup.Put(1, 1);
    std::vector<std::uint8_t> file;
    AppendOggPage(file, 0x02, 0, 0, {id.bytes});
    AppendOggPage(file, 0x00, 0, 1, {comment.bytes, setup.bytes});
    // Each one-byte packet ("channels unused") adds 128 samples after the first. Pages hold at
    // most 64 packets; each page's granule position counts the samples up to its end.
    const auto packets = static_cast<std::size_t>((frames + 127) / 128 + 1);
    constexpr std::size_t kPerPage = 64;
    std::uint32_t sequence = 2;
    for (std::size_t first = 0; first < packets; first += kPerPage) {
        const std::size_t count = std::min(kPerPage, packets - first);
        const bool last = first + count == packets;
        const std::uint64_t granule =
            last ? static_cast<std::uint64_t>(declaredFrames < 0 ? frames : declaredFrames)
                 : (first + count - 1) * 128;
        AppendOggPage(file, last ? 0x04 : 0x00, granule, sequence++,
                      std::vector<std::vector<std::uint8_t>>(count, {0}));
    }
    return file;
}

class AudioClipFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("audio-clip-test-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    fs::path dir_;
};

TEST_F(AudioClipFiles, LengthIsExactlyFramesOverRateAndOutputIsResampled) {
    struct Case {
        const char* file;
        int channels;
        int rate;
        int frames;
        bool ogg;
    };
    for (const Case& c :
         {Case{"a.wav", 1, 48000, 4800, false}, Case{"b.wav", 2, 22050, 22050, false},
          Case{"c.wav", 1, 44100, 441, false}, Case{"d.ogg", 2, 44100, 1000, true},
          Case{"e.ogg", 1, 22050, 300, true}, Case{"lowest.wav", 1, 8000, 80, false},
          Case{"highest.wav", 2, 192000, 1920, false}, Case{"lowest.ogg", 1, 8000, 256, true},
          Case{"highest.ogg", 2, 192000, 1000, true}}) {
        SCOPED_TRACE(c.file);
        const std::vector<std::int16_t> silence(static_cast<std::size_t>(c.frames * c.channels));
        const std::string path = Write(c.file, c.ogg ? SilentOgg(c.channels, c.rate, c.frames)
                                                     : Wav(c.channels, c.rate, silence));
        std::string error;
        auto clip = AudioClip::LoadFile(path, error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->samples(), c.frames);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_DOUBLE_EQ(clip->lengthSeconds(), static_cast<double>(c.frames) / c.rate);
        EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.frames) / static_cast<float>(c.rate));
        const auto expectedOutput = static_cast<int>(
            std::ceil(static_cast<double>(c.frames) * AudioClip::kOutputRate / c.rate));
        EXPECT_EQ(clip->outputFrames(), expectedOutput);
    }
}

TEST_F(AudioClipFiles, ResamplingKeepsTheWaveform) {
    // A 441 Hz sine (and a 300 Hz one on the right) at the file's rate must read as the same
    // sines at the output rate, to the clip's last frame: the interpolation may not drift.
    struct Case {
        int channels;
        int rate;
    };
    const double hertz[] = {441.0, 300.0};
    for (const Case& c : {Case{1, 22050}, Case{2, 44100}, Case{2, 8000}, Case{1, 192000}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
        const int frames = c.rate / 5;
        std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * c.channels));
        for (int i = 0; i < frames; ++i) {
            for (int k = 0; k < c.channels; ++k) {
                samples[static_cast<std::size_t>(i * c.channels + k)] = static_cast<std::int16_t>(
                    std::lround(16000.0 *
                                std::sin(2.0 * M_PI * hertz[k] * static_cast<double>(i) / c.rate)));
            }
        }
        std::string error;
        auto clip = AudioClip::LoadFile(Write("sine.wav", Wav(c.channels, c.rate, samples)), error);
        ASSERT_NE(clip, nullptr) << error;
        // The last few frames hold the final input frame rather than interpolate past it.
        const int checked = clip->outputFrames() - AudioClip::kOutputRate / c.rate - 2;
        for (int j = 0; j < checked; j += 97) {
            const double t = static_cast<double>(j) / AudioClip::kOutputRate;
            for (int k = 0; k < c.channels; ++k) {
                EXPECT_NEAR(clip->outputSample(static_cast<std::size_t>(j * c.channels + k)),
                            16000.0 / 32768.0 * std::sin(2.0 * M_PI * hertz[k] * t), 0.01)
                    << "frame " << j << ", channel " << k;
            }
        }
    }
}

// A file already at the output rate is held exactly as written, to both ends of the range;
// levels given as floats come back at their nearest 16-bit step, clamped at full scale.
TEST_F(AudioClipFiles, HeldSamplesKeepTheFileBitForBit) {
    const std::vector<std::int16_t> written = {0, 1, -1, 12345, -23456, 32767, -32768, 7};
    std::string error;
    auto clip = AudioClip::LoadFile(Write("exact.wav", Wav(2, 48000, written)), error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->outputSamples(), written);
    struct Case {
        float level;
        std::int16_t held;
    };
    for (const Case& c :
         {Case{0.5f, 16384}, Case{-1.0f, -32768}, Case{1.0f, 32767}, Case{1.7f, 32767},
          Case{-3.0f, -32768}, Case{0.4f / 32768.0f, 0}, Case{0.6f / 32768.0f, 1}, Case{NAN, 0}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(AudioClip::HeldSample(c.level), c.held);
    }
}

TEST_F(AudioClipFiles, RefusesWhatItCannotPlay) {
    struct Case {
        const char* file;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    std::vector<std::uint8_t> noData = Wav(1, 48000, {});
    noData.resize(36); // the header ends before the data chunk
    const std::vector<Case> cases = {
        {"text.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "RIFF"},
        {"8bit.wav", Wav(1, 48000, {0, 0}, 8), "16-bit"},
        {"surround.wav", Wav(3, 48000, {0, 0, 0}), "16-bit mono or stereo"},
        {"nodata.wav", noData, "'data'"},
        {"broken.ogg", {'O', 'g', 'g', 'S', 0, 0, 0}, "Ogg Vorbis"},
        {"empty.wav", Wav(2, 48000, {}), "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = Write(c.file, c.bytes);
        std::string error;
        EXPECT_EQ(AudioClip::LoadFile(path, error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
    }
}

// An encoded file (libvorbisenc, quality 0.4) of half a second at 44.1 kHz: a 440 Hz sine at
// 0.5 on the left, 660 Hz at 0.25 on the right. Decoding must keep the channels apart, in
// order, at full scale and in phase.
TEST(AudioClipVorbis, DecodesEachChannelInPlace) {
    std::string error;
    auto clip = AudioClip::LoadFile(CHECKPOINT_TEST_DATA "/tone-stereo-440-660.ogg", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_EQ(clip->samples(), 22050);
    struct Channel {
        int index;
        double hertz;
        double amplitude;
    };
    for (const Channel& c : {Channel{0, 440.0, 0.5}, Channel{1, 660.0, 0.25}}) {
        SCOPED_TRACE(c.index);
        double squaredError = 0.0;
        int compared = 0;
        // The codec's first and last blocks fade in and out; judge the middle.
        for (int j = 2400; j < clip->outputFrames() - 2400; ++j) {
            const double t = static_cast<double>(j) / AudioClip::kOutputRate;
            const double expected = c.amplitude * std::sin(2.0 * M_PI * c.hertz * t);
            const double got = clip->outputSample(static_cast<std::size_t>(2 * j + c.index));
            squaredError += (got - expected) * (got - expected);
            ++compared;
        }
        ASSERT_GT(compared, 10000);
        EXPECT_LT(std::sqrt(squaredError / compared), 0.02 * c.amplitude);
    }
}

// A load in a child process: a crash, an abort or an allocation past the child's ceiling
// ends the child, not the test program.
struct IsolatedLoad {
    bool finished = false; // the child ran to its end and reported
    bool loaded = false;
    std::string error;
    bool measured = false; // the child could read its memory figures
    long peakGrowthKb = 0; // how far the resident set rose above where it stood before the load
};

long StatusFieldKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.starts_with(prefix)) {
            return std::stol(line.substr(prefix.size()));
        }
    }
    return -1;
}

IsolatedLoad LoadInChild(const std::string& path) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // A ceiling of 1 GiB above what the child already maps, so that a regression fails
        // here instead of taking the machine's memory (relative, so that sanitizer builds with
        // their huge reserved shadow still run).
        const long dataKb = StatusFieldKb("VmData");
        if (dataKb > 0) {
            const rlimit ceiling{static_cast<rlim_t>(dataKb + (1L << 20)) * 1024,
                                 static_cast<rlim_t>(dataKb + (1L << 20)) * 1024};
            setrlimit(RLIMIT_DATA, &ceiling);
        }
        // Restart the peak from here where the kernel allows it; otherwise the peak counted
        // may include the parent's, which can only make the figure larger.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusFieldKb("VmRSS");
        std::string error;
        const bool loaded = AudioClip::LoadFile(path, error) != nullptr;
        const long peak = StatusFieldKb("VmHWM");
        const bool measured = before >= 0 && peak >= 0;
        const std::string report = std::to_string(loaded) + " " + std::to_string(measured) + " " +
                                   std::to_string(peak - before) + " " + error;
        const ssize_t written = write(pipeEnds[1], report.data(), report.size());
        // _exit: a forked test child must not run the test framework's exit handlers.
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return {};
    }
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    IsolatedLoad result;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.error = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                           : "exited with " + std::to_string(WEXITSTATUS(status));
        return result;
    }
    std::istringstream in(report);
    in >> result.loaded >> result.measured >> result.peakGrowthKb;
    in.get();
    std::getline(in, result.error, '\0');
    result.finished = true;
    return result;
}

// A WAV header in front of `dataBytes` of zeros, the file made sparse where it can be.
std::string WriteLongWav(const fs::path& path, int channels, std::uint32_t rate,
                         std::uint64_t dataBytes) {
    std::vector<std::uint8_t> header = Wav(channels, static_cast<int>(rate), {});
    for (int i = 0; i < 4; ++i) {
        header[40 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(dataBytes >> (8 * i));
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(header.data()),
               static_cast<std::streamsize>(header.size()));
    fs::resize_file(path, header.size() + dataBytes);
    return path.string();
}

// Files that once crashed the game, aborted it or took gigabytes, and hand-made headers of
// the same kinds: each is refused with a message that names the file, in bounded memory.
TEST_F(AudioClipFiles, RefusesDamagedAndHostileFilesInBoundedMemory) {
    struct Case {
        std::string path;
        const char* reason;
        long budgetMb = 64;
    };
    const std::string data = CHECKPOINT_TEST_DATA;
    // One frame over the limit at 8 kHz mono: six times as many frames once resampled.
    const std::int64_t overLimit = AudioClip::MaxFrames(1, 8000) + 1;
    fs::create_directory(dir_ / "folder.wav");
    std::vector<std::uint8_t> truncatedOgg = SilentOgg(2, 44100, 1000);
    truncatedOgg.resize(60);
    const std::vector<Case> cases = {
        // Damaged Vorbis streams that made stb_vorbis free a wild pointer.
        {data + "/audio-ogg-stbvorbis-badfree.ogg", "Ogg Vorbis"},
        {data + "/audio-ogg-stbvorbis-nullload.ogg", "Ogg Vorbis"},
        // Rates from damaged headers.
        {data + "/audio-ogg-rate-ffffffff.ogg", "rate of 4294967295 Hz is outside"},
        {data + "/audio-ogg-rate-negative.ogg", "rate of 2147483648 Hz is outside"},
        {data + "/audio-ogg-rate1.ogg", "rate of 1 Hz is outside"},
        {data + "/audio-wav-rate1-small.wav", "rate of 1 Hz is outside"},
        {Write("rate0.wav", Wav(1, 0, {1, 2, 3})), "rate of 0 Hz"},
        {Write("rate7999.wav", Wav(2, 7999, {1, 2})), "rate of 7999 Hz"},
        {Write("rate192001.wav", Wav(1, 192001, {1, 2})), "rate of 192001 Hz"},
        {Write("rate-ffffffff.wav", Wav(1, -1, {1, 2})), "rate of 4294967295 Hz"},
        {Write("rate7999.ogg", SilentOgg(1, 7999, 300)), "rate of 7999 Hz"},
        {Write("rate192001.ogg", SilentOgg(2, 192001, 300)), "rate of 192001 Hz"},
        {Write("nochannels.wav", Wav(0, 48000, {1, 2})), "16-bit mono or stereo"},
        {Write("surround.ogg", SilentOgg(3, 48000, 300)), "mono or stereo (found 3"},
        {Write("truncated.ogg", truncatedOgg), "not a readable Ogg Vorbis"},
        // Too long for a clip: by the data it holds, by what its header claims, by its size.
        {WriteLongWav(dir_ / "long.wav", 1, 8000, static_cast<std::uint64_t>(overLimit) * 2),
         "too long"},
        {Write("claims-long.ogg", SilentOgg(1, 8000, 12800, overLimit)), "too long"},
        // A stream that declares a short length and holds more is cut off at the limit: what
        // it decoded up to there (38 MB, and the buffer's growth) is the most it can take.
        {Write("lies-short.ogg", SilentOgg(1, 8000, static_cast<int>(overLimit) + 1000, 1000)),
         "too long", 128},
        {WriteLongWav(dir_ / "huge.wav", 2, 48000, std::uint64_t{256} << 20), "bytes is more"},
        {(dir_ / "folder.wav").string(), "not a regular file"},
        {(dir_ / "missing.ogg").string(), "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const IsolatedLoad load = LoadInChild(c.path);
        if (!load.finished) {
            ADD_FAILURE() << "the load did not end cleanly: " << load.error;
            continue;
        }
        EXPECT_FALSE(load.loaded);
        EXPECT_NE(load.error.find(c.reason), std::string::npos) << load.error;
        EXPECT_NE(load.error.find(fs::path(c.path).filename().string()), std::string::npos)
            << load.error;
        // The longest WAV reads 19 MB before its length is judged; most take far less.
        EXPECT_TRUE(load.measured);
        EXPECT_LT(load.peakGrowthKb, c.budgetMb * 1024);
    }
}

// Every sound the game ships or the build makes loads.
TEST(ShippedSounds, AllLoad) {
    int loaded = 0;
    for (const std::string& folder :
         {Assets::Root() + "/sounds", Assets::GeneratedRoot() + "/sounds"}) {
        if (!fs::is_directory(folder)) {
            continue;
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".wav" && extension != ".ogg") {
                continue;
            }
            SCOPED_TRACE(entry.path().string());
            std::string error;
            EXPECT_NE(AudioClip::LoadFile(entry.path().string(), error), nullptr) << error;
            ++loaded;
        }
    }
    // The build generates the effects, the music and the voice lines.
    EXPECT_GE(loaded, 20);
}

// The build's own sounds: loops must run into their start without a jump, voice lines come
// out of espeak-ng at its own rate.
TEST(GeneratedSounds, LoadByNameAndLoopsJoinSmoothly) {
    for (const char* name : {"scanner_hum", "music_menu", "music_level"}) {
        SCOPED_TRACE(name);
        auto clip = Assets::Load<AudioClip>(name);
        ASSERT_NE(clip, nullptr) << "the build writes generated-assets/sounds/" << name << ".wav";
        const std::vector<float> s = Levels(*clip);
        const int channels = clip->channels();
        const int frames = clip->outputFrames();
        // The step across the seam, against the steps just either side of it.
        double nearby = 0.0;
        constexpr int kWindow = 200;
        for (int k = 1; k < kWindow; ++k) {
            const auto before = static_cast<std::size_t>((frames - k) * channels);
            const auto after = static_cast<std::size_t>(k * channels);
            nearby = std::max({nearby, std::abs(double(s[before] - s[before - channels])),
                               std::abs(double(s[after] - s[after - channels]))});
        }
        const double seam =
            std::abs(double(s[0] - s[static_cast<std::size_t>((frames - 1) * channels)]));
        EXPECT_LE(seam, nearby * 1.5 + 1e-4);
    }
    auto voice = Assets::Load<AudioClip>("voice_not_sick");
    ASSERT_NE(voice, nullptr);
    EXPECT_GT(voice->length(), 1.0f);
    EXPECT_EQ(voice->channels(), 1);
}

} // namespace
