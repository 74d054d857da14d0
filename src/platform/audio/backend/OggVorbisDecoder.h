// Decodes an Ogg Vorbis file held in memory with libvorbisfile, compiled in this backend only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Open reads the headers, so the caller can judge the format (and the length the stream
// declares) before anything is decoded; DecodeAll then decodes up to a limit of frames.
class OggVorbisDecoder {
public:
    OggVorbisDecoder();
    ~OggVorbisDecoder();
    OggVorbisDecoder(const OggVorbisDecoder&) = delete;
    OggVorbisDecoder& operator=(const OggVorbisDecoder&) = delete;

    // `data` must stay alive and unchanged while the decoder lives. False and `error` when
    // it is no readable Ogg Vorbis stream.
    bool Open(const std::uint8_t* data, std::size_t size, std::string& error);
    // Of the first logical stream, as the file gives them (unchecked: a damaged header may
    // give any rate from 1 to 2^32 - 1 and up to 255 channels).
    int channels() const { return channels_; }
    std::int64_t frequency() const { return frequency_; }
    // The frames the stream declares through its last granule position; -1 when unknown.
    // A damaged file may declare anything: DecodeAll holds to its limit whatever this says.
    std::int64_t declaredFrames() const { return declaredFrames_; }

    enum class Result { Decoded, Damaged, TooLong };
    // Interleaved float frames of the whole stream. Damaged (and `error`) on a damaged stream
    // or when a chained stream changes its rate or channels; TooLong as soon as the frames
    // would pass `maxFrames`.
    Result DecodeAll(std::int64_t maxFrames, std::vector<float>& samples, std::string& error);

private:
    struct State;
    std::unique_ptr<State> state_;
    int channels_ = 0;
    std::int64_t frequency_ = 0;
    std::int64_t declaredFrames_ = -1;
};
