/*
 * Builds GLSL programs in two steps, so that the driver can compile while the caller does other
 * work. startProgram() issues the compiles and the link without asking how they went, and
 * finishProgram() asks, which may wait, and collects the program or the error. buildProgram() runs
 * both in a row.
 */
#include "backends/gl/Gl.h"

#include <utility>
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

// The driver joins the three strings in order, and the preamble must lead because #version has to
// come before any other code.
GLuint startShader(GLenum kind, const char* defines, const char* body) {
  GLuint s = glCreateShader(kind);
  const char* parts[3] = {shaderPreamble(), defines, body};
  glShaderSource(s, 3, parts, nullptr);
  glCompileShader(s);
  return s;
}

bool compiled(GLuint s, GLenum kind, const char* name, std::string& error) {
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  GLint len = 0;
  glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
  // At least one byte, so that an empty log still reads as a terminated string.
  std::vector<char> log(size_t(len > 0 ? len : 1));
  glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
  error = std::string("the ") + name + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
          " shader does not compile: " + log.data();
  return false;
}

}  // namespace

PendingProgram startProgram(const char* name, const char* vertexBody, const char* fragmentBody, const char* defines) {
  PendingProgram p;
  p.name = name;
  p.vertex = startShader(GL_VERTEX_SHADER, defines, vertexBody);
  p.fragment = startShader(GL_FRAGMENT_SHADER, defines, fragmentBody);
  p.program = glCreateProgram();
  glAttachShader(p.program, p.vertex);
  glAttachShader(p.program, p.fragment);
  glLinkProgram(p.program);
  return p;
}

// Of a failed pair, the vertex shader's log wins, then the fragment's, and the link's log is used
// when both compiled.
GLuint finishProgram(PendingProgram& p, std::string& error) {
  GLint linked = 0;
  glGetProgramiv(p.program, GL_LINK_STATUS, &linked);
  if (!linked) {
    // A shader that did not compile says why better than the link does.
    if (compiled(p.vertex, GL_VERTEX_SHADER, p.name, error) &&
        compiled(p.fragment, GL_FRAGMENT_SHADER, p.name, error)) {
      char log[1024] = {};
      glGetProgramInfoLog(p.program, sizeof log, nullptr, log);
      error = std::string("the ") + p.name + " shaders do not link: " + log;
    }
    glDeleteProgram(p.program);
    p.program = 0;
  }
  // Shaders still attached to a linked program are just marked here and go when the program does.
  glDeleteShader(p.vertex);
  glDeleteShader(p.fragment);
  p.vertex = p.fragment = 0;
  // Leaves 0 behind, so that whoever cleans up pending programs later does not delete this one.
  return std::exchange(p.program, 0);
}

GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody, std::string& error,
                    const char* defines) {
  PendingProgram p = startProgram(name, vertexBody, fragmentBody, defines);
  return finishProgram(p, error);
}

}  // namespace backends::gl
