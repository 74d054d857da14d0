// A linked GLSL program with its uniform locations looked up once by name.
#pragma once

#include "platform/render/backend/GlApi.h"

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <unordered_map>

class GlProgram {
public:
    // Compiles and links; on a fault `error` holds the GL log and the program is not valid.
    GlProgram(std::string_view vertexSource, std::string_view fragmentSource, std::string& error);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool valid() const { return id_ != 0; }
    void Use() const { glUseProgram(id_); }
    // -1 when the program has no such active uniform (setting -1 is a no-op in GL).
    GLint Location(const std::string& name) const;

    void Set(GLint location, float v) const { glUniform1f(location, v); }
    void Set(GLint location, int v) const { glUniform1i(location, v); }
    void Set(GLint location, glm::vec3 v) const { glUniform3f(location, v.x, v.y, v.z); }
    void Set(GLint location, glm::vec4 v) const { glUniform4f(location, v.x, v.y, v.z, v.w); }
    void Set(GLint location, const glm::mat3& m) const {
        glUniformMatrix3fv(location, 1, GL_FALSE, &m[0][0]);
    }
    void Set(GLint location, const glm::mat4& m) const {
        glUniformMatrix4fv(location, 1, GL_FALSE, &m[0][0]);
    }
    // An array of matrices from its first element's location.
    void Set(GLint location, const glm::mat4* m, int count) const {
        glUniformMatrix4fv(location, count, GL_FALSE, &m[0][0][0]);
    }
    // Arrays of vectors and numbers, likewise.
    void Set(GLint location, const glm::vec4* v, int count) const {
        glUniform4fv(location, count, &v[0][0]);
    }
    void Set(GLint location, const glm::vec3* v, int count) const {
        glUniform3fv(location, count, &v[0][0]);
    }
    void Set(GLint location, const float* v, int count) const { glUniform1fv(location, count, v); }

private:
    GLuint id_ = 0;
    mutable std::unordered_map<std::string, GLint> locations_;
};
