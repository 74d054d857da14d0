/*
 * Serves a compressed file in memory to libvorbisfile through stdio-like callbacks and turns it
 * into interleaved float samples. Open binds the callbacks to a cursor over the caller's bytes,
 * lets the library parse the headers and records the first stream's layout; DecodeAll then pulls
 * blocks until the end, an error or the frame limit. Both work on one heap-allocated State, which
 * exists only after the library has accepted the file. DecodeAll reads on from the current
 * position and does not rewind, so each full decode needs its own Open.
 */
#include "platform/audio/backend/OggVorbisDecoder.h"

#include <algorithm>
#include <cstdio>

// The header's ready-made callback tables are file-static and unused here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace {

// libvorbisfile reads through stdio-like callbacks; these serve them from the bytes in memory.
struct MemoryStream {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
};

// Follows fread: the result counts whole items, and 0 means the end. With size 1, count 4096 and
// 100 bytes left it copies 100 bytes and returns 100. The subtraction cannot wrap because `at`
// never passes `size`, which SeekMemory also keeps to.
std::size_t ReadMemory(void* out, std::size_t size, std::size_t count, void* source) {
    auto* stream = static_cast<MemoryStream*>(source);
    // Guards the division below.
    if (size == 0) {
        return 0;
    }
    const std::size_t items = std::min(count, (stream->size - stream->at) / size);
    std::copy_n(stream->data + stream->at, items * size, static_cast<std::uint8_t*>(out));
    stream->at += items * size;
    return items;
}

// Follows fseek: 0 on success, -1 on refusal with the position left as it was. In 100 bytes,
// SEEK_END with -10 moves to 90; a target of exactly 100 is allowed and makes the next read return
// 0.
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* stream = static_cast<MemoryStream*>(source);
    ogg_int64_t base = 0;
    switch (whence) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = static_cast<ogg_int64_t>(stream->at);
        break;
    case SEEK_END:
        base = static_cast<ogg_int64_t>(stream->size);
        break;
    default:
        return -1;
    }
    // Both terms lie within ±2^62 for any file that fits in memory, so the sum cannot overflow.
    if (offset < -(ogg_int64_t{1} << 62) || offset > (ogg_int64_t{1} << 62)) {
        return -1;
    }
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(stream->size)) {
        return -1;
    }
    stream->at = static_cast<std::size_t>(target);
    return 0;
}

long TellMemory(void* source) {
    return static_cast<long>(static_cast<MemoryStream*>(source)->at);
}

std::string Describe(int code) {
    switch (code) {
    case OV_EREAD:
        return "a read failed";
    case OV_ENOTVORBIS:
        return "no Vorbis stream in it";
    case OV_EVERSION:
        return "an unknown Vorbis version";
    case OV_EBADHEADER:
        return "a damaged Vorbis header";
    case OV_EBADLINK:
        return "a damaged link in the stream";
    case OV_EFAULT:
        return "a fault inside the decoder";
    case OV_EINVAL:
        return "a stream the decoder cannot read";
    default:
        return "error " + std::to_string(code);
    }
}

} // namespace

// The library keeps a pointer to `stream` inside `file`, so the two live together on the heap:
// moving the unique_ptr leaves their addresses unchanged.
struct OggVorbisDecoder::State {
    MemoryStream stream;
    OggVorbis_File file{};
};

// Defined here, where State is complete, because unique_ptr needs the full type to destroy it.
OggVorbisDecoder::OggVorbisDecoder() = default;

OggVorbisDecoder::~OggVorbisDecoder() {
    if (state_ != nullptr) {
        ov_clear(&state_->file);
    }
}

bool OggVorbisDecoder::Open(const std::uint8_t* data, std::size_t size, std::string& error) {
    if (state_ != nullptr) {
        ov_clear(&state_->file);
        state_.reset();
    }
    auto state = std::make_unique<State>();
    state->stream = MemoryStream{data, size, 0};
    // The null entry is the close callback: the bytes belong to the caller, so ov_clear has
    // nothing to close. Seek and tell make the stream seekable, without which ov_pcm_total could
    // give no length.
    const ov_callbacks callbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};
    // On failure the library has already released what it took; ov_clear is for open files.
    const int code = ov_open_callbacks(&state->stream, &state->file, nullptr, 0, callbacks);
    if (code != 0) {
        error = "not a readable Ogg Vorbis file (" + Describe(code) + ")";
        return false;
    }
    // Stored only now, so a non-null state_ always means a file that ov_clear must release.
    state_ = std::move(state);
    const vorbis_info* info = ov_info(&state_->file, -1);
    if (info == nullptr) {
        error = "not a readable Ogg Vorbis file (no stream information)";
        return false;
    }
    channels_ = info->channels;
    frequency_ = info->rate;
    const ogg_int64_t total = ov_pcm_total(&state_->file, -1);
    // Negative library codes all become -1, the header's value for an unknown length.
    declaredFrames_ = total >= 0 ? total : -1;
    return true;
}

OggVorbisDecoder::Result OggVorbisDecoder::DecodeAll(std::int64_t maxFrames,
                                                     std::vector<float>& samples,
                                                     std::string& error) {
    samples.clear();
    if (state_ == nullptr) {
        error = "no Ogg Vorbis file is open";
        return Result::Damaged;
    }
    const auto channels = static_cast<std::size_t>(channels_);
    std::int64_t frames = 0;
    // No link has the index -1, so the first block also goes through the layout check.
    int link = -1;
    for (;;) {
        float** pcm = nullptr;
        int current = 0;
        // Returns at most 4096 frames, often fewer. `pcm` points to one array per channel, owned
        // by the library and valid only until the next call, so the samples are copied out below.
        const long got = ov_read_float(&state_->file, &pcm, 4096, &current);
        if (got == 0) {
            return Result::Decoded;
        }
        if (got == OV_HOLE) {
            continue; // a lost or damaged page: the stream goes on after the gap
        }
        if (got < 0) {
            error = "the Ogg Vorbis stream is damaged (" + Describe(static_cast<int>(got)) + ")";
            return Result::Damaged;
        }
        if (current != link) {
            // A chained file may start a new stream with another layout; the frames below
            // are read with the first stream's channel count.
            const vorbis_info* info = ov_info(&state_->file, -1);
            if (info == nullptr || info->channels != channels_ || info->rate != frequency_) {
                error = "a chained Ogg Vorbis stream changes its sample rate or channels";
                return Result::Damaged;
            }
            link = current;
        }
        // Compared by subtraction so that no sum can overflow. With maxFrames 10000 and 9000
        // frames stored, a block of 1024 exceeds the remaining 1000: the result is TooLong, and
        // `samples` keeps the 9000.
        if (got > maxFrames - frames) {
            error =
                "the Ogg Vorbis stream holds more than " + std::to_string(maxFrames) + " frames";
            return Result::TooLong;
        }
        frames += got;
        const std::size_t start = samples.size();
        samples.resize(start + static_cast<std::size_t>(got) * channels);
        // Taken after the resize, which may move the buffer. For stereo the loop writes pcm[0][0],
        // pcm[1][0], pcm[0][1], pcm[1][1] and so on.
        float* out = samples.data() + start;
        for (long f = 0; f < got; ++f) {
            for (std::size_t c = 0; c < channels; ++c) {
                *out++ = pcm[c][f];
            }
        }
    }
}
