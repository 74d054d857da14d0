// Decoding clips: exact lengths, resampling to the output rate, refused files, and the sounds
// the build generates.
#include "platform/audio/AudioClip.h"
#include "platform/core/Asset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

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

std::vector<std::uint8_t> SilentOgg(int channels, int rate, int frames) {
    VorbisBits id;
    id.Put(1, 8);
    id.PutText("vorbis");
    id.Put(0, 32);
    id.Put(static_cast<std::uint32_t>(channels), 8);
    id.Put(static_cast<std::uint32_t>(rate), 32);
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
    // Each one-byte packet ("channels unused") adds 128 samples after the first.
    const auto packets = static_cast<std::size_t>((frames + 127) / 128 + 1);
    AppendOggPage(file, 0x04, static_cast<std::uint64_t>(frames), 2,
                  std::vector<std::vector<std::uint8_t>>(packets, {0}));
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
          Case{"e.ogg", 1, 22050, 300, true}}) {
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
    // A 441 Hz sine at 22050 Hz must read as the same sine at the output rate.
    constexpr int kRate = 22050;
    std::vector<std::int16_t> samples(kRate / 10);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(
            std::lround(16000.0 * std::sin(2.0 * M_PI * 441.0 * static_cast<double>(i) / kRate)));
    }
    std::string error;
    auto clip = AudioClip::LoadFile(Write("sine.wav", Wav(1, kRate, samples)), error);
    ASSERT_NE(clip, nullptr) << error;
    for (int j = 0; j < clip->outputFrames() - 3; j += 97) {
        const double t = static_cast<double>(j) / AudioClip::kOutputRate;
        EXPECT_NEAR(clip->outputSamples()[static_cast<std::size_t>(j)],
                    16000.0 / 32768.0 * std::sin(2.0 * M_PI * 441.0 * t), 0.01)
            << "frame " << j;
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

// The build's own sounds: loops must run into their start without a jump, voice lines come
// out of espeak-ng at its own rate.
TEST(GeneratedSounds, LoadByNameAndLoopsJoinSmoothly) {
    for (const char* name : {"scanner_hum", "music_menu", "music_level"}) {
        SCOPED_TRACE(name);
        auto clip = Assets::Load<AudioClip>(name);
        ASSERT_NE(clip, nullptr) << "the build writes generated-assets/sounds/" << name << ".wav";
        const std::vector<float>& s = clip->outputSamples();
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
