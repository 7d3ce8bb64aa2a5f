/*
 * Builds shader programs that run on both desktop GL and OpenGL ES. buildProgram() compiles the
 * two stages, each with the preamble for the current context in front, and links them. A GL
 * context must be current. Each failure path deletes what was made so far and returns 0 with the
 * driver's log in the error text.
 */
#include "backends/gl/Gl.h"

#include <vector>

namespace backends::gl {

#if defined(__EMSCRIPTEN__)
bool contextIsEs() { return true; }
#else
bool contextIsEs() { return !epoxy_is_desktop_gl(); }
#endif

const char* shaderPreamble() {
  if (contextIsEs()) return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
  return "#version 330 core\n";
}

namespace {

GLuint compile(GLenum kind, const char* name, const char* defines, const char* body, std::string& error) {
  GLuint s = glCreateShader(kind);
  // GLSL wants the version line before everything else, and the defines must precede the body that
  // tests them.
  const char* parts[3] = {shaderPreamble(), defines, body};
  glShaderSource(s, 3, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The reported length counts the closing zero and may be 0, so at least one byte is kept.
    std::vector<char> log(size_t(len > 0 ? len : 1));
    glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
    error = std::string("the ") + name + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
            " shader does not compile: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody, std::string& error,
                    const char* defines) {
  GLuint vs = compile(GL_VERTEX_SHADER, name, defines, vertexBody, error);
  if (!vs) return 0;
  GLuint fs = compile(GL_FRAGMENT_SHADER, name, defines, fragmentBody, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // An attached shader is only marked for deletion and goes away with its program, so this is
  // right whether or not the link worked.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("the ") + name + " shaders do not link: " + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace backends::gl
