#include "platform/render/backend/GlTextureCache.h"

#include "platform/render/Texture.h"

namespace {
// About five seconds at 60 frames a second.
constexpr std::uint64_t kUnusedFramesBeforeRelease = 300;

GLuint MakePlainTexture(std::uint8_t value) {
    const std::uint8_t pixel[4] = {value, value, value, 255};
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return id;
}
} // namespace

GlTextureCache::GlTextureCache() : white_(MakePlainTexture(255)), black_(MakePlainTexture(0)) {
    renderTextures_.reserve(8);
}

GlTextureCache::~GlTextureCache() {
    for (auto& [texture, entry] : entries_) {
        glDeleteTextures(1, &entry.id);
    }
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &black_);
}

void GlTextureCache::Bind(const Texture* texture, int unit) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    if (texture != nullptr && texture->isRenderTexture()) {
        // A monitor whose camera is off shows a dark screen.
        GLuint picture = black_;
        // SetRenderTexture keeps one pair per texture, so at most one pair matches here.
        for (const auto& [target, drawn] : renderTextures_) {
            if (target == texture) {
                picture = drawn;
            }
        }
        glBindTexture(GL_TEXTURE_2D, picture);
        return;
    }
    // The upload reads width * height * 4 bytes, so a shorter buffer binds white instead: 64 x 64
    // needs 16384. Widening before multiplying keeps large sizes from overflowing int.
    if (texture == nullptr || texture->width() <= 0 || texture->height() <= 0 ||
        texture->pixels().size() < static_cast<std::size_t>(texture->width()) *
                                       static_cast<std::size_t>(texture->height()) * 4) {
        glBindTexture(GL_TEXTURE_2D, white_);
        return;
    }
    // A first use inserts an entry with id 0, which forces the upload even when the texture's
    // version is 0 too.
    Entry& entry = entries_[texture];
    if (entry.id == 0 || entry.version != texture->version() || entry.width != texture->width() ||
        entry.height != texture->height()) {
        // Upload leaves the copy bound to this unit, so only the other branch binds.
        Upload(*texture, entry);
    } else {
        glBindTexture(GL_TEXTURE_2D, entry.id);
    }
    entry.lastUsed = frame_;
}

void GlTextureCache::SetRenderTexture(const Texture* texture, GLuint picture) {
    for (auto& [target, drawn] : renderTextures_) {
        if (target == texture) {
            drawn = picture;
            return;
        }
    }
    renderTextures_.emplace_back(texture, picture);
}

void GlTextureCache::EndFrame() {
    ++frame_;
    renderTextures_.clear();
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A copy last bound in frame 10 goes when the counter reaches 311, since 311 - 10 is the
        // first difference above 300.
        if (frame_ - it->second.lastUsed > kUnusedFramesBeforeRelease) {
            glDeleteTextures(1, &it->second.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlTextureCache::Upload(const Texture& texture, Entry& entry) {
    if (entry.id == 0) {
        glGenTextures(1, &entry.id);
    }
    glBindTexture(GL_TEXTURE_2D, entry.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture.pixels().data());
    // Only level 0 is uploaded, so the minifying filter must not be GL's mipmapped default, which
    // would leave larger textures incomplete.
    const GLint filter = texture.linearFilter ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    entry.version = texture.version();
    entry.width = texture.width();
    entry.height = texture.height();
}
